#pragma once
// Diagnostic fields of latitude-longitude grids. A grid is nx * ny doubles, row-major
// (value (i, j) at j * nx + i); row j lies at latitude lat0 + j * dlat (dlat may be negative).
// 9999 marks a missing value and propagates through every field.
//
// Output functions: (out, min, max, inputs..., nx, ny, [lat0, dlat, lon0, dlon,] scale).
// They return 0, or 1 when out is null or a working array cannot be allocated (then nothing
// changes). min and max receive the extremes of the values that are not 9999.
// The y derivatives point north whatever the order of the rows.

const double kGridMissing = 9999.0;

// Grid spacing in metres at every point; dy carries the sign of dlat (north positive).
// Not geographic: dx = dlon * 90000, dy = dlat * 90000.
void compute_field_dxdy(double* dx, double* dy, int nx, int ny, double lat0, double dlat,
                        double lon0, double dlon, bool geographic);
// Centred differences (one-sided at the edges); 9999 where a value used is 9999.
void compute_field_dfdx(double* out, const double* f, const double* dx, int nx, int ny);
void compute_field_dfdy(double* out, const double* f, const double* dy, int nx, int ny);

int compute_field_diff(double* out, double& min, double& max, const double* a, const double* b,
                       int nx, int ny, double scale);
int compute_field_ttd2rh(double* out, double& min, double& max, const double* t, const double* td,
                         int nx, int ny, double scale);
int compute_field_isotachs(double* out, double& min, double& max, const double* u, const double* v,
                           int nx, int ny, double scale);
// Specific humidity of the dew point td at level pressure p (hPa).
int compute_field_q(double* out, double& min, double& max, const double* td, double p, int nx,
                    int ny, double scale);
int compute_field_theta(double* out, double& min, double& max, const double* t, double p, int nx,
                        int ny, double scale);
// Pseudo-equivalent potential temperature (K) of t and td at p; without td (null) that of
// saturated air.
int compute_field_thetase(double* out, double& min, double& max, const double* t, const double* td,
                          double p, int nx, int ny, double scale);
int compute_field_qflux(double* out, double& min, double& max, const double* u, const double* v,
                        const double* t, const double* rh, double p, int nx, int ny, double scale);
int compute_field_div(double* out, double& min, double& max, const double* u, const double* v,
                      int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                      double scale);
int compute_field_vor(double* out, double& min, double& max, const double* u, const double* v,
                      int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                      double scale);
int compute_field_absvor(double* out, double& min, double& max, const double* u, const double* v,
                         int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                         double scale);
int compute_field_adv(double* out, double& min, double& max, const double* s, const double* u,
                      const double* v, int nx, int ny, double lat0, double dlat, double lon0,
                      double dlon, double scale);
int compute_field_voradv(double* out, double& min, double& max, const double* u, const double* v,
                         int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                         double scale);
int compute_field_qdiv(double* out, double& min, double& max, const double* u, const double* v,
                       const double* t, const double* rh, double p, int nx, int ny, double lat0,
                       double dlat, double lon0, double dlon, double scale);
// Frontogenesis function of the pseudo-equivalent potential temperature (pressures in hPa,
// dt the time between t_prev and t_now).
int compute_field_frontogen(double* out, double& min, double& max, const double* t_prev,
                            const double* t_now, const double* t_above, const double* t_below,
                            const double* u, const double* v, const double* w, double p,
                            double p_above, double p_below, int nx, int ny, int dt, double lat0,
                            double dlat, double lon0, double dlon, double scale);
// Adds 1 to counts where the value is not undef and passes the test (mode 0 equal, 1 greater,
// 2 at least, 3 less, 4 at most).
void compute_field_probability(const double* values, int* counts, double threshold, int mode,
                               int nx, int ny, double undef);
