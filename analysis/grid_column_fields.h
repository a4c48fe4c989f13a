#pragma once
// Fields that need several pressure levels of a model run at once: column CAPE, potential
// vorticity (isobaric, on an isentropic surface), the height of a PV surface, and the
// streamfunction conversions. Grids and calling form as in grid_diagnostics.h; a level stack is
// one grid pointer per level with the levels' pressures (hPa), ascending in pressure.

// CAPE (J/kg) of every column, computed on all cores; scale is not used.
int compute_field_cape(double* out, double& min, double& max, const double* const* t,
                       const double* const* td, const double* p, int nlev, int nx, int ny,
                       double scale);
// Isobaric potential vorticity between p1 and p2 from the absolute vorticity.
int compute_field_isop_pv(double* out, double& min, double& max, const double* abs_vorticity,
                          const double* t1, const double* t2, double p1, double p2, int nx, int ny,
                          double scale);
// The same with the absolute vorticity computed from u and v.
int compute_field_isop_pv(double* out, double& min, double& max, const double* u, const double* v,
                          const double* t1, const double* t2, double p1, double p2, int nx, int ny,
                          double lat0, double dlat, double lon0, double dlon, double scale);
int compute_field_isentropic_pv(double* out, double& min, double& max, const double* const* pv,
                                const double* const* theta, const double* p, double theta0,
                                double undef, int nlev, int nx, int ny);
// 0 when at least one point was found, -1 when none, 1 on failure.
int compute_field_height_pvunit(double* out, double& min, double& max, const double* const* pv,
                                const double* const* z, const double* p, double pv0, double undef,
                                int nlev, int nx, int ny);
int compute_field_psi2h(double* out, double& min, double& max, const double* psi, int nx, int ny);
int compute_field_psi2theta(double* out, double& min, double& max, const double* psi_a,
                            const double* psi_b, double p, double pa, double pb, int nx, int ny);
int compute_field_psi2t(double* out, double& min, double& max, const double* psi_a,
                        const double* psi_b, double p, double pa, double pb, int nx, int ny);
// Non-divergent wind: u = -dpsi/dy, v = dpsi/dx with a spacing of spacing * 90000 m.
int compute_field_psi2wind(double* u, double* v, const double* psi, int nx, int ny, double a,
                           double b, double c, double spacing);
