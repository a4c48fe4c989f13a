// Wind shear, helicity and the indices that combine wind with energy.
#include <cmath>

#include "analysis/tlogp_index_support.h"
#include "analysis/tlogp_indices.h"

using namespace tlogp_support;

namespace {

const double kDeg2Rad = 0.017453292519943;
const double kRad2Deg = 57.29577951308232;

// With p in hPa this is density up to a constant factor. Shr uses it as a weight above and below
// the fraction, where the factor cancels.
double air_density(double p, double t) { return p / ((t + 273.15) * 287.217); }

// Wind of the level at exactly p when it has one, else of the level
// interpolated at p.
bool wind_at(const tlogp_layer* layers, int n, double p, double& uu, double& vv) {
    const tlogp_layer* l = level_at(layers, n, p);
    if (l && has_wind(*l)) {
        uu = u(l->wind_speed, l->wind_dir);
        vv = v(l->wind_speed, l->wind_dir);
        return true;
    }
    // A level can exist at p without a wind; interpolation then passes over it and uses the
    // nearest levels around it that have one.
    tag_physics_layer li;
    interpolate_layer_at_p(li, layers, n, p);
    if (!li.valid || !has_wind(li)) return false;
    uu = u(li.wind_speed, li.wind_dir);
    vv = v(li.wind_speed, li.wind_dir);
    return true;
}

}  // namespace

// Density-weighted mean wind speed between the two heights, less the average of two low-level
// speeds. Only speeds enter, so a wind that turns with height without strengthening adds no shear,
// and the result can be negative.
double Shr(double z_bottom, double z_top, const tlogp_layer* layers, int n) {
    if (tlogp_missing(z_bottom) || tlogp_missing(z_top)) return kMiss;
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i) {
        const tlogp_layer& l = layers[i];
        if (l.valid && known(l.z) && l.z >= z_bottom && l.z <= z_top) first = i;
    }
    if (first < 0) return kMiss;
    double S = 0, W = 0, z_prev = z_bottom;
    // Each level is weighted by the thickness back to the previous one used, starting at z_bottom,
    // so the calls must go upwards. At equal density, speeds 6 and 12 at 10 and 30 above the
    // bottom give (60 + 240) / 30 = 10.
    auto add = [&](double p, double t, double z, double V) {
        double rho = air_density(p, t);
        S += V * rho * (z - z_prev);
        W += rho * (z - z_prev);
        z_prev = z;
    };
    for (int i = first; i < n; ++i) {
        const tlogp_layer& l = layers[i];
        if (!known(l.z)) continue;  // a missing height is no height above the layer
        if (l.z > z_top) break;
        if (l.valid && known(l.wind_speed)) add(l.p, l.t, l.z, l.wind_speed);
    }
    tag_physics_layer top;
    // Closes the layer between the last level below z_top and z_top itself. A level exactly there
    // has already done so, and the added thickness is then 0.
    interpolate_layer_at_z(top, layers, n, z_top);
    if (top.valid && known(top.wind_speed) && known(top.z))
        add(top.p, top.t, z_top, top.wind_speed);

    tag_physics_layer l50;
    interpolate_layer_at_z(l50, layers, n, z_bottom + 50);
    // A wind that cannot be interpolated at this height counts as calm.
    double w50 = l50.valid && known(l50.wind_speed) ? l50.wind_speed : 0;
    double w_low = 0;
    for (int i = 0; i < n; ++i) {
        const tlogp_layer& l = layers[i];
        if (!l.valid || !known(l.wind_speed)) continue;
        // Only the lowest level with a wind is considered. If it already lies at z_bottom + 50 or
        // higher, the interpolated wind takes its place, so both low-level terms are the same.
        w_low = known(l.z) && l.z >= z_bottom + 50 ? w50 : l.wind_speed;
        break;
    }
    // No weight: nothing inside the layer carries a wind.
    if (!(W > 0)) return kMiss;
    return S / W - 0.5 * (w50 + w_low);
}

double SRH(const tlogp_layer* layers, int n) {
    double su = 0, sv = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const tlogp_layer& l = layers[i];
        if (l.p >= 400 && l.p <= 850 && has_wind(l)) {
            su += u(l.wind_speed, l.wind_dir);
            sv += v(l.wind_speed, l.wind_dir);
            ++count;
        }
    }
    // Without any wind between 850 and 400 hPa the storm is taken as stationary.
    double mu = count ? su / count : 0, mv = count ? sv / count : 0;
    double S = 0.75 * std::sqrt(mu * mu + mv * mv);
    // Compass heading of the mean wind turned 40 degrees to the right. A wind of 10 m/s towards
    // the east has atan2 equal to 0, so a is 130, and the storm moves south-eastwards at 7.5 m/s.
    double a = std::atan2(mv, mu) * (-kRad2Deg) + 270 + 40 - 180;
    double cu = S * std::sin(a * kDeg2Rad), cv = S * std::cos(a * kDeg2Rad);

    int base = -1;
    for (int i = 0; i < n && base < 0; ++i)
        if (known(layers[i].z) && has_wind(layers[i])) base = i;
    if (base < 0) {
        for (int i = 0; i < n; ++i)
            if (known(layers[i].z)) return 0;  // heights but no wind
        return kMiss;
    }
    // The layer is measured from the lowest level that has both height and wind, not from sea
    // level.
    const double z_top = layers[base].z + 300;
    double up = u(layers[base].wind_speed, layers[base].wind_dir);
    double vp = v(layers[base].wind_speed, layers[base].wind_dir);
    double H = 0;
    auto add = [&](double uu, double vv) {
        // Cross product of successive storm-relative winds. With a stationary storm, (0, 10)
        // followed by (10, 0) adds 100, so a wind veering with height counts as positive. The
        // previous wind is replaced only afterwards, and levels must come in order of height.
        H += (vp - cv) * (uu - cu) - (vv - cv) * (up - cu);
        up = uu;
        vp = vv;
    };
    for (int i = base + 1; i < n; ++i) {
        const tlogp_layer& l = layers[i];
        if (!known(l.z)) continue;
        if (l.z > z_top) break;
        if (has_wind(l)) add(u(l.wind_speed, l.wind_dir), v(l.wind_speed, l.wind_dir));
    }
    tag_physics_layer top;
    interpolate_layer_at_z(top, layers, n, z_top);
    if (top.valid && has_wind(top))
        add(u(top.wind_speed, top.wind_dir), v(top.wind_speed, top.wind_dir));
    return H;
}

double SWEAT(const tlogp_layer* layers, int n) {
    const tlogp_layer *l850 = level_at(layers, n, 850), *l500 = level_at(layers, n, 500);
    if (!l850 || !l500 || !has_wind(*l850) || !has_wind(*l500)) return kMiss;
    // A dewpoint at or below zero adds nothing instead of lowering the index.
    double s = l850->td > 0 ? 12 * l850->td : 0;
    double tt = l850->t + l850->td - 2 * l500->t;
    // Only the excess over 49 counts: a total of 52 adds 60.
    if (tt - 49 >= 0) s += 20 * (tt - 49);
    s += 1.944 * (2 * l850->wind_speed + l500->wind_speed);
    double d850 = l850->wind_dir, d500 = l500->wind_dir;
    // The sectors do not cross north, so directions compare as plain numbers. Their difference
    // lies between 0 and 180 degrees, where the sine is not negative, and the term adds at least
    // about 25. Directions 200 and 230 give 125 * 0.7 = 87.5.
    if (d850 >= 130 && d850 <= 250 && d500 >= 210 && d500 <= 310 && d850 < d500 &&
        l850->wind_speed >= 7.72 && l500->wind_speed >= 7.72)
        s += 125 * (std::sin((d500 - d850) * kDeg2Rad) + 0.2);
    return s;
}

double TQG(const tlogp_layer* layers, int n) {
    double u850, v850, u300, v300;
    if (!wind_at(layers, n, 850, u850, v850) || !wind_at(layers, n, 300, u300, v300)) return kMiss;
    // Squared length of the vector difference, so turning counts as well as strengthening:
    // components 30 and 40 give 2500.
    double du = u850 - u300, dv = v850 - v300;
    return du * du + dv * dv;
}

double SSI_from(double shr, double cape) {
    // Shr can return zero or a negative number, for which the logarithm is undefined.
    if (!known(shr) || !known(cape) || !(shr > 0)) return kMiss;
    return 100 * (2 + 0.276 * std::log(shr) + 0.0002011 * cape);
}

double SSI(const tlogp_layer* layers, int n) {
    return SSI_from(Shr(0, 600, layers, n), CAPE(layers, n));
}

double SWISS00_from(double si, double shr, const tlogp_layer* layers, int n) {
    tag_physics_layer l;
    interpolate_layer_at_p(l, layers, n, 600);
    if (!known(si) || !known(shr) || !l.valid) return kMiss;
    // An index of 2, shear of 5 and a depression of 10 at 600 hPa give 2 + 2 + 1 = 5. Dry air and
    // shear both raise the value.
    return si + 0.4 * shr + 0.1 * (l.t - l.td);
}

double SWISS00(const tlogp_layer* layers, int n) {
    return SWISS00_from(SI(layers, n), Shr(300, 600, layers, n), layers, n);
}

// Counterpart of SWISS00_from for a surface parcel, with the dryness read at 650 hPa.
double SWISS12_from(double li, double shr, const tlogp_layer* layers, int n) {
    tag_physics_layer l;
    interpolate_layer_at_p(l, layers, n, 650);
    if (!known(li) || !known(shr) || !l.valid) return kMiss;
    return li + 0.3 * shr + 0.3 * (l.t - l.td);
}

double SWISS12(const tlogp_layer* layers, int n) {
    return SWISS12_from(LI(layers, n), Shr(0, 300, layers, n), layers, n);
}

double BRN_from(double shr, double cape) {
    if (!known(shr) || !known(cape) || !(shr > 0)) return kMiss;
    // The square would hide a negative shear, hence the test above. Shear of 20 and an energy of
    // 2000 give 10.
    return 2 * cape / (shr * shr);
}

double BRN(const tlogp_layer* layers, int n) {
    return BRN_from(Shr(0, 600, layers, n), CAPE(layers, n));
}

double EHI_from(double srh, double cape) {
    if (!known(srh) || !known(cape)) return kMiss;
    // Keeps the sign of the helicity: 160 with an energy of 1000 gives 1, and -160 gives -1.
    return srh * cape / 160000;
}

double EHI(const tlogp_layer* layers, int n) { return EHI_from(SRH(layers, n), CAPE(layers, n)); }
