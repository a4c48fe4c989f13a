/*
 * Computes the state of single air parcels in layers: E gives vapour pressure, q turns it into
 * humidity, and the moist quantities rest on those two. For a lifted parcel, pt_LCL steps along
 * the dry adiabat to condensation, theta_se_s labels the moist adiabat found there, and a
 * bisection or the table turns that label into a temperature at another pressure. Parcel functions
 * pass missing input on as 9999 instead of calculating with it.
 */
#include "analysis/tlogp_thermo.h"

#include <cmath>

#include "analysis/tlogp_moist_adiabat_table.h"

namespace {

const double kZeroK = 273.15;
const double kEps = 0.622;
const double kOneMinusEps = 0.378;
const double kVirtual = 0.6077;
const double kKappa = 0.286;
const double kCp = 1004.842;
const double kL = 2501000.0;
const double kG = 9.81;
const double kCpRv = 463734.583;
const double kLRd = 718329717.0;
const double kDeg2Rad = 0.017453292519943;
const double kRad2Deg = 57.29577951308232;
// E(-100) and E(100) as computed below. t_iso_humidity tests against them, so new coefficients in
// E need new values here.
const double kE_minus100 = 1.111737043311907e-05;
const double kE_plus100 = 1022.6410481723871;

template <typename... Ts>
bool any_missing(Ts... xs) {
    return (tlogp_missing(xs) || ...);
}

// Poisson factor (1000/p)^kappa.
double poisson(double p) { return std::pow(1000.0 / p, kKappa); }

}  // namespace

double t2T(double t) { return tlogp_missing(t) ? kTlogpMissing : t + kZeroK; }

double T2t(double T) { return tlogp_missing(T) ? kTlogpMissing : T - kZeroK; }

double Lw(double t) { return tlogp_missing(t) ? kTlogpMissing : 2501000.0 - 2370.0 * t; }

double E(double t) {
    if (tlogp_missing(t)) return kTlogpMissing;
    // Water below the freezing point would be supercooled: ice is taken there.
    double a = 9.5, b = 265.5;
    // Both coefficient pairs give 6.112 hPa at 0, so the switch between ice and water leaves no
    // jump.
    if (t >= 0) {
        a = 7.5;
        b = 237.3;
    }
    return 6.112 * std::pow(10.0, a * t / (b + t));
}

double q(double p, double t) {
    if (any_missing(p, t)) return kTlogpMissing;
    double e = E(t);
    // At 1000 hPa and 20 deg C, e is about 23.4 hPa and the result about 0.0147 kg/kg. The
    // pressure has to stay above 0.378 e to keep the denominator positive.
    return kEps * e / (p - kOneMinusEps * e);
}

double Tv(double p, double t) {
    if (any_missing(p, t)) return kTlogpMissing;
    return (1.0 + kVirtual * q(p, t)) * (t + kZeroK) - kZeroK;
}

double theta(double p, double t) {
    if (any_missing(p, t)) return kTlogpMissing;
    return poisson(p) * (t + kZeroK) - kZeroK;
}

double theta_v(double p, double t) {
    if (any_missing(p, t)) return kTlogpMissing;
    return poisson(p) * (Tv(p, t) + kZeroK) - kZeroK;
}

double t_dry_adiabat(double p, double th) {
    if (any_missing(p, th)) return kTlogpMissing;
    return (th + kZeroK) / poisson(p) - kZeroK;
}

double q_dry_adiabat(double p, double th) {
    if (any_missing(p, th)) return kTlogpMissing;
    return q(p, t_dry_adiabat(p, th));
}

// The answer is the first 0.1 hPa level whose saturation humidity lies below the humidity at td,
// at most one step above the exact crossing. A dew point above t makes the starting level the
// answer.
bool pt_LCL(double& p_c, double& t_c, double p, double t, double td) {
    if (any_missing(p, t, td) || !(p > 0) || p > kTlogpMaxPressure) return false;
    if (t == td) {
        p_c = p;
        t_c = t;
        return true;
    }
    double thetaK = poisson(p) * (t + kZeroK);
    double q0 = q(p, td);
    // Step up 0.1 hPa at a time; p - k*0.1 keeps every level a multiple of
    // 0.1 hPa below p. The search ends at 0 hPa: air that never condenses
    // has no LCL. Along the dry adiabat the saturation humidity falls with
    // every step while the air is warmer than -200 deg C, so the steps are
    // first taken 64 at a time while the saturation humidity stays at least
    // q0; the single steps from there find the same level.
    long k = 0;
    for (;;) {
        const long kj = k + 64;
        const double pj = p - 0.1 * double(kj);
        if (!(pj > 0)) break;
        const double tj = thetaK / poisson(pj) - kZeroK;
        if (!(tj > -200.0) || !(q(pj, tj) >= q0)) break;
        k = kj;
    }
    for (;; ++k) {
        double pc = p - 0.1 * double(k);
        if (!(pc > 0)) return false;
        double tc = thetaK / poisson(pc) - kZeroK;
        double qs = q(pc, tc);
        // Written as a negation so that a NaN humidity also enters the branch and ends the search
        // with false.
        if (!(qs >= q0)) {
            if (qs != qs) return false;
            p_c = pc;
            t_c = tc;
            return true;
        }
    }
}

double Fc(double p, double t) {
    if (any_missing(p, t)) return kTlogpMissing;
    double T = t + kZeroK;
    double qs = q(p, t);
    return (kLRd - kCpRv * T) * (T * qs / p) / (qs * kL * kL + kCpRv * T * T);
}

double theta_se_s(double p, double t) {
    if (any_missing(p, t)) return kTlogpMissing;
    double e = E(t);
    if (!(p - e > 0)) return kTlogpMissing;
    double T = t + kZeroK;
    return T * std::pow(1000.0 / (p - e), kKappa) *
               std::exp(kEps * e / (p - kOneMinusEps * e) * kL / kCp / T) -
           kZeroK;
}

double theta_se(double p, double t, double td) {
    double pc, tc;
    if (!pt_LCL(pc, tc, p, t, td)) return kTlogpMissing;
    return theta_se_s(pc, tc);
}

double Tw(double p, double t, double td) {
    if (any_missing(p, t, td) || !(p > 0)) return kTlogpMissing;
    if (td >= t) return t;
    // Isobaric cooling by evaporation: cp (t - tw) = L (qs(tw) - q). The left
    // side minus the right falls with tw, positive at td, negative at t.
    double q0 = q(p, td);
    // Each pass halves the bracket: a 10 degree spread between t and td takes 17 passes to fall
    // below 1e-4.
    double low = td, high = t;
    while (high - low > 1e-4) {
        double mid = 0.5 * (low + high);
        double f = kCp * (t - mid) - kL * (q(p, mid) - q0);
        if (f > 0) low = mid;
        else high = mid;
    }
    return 0.5 * (low + high);
}

double Tw(double p, double t) {
    if (any_missing(p, t)) return kTlogpMissing;
    return t;
}

double theta_w(double p, double t, double td) {
    double th = theta_se(p, t, td);
    if (tlogp_missing(th)) return kTlogpMissing;
    return tlogp_moist_adiabat_search(1000.0, th, 1e-3);
}

double theta_w(double p, double t) { return theta_w(p, t, t); }

double Tt(double p, double t, double td, double z, double V) {
    if (any_missing(p, t, td, z, V)) return kTlogpMissing;
    // Each term is in degrees: 1000 m of height adds about 9.8, 0.01 kg/kg of vapour about 24.9
    // and a 20 m/s wind about 0.2.
    return t + kG * z / kCp + q(p, td) * kL / kCp + 0.5 * V * V / kCp;
}

double Tsigma(double p, double t, double td, double z) {
    if (any_missing(p, t, td, z)) return kTlogpMissing;
    return t + kG * z / kCp + q(p, td) * kL / kCp;
}

// The dew point is neither used nor tested, so a level without one still gets a value.
double Tsigmas(double p, double t, double, double z) {
    if (any_missing(p, t, z)) return kTlogpMissing;
    return t + kG * z / kCp + q(p, t) * kL / kCp;
}

double Td(double, double t, double z, double V) {
    if (any_missing(t, z, V)) return kTlogpMissing;
    return t + kG * z / kCp + 0.5 * V * V / kCp;
}

double Esd(double t, double z) {
    if (any_missing(t, z)) return kTlogpMissing;
    return (t + kZeroK) * kCp + kG * z;
}

double Ess(double p, double t, double z) {
    if (any_missing(p, t, z)) return kTlogpMissing;
    return (t + kZeroK) * kCp + kG * z + kL * q(p, t);
}

double Es(double p, double t, double td, double z) {
    if (any_missing(p, t, td, z)) return kTlogpMissing;
    return (t + kZeroK) * kCp + kG * z + kL * q(p, td);
}

double u(double V, double direction) {
    if (any_missing(V, direction)) return kTlogpMissing;
    // Subtracting 180 turns the direction the wind comes from into the one it blows to: 10 m/s
    // from 270 gives u = 10.
    return V * std::sin((direction - 180.0) * kDeg2Rad);
}

double v(double V, double direction) {
    if (any_missing(V, direction)) return kTlogpMissing;
    return V * std::cos((direction - 180.0) * kDeg2Rad);
}

double uv2magdir(double& V, double& direction, double uu, double vv) {
    if (any_missing(uu, vv)) {
        V = direction = kTlogpMissing;
        return kTlogpMissing;
    }
    V = std::sqrt(uu * uu + vv * vv);
    // With the eastward part first, atan2 measures clockwise from north: uu = 10, vv = 0 gives 90
    // + 180 = 270. North can come out as 0 or 360, depending on the sign of a zero uu.
    double d = std::atan2(uu, vv) * kRad2Deg + 180.0;
    while (d < 0) d += 360.0;
    while (d > 360.0) d -= 360.0;
    direction = d;
    return V;
}

double wvflux(double uu, double vv, double p, double t, double rh) {
    if (any_missing(uu, vv, p, t, rh)) return kTlogpMissing;
    // t has to be the air temperature: q then gives the saturation humidity, which rh scales down.
    return q(p, t) * (rh / 100.0) * std::sqrt(uu * uu + vv * vv) / kG;
}

// A target outside the range ends near -100 or 100, not at 9999. The tolerance has to be above
// zero, since the interval stops shrinking once its ends are neighbouring doubles.
double tlogp_moist_adiabat_search(double p, double target, double tolerance) {
    if (any_missing(p, target)) return kTlogpMissing;
    double T = 0, low = -100, high = 100;
    while (high - low > tolerance) {
        // theta_se_s is 9999 where E(T) >= p: that temperature is too warm.
        if (theta_se_s(p, T) < target) low = T;
        else high = T;
        T = 0.5 * (low + high);
    }
    return T;
}

double t_wet_adiabat(double p, double th) { return tlogp_moist_adiabat_lookup(p, th); }

double t_iso_humidity(double p, double qq) {
    if (any_missing(p, qq)) return kTlogpMissing;
    // The formula of q solved for e: 1000 hPa and 0.01 kg/kg give about 15.98 hPa, which the
    // bisection turns into about 14.0 deg C.
    double e = p * qq / (kEps + kOneMinusEps * qq);
    if (!(e >= kE_minus100 && e <= kE_plus100)) return kTlogpMissing;
    double T = 0, low = -100, high = 100;
    while (high - low > 0.01) {
        if (e < E(T)) high = T;
        else low = T;
        T = 0.5 * (low + high);
    }
    return T;
}

double t_lift2p(double p0, double t0, double td0, double p1) {
    if (any_missing(p1) || !(p1 > 0)) return kTlogpMissing;
    double pc, tc;
    if (!pt_LCL(pc, tc, p0, t0, td0)) return kTlogpMissing;
    // Below the condensation level the parcel keeps its dry potential temperature, also when p1
    // exceeds p0 and the parcel descends. At pc itself the moist branch applies.
    if (p1 > pc) return poisson(p0) * (t0 + kZeroK) / poisson(p1) - kZeroK;
    return t_wet_adiabat(p1, theta_se_s(pc, tc));
}

double pressure2altitude(double p) {
    // One scale height of about 8508 m: 101325 Pa is height 0 and half that pressure about 5897 m.
    // altitude2pressure inverts this with the same constants, so they change together.
    return std::log(p / 101325.0) * (-2395.8145305) / 0.28159605000000004;
}

double altitude2pressure(double z) {
    return 101325.0 * std::exp(z * (-0.28159605000000004) / 2395.8145305);
}

// Sigma 0 is 1 hPa and sigma 1 is 1013.25 hPa, returned in Pa as 100 and 101325.
double sigma2pressure(double sigma) { return (sigma * 1012.25 + 1.0) * 100.0; }

double pressure2sigma(double p) { return (p * 0.01 - 1.0) / 1012.25; }
