/*
 * Turns each observed sounding into a station record: derived values per level, characteristic
 * levels, then the index table, which can be written as text. create_tlogp_physics prepares every
 * record with init_physics_station and hands the selected ones to compute_tlogp_physics. That
 * fills the layers first, since the level searches read them, and the indices last, since they
 * read both. Missing numbers travel through all stages as kMiss, which known() tests for.
 */
#include "analysis/tlogp_physics.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_levels.h"
#include "analysis/tlogp_parcel_levels.h"
#include "analysis/tlogp_thermo.h"

namespace {

const double kMiss = kTlogpMissing;

bool known(double x) { return !tlogp_missing(x); }

double as_value(int32_t x) { return x == 9999 ? kMiss : double(x); }

// Thickness between two heights, missing when either is; without the test a 9999 would enter the
// subtraction and give a plausible number.
double depth(double z_lower, double z_upper) {
    return known(z_lower) && known(z_upper) ? z_upper - z_lower : kMiss;
}

// t is set to the temperature asked for even when the sounding never reaches it, so only p and z
// tell whether the level was found.
void temperature_level(tag_physics_layer& level, const tag_physics_layer* layers, int n, double t) {
    init_physics_layer(level);
    level.p = interpolate_p_at_t(layers, n, t);
    level.z = interpolate_z_at_t(layers, n, t);
    level.t = t;
}

// Reads the characteristic levels stored in s, so they must be filled before the call. Quantities
// that several indices share, such as cape, shr and li, are computed once and passed to the _from
// variants.
void compute_indices(tag_physics_station& s) {
    const tag_physics_layer* L = s.layers.data();
    const int n = int(s.layers.size());
    double* x = s.index.value;
    init_physics_index(s.index);

    const bool has_lfc = known(s.lfc.p);
    // Without an LFC there is no buoyant layer to integrate, so cape, cin and wm are missing
    // together; cin needs the LCL as well.
    const double cape = has_lfc ? CAPE_between(L, n, s.lfc.p, s.lfc.t, s.el.p) : kMiss;
    const double cin =
        has_lfc && known(s.lcl.p) ? CIN_from(L, n, s.lcl.p, s.lcl.t, s.lfc.p) : kMiss;
    const double shr = Shr(0, 600, L, n);
    const double srh = SRH(L, n);
    const double wm = has_lfc ? Wm_from_LFC(L, n, s.lfc.p, s.lfc.t) : kMiss;
    const double tc = known(s.ccl.p) ? Tc_from_CCL(L, n, s.ccl.p, s.ccl.t) : kMiss;
    const double li = LI(L, n), si = SI(L, n), ic = Iconve(L, n), icondi = Icondi(L, n);

    x[IDX_A] = A(L, n);
    x[IDX_Tc] = tc;
    x[IDX_IQ] = IntQ(L, n);
    x[IDX_TT] = TT(L, n);
    x[IDX_LI] = li;
    x[IDX_SI] = si;
    x[IDX_K] = K(L, n);
    x[IDX_mK] = Kmod(L, n);
    x[IDX_DCI] = DCI_from(li, L, n);
    x[IDX_SLW] = SLW(L, n);
    x[IDX_Wd_D] = sigma_D(L, n);
    x[IDX_Wd_L] = sigma_L(L, n);
    x[IDX_Wd_S] = sigma_S(L, n);
    x[IDX_BLI] = BLI(L, n);
    x[IDX_Faust] = Faust(L, n);
    x[IDX_IC] = ic;
    // Both terms must be known, or a 9999 would be added in as if it were a value.
    x[IDX_ILC] = known(ic) && known(icondi) ? icondi + ic : kMiss;
    x[IDX_JI] = JI(L, n);
    x[IDX_TMJ] = mJI(L, n);
    x[IDX_ChTT] = TTmod(L, n);
    x[IDX_mKO] = Kmod2(L, n);
    x[IDX_Shr] = shr;
    x[IDX_w_cape] = w_from_energy(cape);
    x[IDX_w_cin] = w_from_energy(cin);
    x[IDX_Wm] = wm;
    x[IDX_MDPI] = MDPI(L, n);
    x[IDX_VV] = VV_from_Tc(tc, L, n);
    x[IDX_SWEAT] = SWEAT(L, n);
    x[IDX_SSI] = SSI_from(shr, cape);
    x[IDX_SWISS00] = SWISS00_from(si, Shr(300, 600, L, n), L, n);
    x[IDX_SWISS12] = SWISS12_from(li, Shr(0, 300, L, n), L, n);
    x[IDX_TQG] = TQG(L, n);
    x[IDX_SRH] = srh;
    x[IDX_Dm] = Dm_from_Wm(wm);
    x[IDX_BRN] = BRN_from(shr, cape);
    x[IDX_CAPE] = cape;
    x[IDX_CIN] = cin;
    x[IDX_EHI] = EHI_from(srh, cape);
    x[IDX_aa4] = CT(4, L, n);
    x[IDX_aa8] = CT(8, L, n);
    x[IDX_ZH] = s.level_0.z;
    x[IDX_Zm20H] = s.level_m20.z;
    x[IDX_Zm30H] = s.level_m30.z;
    x[IDX_TCL_P] = s.lcl.p;
    x[IDX_TCL_T] = s.lcl.t;
    x[IDX_ELC_P] = s.el.p;
    x[IDX_ELC_T] = s.el.t;
    x[IDX_LFC_P] = s.lfc.p;
    x[IDX_LFC_T] = s.lfc.t;
    x[IDX_CCL_P] = s.ccl.p;
    x[IDX_CCL_T] = s.ccl.t;
    x[IDX_Hd_020] = depth(s.level_0.z, s.level_m20.z);
    // The height of -40 deg C has no stored level, so it is searched for here.
    x[IDX_Hd_204] = depth(s.level_m20.z, interpolate_z_at_t(L, n, -40));
    // Nothing here may be written as "nan" or "inf".
    for (int i = 0; i < kPhysicsIndexCount; ++i)
        if (!std::isfinite(x[i])) x[i] = kMiss;
}

// "%12.4f" without the process locale.
void format_value(char* out, size_t size, double value) {
    char digits[64];
    // The limit keeps the text short enough for digits: 1e15 with sign, point and four decimals
    // takes 22 characters, so the conversion cannot run out of room.
    if (!std::isfinite(value) || std::fabs(value) > 1e15) value = kMiss;
    // The end passed is one short of the array, which leaves room for the terminator. 12.34567
    // becomes 12.3457 and is then padded on the left to 12 characters.
    auto r = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed, 4);
    *r.ptr = '\0';
    snprintf(out, size, "%12s", digits);
}

}  // namespace

// Must run before compute_tlogp_physics, which reads the computed flag and returns at once when it
// is set.
void init_physics_station(tag_physics_station& s) {
    s.id = 0;
    s.layer_count = 0;
    s.layers.clear();
    s.computed = false;
    for (tag_physics_layer* l :
         {&s.lcl, &s.ccl, &s.lfc, &s.el, &s.level_0, &s.level_m10, &s.level_m20, &s.level_m30})
        init_physics_layer(*l);
    s.p_at_100 = s.p_at_200 = s.p_at_300 = s.p_at_600 = s.p_at_900 = 0;
    init_physics_index(s.index);
}

// The observed values are stored even when the level turns out invalid; the derived ones are then
// left as init_physics_layer set them.
void fill_physics_layer(tag_physics_layer& l, const tag_tlogp_observe& o) {
    init_physics_layer(l);
    l.p = as_value(o.p);
    l.z = as_value(o.z);
    l.t = as_value(o.t);
    l.td = as_value(o.td);
    l.wind_dir = as_value(o.wind_dir);
    l.wind_speed = as_value(o.wind_speed);
    // A pressure of 0 hPa or less is no level (the searches take its
    // logarithm), nor is one beyond any atmosphere.
    l.valid = known(l.p) && known(l.t) && known(l.td) && l.p > 0 && l.p <= kTlogpMaxPressure;
    if (!l.valid) return;
    const double T = l.t + 273.15;
    l.e = E(l.t);
    l.q = q(l.p, l.td);
    l.qs = q(l.p, l.t);
    l.rh = l.q / l.qs;
    l.fc = Fc(l.p, l.t);
    l.theta = theta(l.p, l.t);
    l.theta_se = theta_se(l.p, l.t, l.td);
    l.theta_se_s = theta_se_s(l.p, l.t);
    l.tw = Tw(l.p, l.t, l.td);
    l.t_virtual = T * (1 + 0.6077 * l.qs) - 273.15;
    l.theta_v = std::pow(1000.0 / l.p, 0.286) * (l.t_virtual + 273.15) - 273.15;
    if (known(l.z)) {
        // Potential energy expressed as a temperature by dividing by the heat capacity of air:
        // 1000 m adds about 9.76 deg C.
        const double tz = l.t + 9.81 * sounding_height_metres(l.z) / 1004.842;
        // Latent heat in the same form: a humidity of 0.010 adds about 24.9 deg C. ts takes the
        // actual humidity, tss the saturated one.
        l.ts = tz + l.q * 2501000.0 / 1004.842;
        l.tss = tz + l.qs * 2501000.0 / 1004.842;
        // The kinetic term is small: a wind speed of 20 adds about 0.2 deg C. Without a height or
        // a wind, tt stays as initialised.
        if (known(l.wind_speed)) l.tt = l.ts + 0.5 * l.wind_speed * l.wind_speed / 1004.842;
    }
    // Values of absurd inputs (a dew point of 500 deg C) stay missing.
    for (double* f : {&l.e, &l.q, &l.qs, &l.rh, &l.fc, &l.theta, &l.theta_se, &l.theta_se_s, &l.tw,
                      &l.tt, &l.ts, &l.tss, &l.t_virtual, &l.theta_v})
        if (!std::isfinite(*f)) *f = kMiss;
}

void compute_tlogp_physics(const tag_tlogp_station& sounding, tag_physics_station& s) {
    // A computed station keeps its results even if another sounding is passed;
    // init_physics_station has to reset it first.
    if (s.computed) return;
    s.layers.resize(sounding.levels.size());
    s.layer_count = int32_t(s.layers.size());
    s.id = sounding.id;
    for (size_t i = 0; i < s.layers.size(); ++i)
        fill_physics_layer(s.layers[i], sounding.levels[i]);
    // Taken after the resize, which may move the storage; layers must not change size while L is
    // in use.
    const tag_physics_layer* L = s.layers.data();
    const int n = s.layer_count;

    for (tag_physics_layer* l : {&s.lcl, &s.ccl, &s.lfc, &s.el}) init_physics_layer(*l);
    // The && chain stops at the first level not found, so a missing LCL leaves the LFC and EL
    // cleared, and a missing LFC leaves the EL cleared.
    if (LCL(L, n, s.lcl.p, s.lcl.t) &&
        LFC_from_LCL(L, n, s.lcl.p, s.lcl.t, s.lfc.p, s.lfc.t, s.lfc.td))
        EL_from_LFC(L, n, s.lfc.p, s.lfc.t, s.el.p, s.el.t, s.el.td);
    // The result can be ignored because CCL leaves p and t untouched when it fails.
    CCL(L, n, s.ccl.p, s.ccl.t);
    temperature_level(s.level_0, L, n, 0);
    temperature_level(s.level_m10, L, n, -10);
    temperature_level(s.level_m20, L, n, -20);
    temperature_level(s.level_m30, L, n, -30);
    s.p_at_100 = interpolate_p_at_z(L, n, 100);
    s.p_at_200 = interpolate_p_at_z(L, n, 200);
    s.p_at_300 = interpolate_p_at_z(L, n, 300);
    s.p_at_600 = interpolate_p_at_z(L, n, 600);
    s.p_at_900 = interpolate_p_at_z(L, n, 900);
    compute_indices(s);
    s.computed = true;
}

void create_tlogp_physics(const tag_micaps_data5& soundings,
                          std::vector<tag_physics_station>& stations, int32_t id) {
    stations.clear();
    size_t count = soundings.stations.size();
    // The smaller of the declared count and the real size is used: 100 declared with 120 stored
    // gives 100 records. A negative count is ignored.
    if (soundings.station_count >= 0 && size_t(soundings.station_count) < count)
        count = size_t(soundings.station_count);
    stations.resize(count);
    for (size_t i = 0; i < count; ++i) {
        init_physics_station(stations[i]);
        // Stations not selected keep their initialised record, so position i in stations still
        // matches position i in soundings. Several stations sharing the id are all computed.
        if (id == 0 || soundings.stations[i].id == id)
            compute_tlogp_physics(soundings.stations[i], stations[i]);
    }
}

int write_physics_station(const char* path, const tag_physics_station& station) {
    FILE* f = stdout;
    if (path) {
        f = fopen(path, "w");
        if (!f) {
            fprintf(stderr, "Fail to open file %s.\n", path);
            return -1;
        }
    }
    bool ok = true;
    for (int i = 0; i < kPhysicsIndexCount; ++i) {
        char value[80];
        format_value(value, sizeof value, station.index.value[i]);
        // fprintf stands before ok, so the remaining lines are still attempted after one fails and
        // the failure is remembered.
        ok = fprintf(f, "%9s %s\n", physics_index_name(i), value) > 0 && ok;
    }
    // Buffered text may reach the disk only on closing, so the result of fclose counts too. It
    // stands first so the file is closed even after a failed write; standard output is left open.
    if (path) ok = fclose(f) == 0 && ok;
    else fflush(f);
    if (!ok) {
        fprintf(stderr, "write_physics_station(): cannot write %s.\n",
                path ? path : "the standard output");
        return -1;
    }
    return 0;
}
