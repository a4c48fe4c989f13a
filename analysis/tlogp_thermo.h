// Thermodynamics of one air parcel: vapour pressure, humidity, potential and
// energy temperatures, adiabats, condensation level, lifted parcels, wind
// components and vertical-coordinate conversions.
//
// Units: p in hPa, temperatures in deg C, z in metres (as used in g*z), wind
// speed in m/s, direction in degrees (where the wind blows from), specific
// humidity in kg/kg. An argument of 9999 (or NaN) is a missing value: the
// parcel functions then return 9999 (out arguments: false). The coordinate
// conversions in Pa and m take every number as it is.
#ifndef TALVIX_ANALYSIS_TLOGP_THERMO_H
#define TALVIX_ANALYSIS_TLOGP_THERMO_H

const double kTlogpMissing = 9999.0;

// Highest pressure taken as air (hPa): above it a level is no level, and the
// 0.1 hPa searches stay bounded.
const double kTlogpMaxPressure = 2000.0;

inline bool tlogp_missing(double x) { return x == kTlogpMissing || x != x; }

double t2T(double t);              // K
double T2t(double T);              // deg C
double Lw(double t);               // latent heat, J/kg
double E(double t);                // saturation vapour pressure, hPa
double q(double p, double t);      // specific humidity of dew point t (saturation of temperature t)
double Tv(double p, double t);     // virtual temperature of saturated air
double theta(double p, double t);  // potential temperature
double theta_v(double p, double t);  // virtual potential temperature
double t_dry_adiabat(double p, double theta);
double q_dry_adiabat(double p, double theta);
bool pt_LCL(double& p_c, double& t_c, double p, double t,
            double td);                          // false when no LCL above 0 hPa
double Fc(double p, double t);                   // condensation function
double theta_se(double p, double t, double td);  // pseudo-equivalent potential temperature
double theta_se_s(double p, double t);           // same for saturated air; 9999 when E(t) >= p
double Tw(double p, double t, double td);        // isobaric wet-bulb temperature
double Tw(double p, double t);                   // wet-bulb temperature of saturated air (= t)
double theta_w(double p, double t, double td);   // wet-bulb potential temperature
double theta_w(double p, double t);              // same for saturated air
double Tt(double p, double t, double td, double z, double V);  // total energy temperature
double Tsigma(double p, double t, double td, double z);        // moist static energy temperature
double Tsigmas(double p, double t, double td, double z);  // saturated static energy temperature
double Td(double p, double t, double z, double V);   // dry energy temperature (not the dew point)
double Esd(double t, double z);                      // dry static energy, J/kg
double Ess(double p, double t, double z);            // saturated moist static energy, J/kg
double Es(double p, double t, double td, double z);  // moist static energy, J/kg
double u(double V, double direction);                // west-east component
double v(double V, double direction);                // south-north component
double uv2magdir(double& V, double& direction, double u, double v);  // returns V
double wvflux(double u, double v, double p, double t, double rh);    // rh in percent
double t_wet_adiabat(double p,
                     double theta_se);      // on the moist adiabat of theta_se_s (from the table)
double t_iso_humidity(double p, double q);  // 9999 when out of range
double t_lift2p(double p0, double t0, double td0, double p1);
// Soundings store heights in decametres (geopotential); the energy terms g*z take metres.
const double kMetresPerSoundingHeight = 10.0;
inline double sounding_height_metres(double z) { return z * kMetresPerSoundingHeight; }
double pressure2altitude(double p);   // Pa -> m
double altitude2pressure(double z);   // m -> Pa
double sigma2pressure(double sigma);  // -> Pa
double pressure2sigma(double p);      // Pa ->

// The moist-adiabat bisection on -100..100 deg C, halved until the interval
// is at most tolerance wide; t_wet_adiabat gives the answer of tolerance 0.1.
double tlogp_moist_adiabat_search(double p, double theta_se, double tolerance);

#endif
