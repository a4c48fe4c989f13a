// Derived fields of a model layer: computed from the dataset's own fields into
// the placeholder grids of the derived elements.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "analysis/grid_column_fields.h"
#include "analysis/grid_diagnostics.h"
#include "data/calccontourvalues.h"
#include "data/umTime.h"
#include "graphics/layerTypes.h"
#include "layers/model/mGraphicLayerModelBase.h"

namespace {

// Computes the derived fields of a model layer on demand and puts each result into the placeholder
// grid that the dataset holds for it. A common index is split into element, level type, time and
// level; the element number picks a routine, which reads its inputs through fetch_grid_data, runs
// a numeric diagnostic and hands the new array to the target. DerivedField carries these steps
// where a few inputs are enough and owns the output until it is stored, while the column routines
// first collect tables over the levels. A routine that returns false has given its target no new
// values.
struct FieldTime {
    int lt, y, mo, d, h, mi, s;
};

// Scale handed to the diagnostics of a result element.
double unit_scale(int id) {
    // Each factor belongs to the unit printed in the result's label: 16, 17 and 18 use 1e5 and are
    // labelled 1e-5*s^-1, 19 uses 1e10 and is labelled 1e-10*s^-2. Change a factor and its label
    // together. Elements not listed are passed on unscaled.
    switch (id) {
        case 13: return 1000;
        case 15:
        case 27: return 1e6;
        case 16:
        case 17:
        case 18: return 1e5;
        case 19: return 1e10;
        case 24: return 1e4;
        case 25: return 1e11;
        default: return 1;
    }
}

// Where a description is cut before the new label is added. AfterHpa suits names that carry their
// level as "...hPa"; AfterLastUnderscore suits results whose label names its own level or layer.
enum class Cut { AfterHpa, AfterLastUnderscore };
// How contour values are chosen: Common asks calccontourvalues, the others use multiples of 1, 4
// or 50 inside the data range.
enum class Range { Common, Step1, Step4, Step50 };

// The description cut after its first "hPa" or its last "_" (its end when there is none),
// then the label.
std::string labelled(const char* description, Cut cut, const char* label) {
    // Works on a copy, so the result may be written back into the buffer the description came
    // from. With AfterHpa, "A_850hPa_T" and the label "_Wind(unit:m/s)" give
    // "A_850hPa_Wind(unit:m/s)", and cutting that text again gives the same result.
    std::string text(description);
    size_t at = std::string::npos;
    if (cut == Cut::AfterHpa) {
        // The first "hPa" is wanted here, because a label added earlier may contain another one,
        // as in "unit:0.1g/(cm*hPa*s)". The 3 keeps the "hPa" itself.
        size_t p = text.find("hPa");
        if (p != std::string::npos) at = p + 3;
    } else {
        size_t p = text.rfind('_');
        if (p != std::string::npos) at = p + 1;
    }
    if (at != std::string::npos) text.erase(at);
    return text + label;
}

double* new_values(size_t count) {
    // A count of 0 gives null, so callers need only one test for "no array". The values are
    // uninitialised and must be filled by the diagnostic. The block comes from malloc and
    // therefore has to be released with free, not delete.
    return count ? static_cast<double*>(std::malloc(count * sizeof(double))) : nullptr;
}

// Grids pointing a projected plane's metres are no place for derivatives in degrees.
bool geographic(const micaps_data4* g, const char* quantity) {
    // Only projection 0 passes. Callers test this before they allocate, so a refused grid costs no
    // output array, and the message on stderr tells the user which quantity was refused.
    if (g->projection == 0) return true;
    std::fprintf(
        stderr,
        "mGraphicLayerModelBase::ComputeGridField(): %s needs a longitude-latitude grid; this "
        "dataset is on map projection %d.\n",
        quantity, g->projection);
    return false;
}

}  // namespace

// Shared steps of one computation: inputs, target, label, contour range, store.
class DerivedField {
  public:
    // Nothing is read here. The time and level become the defaults for input() and store(), so one
    // object serves one result field.
    DerivedField(mGraphicLayerModelBase& layer, const FieldTime& t, int level)
        : layer_(layer), t_(t), level_(level) {}

    // An input at the field's level type (or lt), time and level; null when missing.
    const micaps_data4* input(int element, int level, int lt = -1) {
        return input(element, level, lt, t_.y, t_.mo, t_.d, t_.h, t_.mi);
    }
    // The same at another time (the second stays that of the field).
    const micaps_data4* input(int element, int level, int lt, int y, int mo, int d, int h, int mi) {
        // A negative level type stands for that of the field. The seconds have no parameter and
        // come from t_ in both overloads, even when another time is asked for.
        micaps_data4* g =
            layer_.model.FindGridField(element, lt < 0 ? t_.lt : lt, y, mo, d, h, mi, t_.s, level);
        // The lookup result goes straight to fetch_grid_data, and the grid is read only after that
        // call has succeeded.
        if (!layer_.fetch_grid_data(g)) return nullptr;
        // Each new input must match the one before it, so all accepted inputs have one size. A 10
        // x 5 grid followed by a 10 x 6 grid yields null, and last_ stays on the first.
        if (last_ && (g->nx != last_->nx || g->ny != last_->ny)) return nullptr;
        // A copy shares the values, so that reading further inputs cannot drop them.
        held_.push_back(*g);
        // Points into held_, not at the model's grid, so it stays valid for the life of this
        // object.
        last_ = &held_.back();
        return last_;
    }
    const micaps_data4* input(int element) { return input(element, level_); }
    // The output array of the last input's size; null on failure.
    double* values() {
        // Needs at least one accepted input, as the size is taken from it. Call it once per
        // object: out_ is overwritten without freeing an earlier array.
        if (!last_ || last_->nx <= 0 || last_->ny <= 0) return nullptr;
        // Both factors are widened before the multiplication; 50000 x 50000 cells are 2.5e9, more
        // than a 32-bit int holds.
        out_ = new_values(size_t(last_->nx) * size_t(last_->ny));
        return out_;
    }
    // Valid only after an input has been accepted, since last_ is not tested here; the same goes
    // for ny().
    int nx() const { return last_->nx; }
    int ny() const { return last_->ny; }
    const micaps_data4* last() const { return last_; }
    // Needed when the last input read is not the one whose description should name the result. The
    // pointer must come from input(), which keeps the grid alive.
    void keep_description(const micaps_data4* g) { kept_ = g; }

    // Stores the array in the placeholder of the result; true when done.
    bool store(int id, double min, double max, Cut cut, const char* label, Range range,
               int level_type = -1, int level = -9999) {
        // The two sentinels mean "as the field": a negative level type and a level of -9999.
        int lt = level_type < 0 ? t_.lt : level_type;
        int lv = level == -9999 ? level_ : level;
        micaps_data4* target =
            layer_.model.FindGridField(id, lt, t_.y, t_.mo, t_.d, t_.h, t_.mi, t_.s, lv);
        // The target is looked up only now, after the computation, and must have the size of the
        // inputs because the array was allocated for that size. On a mismatch the array is freed
        // at once and out_ cleared, so the destructor does not free it again.
        if (!target || !out_ || target->nx != last_->nx || target->ny != last_->ny) {
            std::free(out_);
            out_ = nullptr;
            return false;
        }
        const micaps_data4* kept = kept_ ? kept_ : last_;
        // For the eccodes source the name is built from an input's description; other sources keep
        // the beginning of the placeholder's own.
        const char* base =
            layer_.model.source == kEccodesLayerType ? kept->description : target->description;
        std::string text = labelled(base, cut, label);
        // A text longer than the description buffer is cut off and still ends with a null
        // character.
        std::snprintf(target->description, sizeof target->description, "%s", text.c_str());
        set_range(*target, id, lv, min, max, range);
        // The grid takes over the array here. Clearing out_ afterwards is what keeps the
        // destructor from freeing values now in use by the target.
        target->set_gridPtr(out_);
        out_ = nullptr;
        return true;
    }
    // Releases the array when a routine returns after values() but before a successful store,
    // which is why the routines can return false without cleaning up. After a store out_ is null
    // and free does nothing.
    ~DerivedField() { std::free(out_); }

    // Static because the column routines set their range without a DerivedField object.
    static void set_range(micaps_data4& g, int id, int level, double min, double max, Range range) {
        double step = range == Range::Step1 ? 1 : range == Range::Step4 ? 4 : 50;
        switch (range) {
            case Range::Common:
                calccontourvalues(id, level, min, max, &g.contour_first, &g.contour_interval,
                                  &g.contour_last);
                break;
            case Range::Step1:
                g.contour_interval = 1;
                // The first line lies strictly above the minimum and the last at or below the
                // maximum: 0.3 to 5.7 gives 1 to 5, and a minimum of exactly 2 starts at 3.
                g.contour_first = std::floor(min + 1);
                g.contour_last = std::floor(max);
                break;
            default:
                g.contour_interval = step;
                // The same rule on multiples of the step. With step 4 and values 5 to 21, floor(9
                // / 4) * 4 gives 8 as the first line and floor(21 / 4) * 4 gives 20 as the last.
                // Values 5 to 7 contain no multiple of 4, and then the first (8) exceeds the last
                // (4).
                g.contour_first = std::floor((min + step) / step) * step;
                g.contour_last = std::floor(max / step) * step;
                break;
        }
    }

  private:
    mGraphicLayerModelBase& layer_;
    FieldTime t_;
    int level_;
    // A deque, because adding at its end leaves the existing elements in place. The routines keep
    // pointers to earlier inputs while they read more, and a vector could move those elements.
    std::deque<micaps_data4> held_;
    const micaps_data4* last_ = nullptr;
    // Null means that the last input supplies the description.
    const micaps_data4* kept_ = nullptr;
    double* out_ = nullptr;
};

bool mGraphicLayerModelBase::ComputeGridField(int element, int level_type, int time_index,
                                              int level_index) {
    // Takes positions in the time and level lists and turns them into the common index used by the
    // other overload.
    return ComputeGridField(model.MakeCommonIndex(element, level_type, time_index, level_index));
}

bool mGraphicLayerModelBase::ComputeGridField(int index) {
    int id, lt, y, mo, d, h, mi, s, level;
    // Splits the index into the actual time and level value, which the routines use for finding
    // inputs at the same place under other element numbers.
    model.InterpretCommonIndex(index, id, lt, y, mo, d, h, mi, s, level);
    switch (id) {
        case 8: return compute_gridfield_isotachs(lt, y, mo, d, h, mi, s, level);
        case 10:
        // Both elements hold the same data, u followed by v, so one routine serves them and only
        // the target differs.
        case 11: return compute_gridfield_wind(id, lt, y, mo, d, h, mi, s, level);
        case 13: return compute_gridfield_q(lt, y, mo, d, h, mi, s, level);
        case 15: return compute_gridfield_tadv(lt, y, mo, d, h, mi, s, level);
        case 16: return compute_gridfield_div(lt, y, mo, d, h, mi, s, level);
        case 17: return compute_gridfield_vor(lt, y, mo, d, h, mi, s, level);
        case 18: return compute_gridfield_absvor(lt, y, mo, d, h, mi, s, level);
        case 19: return compute_gridfield_voradv(lt, y, mo, d, h, mi, s, level);
        case 20: return compute_gridfield_theta(lt, y, mo, d, h, mi, s, level);
        case 22: return compute_gridfield_thetase(lt, y, mo, d, h, mi, s, level);
        case 24: return compute_gridfield_qflux(lt, y, mo, d, h, mi, s, level);
        case 25: return compute_gridfield_qfluxdiv(lt, y, mo, d, h, mi, s, level);
        case 27: return compute_gridfield_pv(lt, y, mo, d, h, mi, s, level);
        case 28: return compute_gridfield_ipv(lt, y, mo, d, h, mi, s, level);
        case 29: return compute_gridfield_height_pvsurface(lt, y, mo, d, h, mi, s, level);
        case 31: return compute_gridfield_cape(lt, y, mo, d, h, mi, s);
        case 32: return compute_gridfield_ttd(lt, y, mo, d, h, mi, s, level);
        case 33: return compute_gridfield_tdiff_850500(lt, y, mo, d, h, mi, s, level);
        case 34: return compute_gridfield_tdiff_700500(lt, y, mo, d, h, mi, s, level);
        // The first argument picks the input field and the last is the time difference: 3 hours
        // for 35, 24 hours for 36 and 37.
        case 35: return compute_gridfield_variation(0, lt, y, mo, d, h, mi, s, level, 3);
        case 36: return compute_gridfield_variation(1, lt, y, mo, d, h, mi, s, level, 24);
        case 37: return compute_gridfield_variation(2, lt, y, mo, d, h, mi, s, level, 24);
        default: return false;
    }
}

bool mGraphicLayerModelBase::compute_gridfield_isotachs(int lt, int y, int mo, int d, int h, int mi,
                                                        int s, int level) {
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* u = f.input(5);
    // The inputs are chained: once one is missing the later ones are not read, out stays null and
    // the single test below returns false. Other routines here use the same pattern.
    const micaps_data4* v = u ? f.input(6) : nullptr;
    double* out = v ? f.values() : nullptr;
    double min = 0, max = 0;
    // The diagnostics return 0 on success and also deliver the smallest and largest value, from
    // which the contour range is set.
    if (!out ||
        compute_field_isotachs(out, min, max, u->gridPtr(), v->gridPtr(), f.nx(), f.ny(), 1) != 0)
        return false;
    return f.store(8, min, max, Cut::AfterHpa, "_Isotachs(unit:m/s)", Range::Common);
}

// u then v in one grid of the requested element (10 or 11).
bool mGraphicLayerModelBase::compute_gridfield_wind(int id, int lt, int y, int mo, int d, int h,
                                                    int mi, int s, int level) {
    // Does not use DerivedField, because the result has two values per cell and store() is made
    // for one. The target is looked up before any data is read.
    micaps_data4* target = model.FindGridField(id, lt, y, mo, d, h, mi, s, level);
    micaps_data4* u_grid = model.FindGridField(5, lt, y, mo, d, h, mi, s, level);
    if (!target || !fetch_grid_data(u_grid)) return false;
    const micaps_data4 u_copy = *u_grid;  // shares the values while v is read
    micaps_data4* v_grid = model.FindGridField(6, lt, y, mo, d, h, mi, s, level);
    if (!fetch_grid_data(v_grid)) return false;
    // Both copies must live until the two memcpy calls below are done, since they keep the value
    // blocks in memory.
    const micaps_data4 v_copy = *v_grid;
    const micaps_data4* u = &u_copy;
    const micaps_data4* v = &v_copy;
    if (!geographic(u, "a wind field")) return false;
    if (u->nx != v->nx || u->ny != v->ny || u->nx <= 0 || u->ny <= 0) return false;
    size_t n = size_t(u->nx) * size_t(u->ny);
    double* out = new_values(2 * n);
    if (!out) return false;
    // All u values come first, then all v values. A 3 x 2 grid has n = 6, so the array holds 12
    // values and v starts at index 6.
    std::memcpy(out, u->gridPtr(), n * sizeof(double));
    std::memcpy(out + n, v->gridPtr(), n * sizeof(double));
    // Must come before the level type, description and values are set, so that nothing copied from
    // u can replace them. The level type is set explicitly to that of the request.
    data4copy(*target, *u);
    target->level_type = lt;
    std::string text =
        labelled(model.source == kEccodesLayerType ? v->description : target->description,
                 Cut::AfterHpa, "_Wind(unit:m/s)");
    std::snprintf(target->description, sizeof target->description, "%s", text.c_str());
    target->set_gridPtr(out);
    return true;
}

bool mGraphicLayerModelBase::compute_gridfield_q(int lt, int y, int mo, int d, int h, int mi, int s,
                                                 int level) {
    // Tries the dew point (4) first and falls back to temperature (2) with relative humidity (14)
    // when no dew point can be read.
    double min = 0, max = 0;
    {
        // The extra block ends the life of this object, and with it the inputs it holds, before
        // the fallback starts reading.
        DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
        const micaps_data4* td = f.input(4);
        double* out = td ? f.values() : nullptr;
        if (out) {
            // With a dew point at hand, a failing diagnostic ends the computation; it does not
            // lead to the fallback.
            if (compute_field_q(out, min, max, td->gridPtr(), level, f.nx(), f.ny(),
                                unit_scale(13)) != 0)
                return false;
            return f.store(13, min, max, Cut::AfterHpa, "_SpecificHumidity(unit:g*kg^-1)",
                           Range::Common);
        }
    }
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* t = f.input(2);
    const micaps_data4* rh = t ? f.input(14) : nullptr;
    double* out = rh ? f.values() : nullptr;
    // Given the temperature in place of the dew point, the same function yields the humidity of
    // saturated air, which the loop then reduces by the relative humidity.
    if (!out ||
        compute_field_q(out, min, max, t->gridPtr(), level, f.nx(), f.ny(), unit_scale(13)) != 0)
        return false;
    const double* r = rh->gridPtr();
    size_t n = size_t(f.nx()) * size_t(f.ny());
    // Relative humidity is in percent, hence the 0.01: a saturation value of 12 at 75 percent
    // becomes 9. A cell missing in either field must be marked missing, or the marker value would
    // be multiplied like a real one.
    for (size_t i = 0; i < n; ++i)
        out[i] =
            (out[i] == kGridMissing || r[i] == kGridMissing) ? kGridMissing : out[i] * r[i] * 0.01;
    return f.store(13, min, max, Cut::AfterHpa, "_SpecificHumidity(unit:g*kg^-1)", Range::Common);
}

namespace {

// The two-component derivative fields: 16, 17, 18, 19.
typedef int (*UvDiagnostic)(double*, double&, double&, const double*, const double*, int, int,
                            double, double, double, double, double);

}  // namespace

static bool compute_uv_field(mGraphicLayerModelBase& layer, const FieldTime& t, int level, int id,
                             UvDiagnostic diagnostic, const char* label, const char* quantity) {
    // The common path for results that need only u and v. The id selects both the scale and the
    // target element, so it has to fit the diagnostic and the label passed with it.
    DerivedField f(layer, t, level);
    const micaps_data4* u = f.input(5);
    const micaps_data4* v = u ? f.input(6) : nullptr;
    if (!v || !geographic(v, quantity)) return false;
    double* out = f.values();
    double min = 0, max = 0;
    // Start and step in latitude and longitude come from v alone. input() compares only the grid
    // sizes, so u is taken to cover the same area.
    if (!out || diagnostic(out, min, max, u->gridPtr(), v->gridPtr(), f.nx(), f.ny(), v->lat_start,
                           v->lat_step, v->lon_start, v->lon_step, unit_scale(id)) != 0)
        return false;
    return f.store(id, min, max, Cut::AfterHpa, label, Range::Common);
}

bool mGraphicLayerModelBase::compute_gridfield_div(int lt, int y, int mo, int d, int h, int mi,
                                                   int s, int level) {
    return compute_uv_field(*this, {lt, y, mo, d, h, mi, s}, level, 16, compute_field_div,
                            "_Divergence(unit:1e-5*s^-1)", "divergence");
}

bool mGraphicLayerModelBase::compute_gridfield_vor(int lt, int y, int mo, int d, int h, int mi,
                                                   int s, int level) {
    return compute_uv_field(*this, {lt, y, mo, d, h, mi, s}, level, 17, compute_field_vor,
                            "_Vorticity(unit:1e-5*s^-1)", "vorticity");
}

bool mGraphicLayerModelBase::compute_gridfield_absvor(int lt, int y, int mo, int d, int h, int mi,
                                                      int s, int level) {
    return compute_uv_field(*this, {lt, y, mo, d, h, mi, s}, level, 18, compute_field_absvor,
                            "_AbsVorticity(unit:1e-5*s^-1)", "absolute vorticity");
}

bool mGraphicLayerModelBase::compute_gridfield_voradv(int lt, int y, int mo, int d, int h, int mi,
                                                      int s, int level) {
    return compute_uv_field(*this, {lt, y, mo, d, h, mi, s}, level, 19, compute_field_voradv,
                            "_VorticityAdvective(unit:1e-10*s^-2)", "vorticity advection");
}

bool mGraphicLayerModelBase::compute_gridfield_tadv(int lt, int y, int mo, int d, int h, int mi,
                                                    int s, int level) {
    // Written out separately because it needs a third field, the temperature, which the
    // UvDiagnostic signature has no room for.
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* t = f.input(2);
    const micaps_data4* u = t ? f.input(5) : nullptr;
    const micaps_data4* v = u ? f.input(6) : nullptr;
    if (!v || !geographic(v, "temperature advection")) return false;
    double* out = f.values();
    double min = 0, max = 0;
    if (!out || compute_field_adv(out, min, max, t->gridPtr(), u->gridPtr(), v->gridPtr(), f.nx(),
                                  f.ny(), v->lat_start, v->lat_step, v->lon_start, v->lon_step,
                                  unit_scale(15)) != 0)
        return false;
    return f.store(15, min, max, Cut::AfterHpa, "_TemperatureAdvective(unit:1e-6C*s^-1)",
                   Range::Common);
}

bool mGraphicLayerModelBase::compute_gridfield_theta(int lt, int y, int mo, int d, int h, int mi,
                                                     int s, int level) {
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* t = f.input(2);
    double* out = t ? f.values() : nullptr;
    double min = 0, max = 0;
    // The level value itself enters the formula as the pressure. Each cell is computed by itself,
    // so no grid spacing is passed and a projected grid is accepted. fill_pv_tables also calls
    // this routine, once per level.
    if (!out || compute_field_theta(out, min, max, t->gridPtr(), level, f.nx(), f.ny(), 1) != 0)
        return false;
    return f.store(20, min, max, Cut::AfterHpa, "_PotentialTemperature(unit:K)", Range::Common);
}

bool mGraphicLayerModelBase::compute_gridfield_thetase(int lt, int y, int mo, int d, int h, int mi,
                                                       int s, int level) {
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* t = f.input(2);
    double* out = t ? f.values() : nullptr;
    double min = 0, max = 0;
    // Temperature is the only field read; the place of the second input field gets null.
    if (!out ||
        compute_field_thetase(out, min, max, t->gridPtr(), nullptr, level, f.nx(), f.ny(), 1) != 0)
        return false;
    return f.store(22, min, max, Cut::AfterHpa, "_P.E.PotentialTemperature(unit:K)", Range::Common);
}

bool mGraphicLayerModelBase::compute_gridfield_qflux(int lt, int y, int mo, int d, int h, int mi,
                                                     int s, int level) {
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* t = f.input(2);
    const micaps_data4* rh = t ? f.input(14) : nullptr;
    const micaps_data4* u = rh ? f.input(5) : nullptr;
    const micaps_data4* v = u ? f.input(6) : nullptr;
    double* out = v ? f.values() : nullptr;
    double min = 0, max = 0;
    // No latitudes or longitudes are passed, so unlike the flux divergence this result is not
    // limited to longitude-latitude grids.
    if (!out || compute_field_qflux(out, min, max, u->gridPtr(), v->gridPtr(), t->gridPtr(),
                                    rh->gridPtr(), level, f.nx(), f.ny(), unit_scale(24)) != 0)
        return false;
    return f.store(24, min, max, Cut::AfterHpa, "_WaterVaporFlux(unit:0.1g/(cm*hPa*s))",
                   Range::Common);
}

bool mGraphicLayerModelBase::compute_gridfield_qfluxdiv(int lt, int y, int mo, int d, int h, int mi,
                                                        int s, int level) {
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* t = f.input(2);
    const micaps_data4* rh = t ? f.input(14) : nullptr;
    const micaps_data4* u = rh ? f.input(5) : nullptr;
    const micaps_data4* v = u ? f.input(6) : nullptr;
    // The divergence takes differences between neighbouring cells, so the grid must be geographic,
    // and its start and step are passed on below.
    if (!v || !geographic(v, "water-vapour flux divergence")) return false;
    double* out = f.values();
    double min = 0, max = 0;
    if (!out || compute_field_qdiv(out, min, max, u->gridPtr(), v->gridPtr(), t->gridPtr(),
                                   rh->gridPtr(), level, f.nx(), f.ny(), v->lat_start, v->lat_step,
                                   v->lon_start, v->lon_step, unit_scale(25)) != 0)
        return false;
    return f.store(25, min, max, Cut::AfterHpa, "_WaterVaporFluxDiv(unit:1e-8g/(cm^2*hPa*s))",
                   Range::Common);
}

bool mGraphicLayerModelBase::compute_gridfield_pv(int lt, int y, int mo, int d, int h, int mi,
                                                  int s, int level) {
    // A PV field of the file itself is used as it stands; a placeholder is always computed.
    micaps_data4* own = model.FindGridField(27, lt, y, mo, d, h, mi, s, level);
    const tagUniversalModelElement* pv = model.FindModelElement(27, lt);
    // Returning here leaves the description and contour range of the file's field untouched. If
    // its values cannot be fetched, the field is computed as for a placeholder.
    if (own && pv && !pv->derived && fetch_grid_data(own)) return true;
    // The vertical change of temperature needs a level on each side. In a list of 1000, 925 and
    // 850, the level 925 uses 850 and 1000, while the first and last level have only one neighbour
    // and give false.
    int after = model.FindNextLevel(2, lt, y, mo, d, h, mi, s, level);
    int before = model.FindPreviousLevel(2, lt, y, mo, d, h, mi, s, level);
    if (after < 0 || before < 0) return false;
    DerivedField f(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* t1 = f.input(2, after);
    const micaps_data4* t2 = t1 ? f.input(2, before) : nullptr;
    const micaps_data4* u = t2 ? f.input(5) : nullptr;
    const micaps_data4* v = u ? f.input(6) : nullptr;
    if (!v || !geographic(v, "potential vorticity")) return false;
    double* out = f.values();
    double min = 0, max = 0;
    // t1 belongs to the level "after" and t2 to "before"; the two levels are passed in the same
    // order as their fields, and swapping only one pair would mix up the layer.
    if (!out || compute_field_isop_pv(out, min, max, u->gridPtr(), v->gridPtr(), t1->gridPtr(),
                                      t2->gridPtr(), after, before, f.nx(), f.ny(), v->lat_start,
                                      v->lat_step, v->lon_start, v->lon_step, unit_scale(27)) != 0)
        return false;
    return f.store(27, min, max, Cut::AfterHpa, "_PotentialVorticity(unit:1e-6m^2.s^-1.K.kg^-1))",
                   Range::Step1);
}

namespace {

// Rows of PV and a second quantity on isobaric levels, as many as the dataset holds.
struct LevelTables {
    // levels[i], pv[i] and other[i] describe the same level. kept does not follow this numbering,
    // as it gets two or three entries per level.
    std::vector<double> levels;
    // These point into the value blocks, not at elements of kept, so they stay valid when kept
    // grows and its elements move.
    std::vector<const double*> pv, other;
    std::vector<micaps_data4> kept;  // holds the value blocks while the tables are used
};

}  // namespace

static bool fill_pv_tables(mGraphicLayerModelBase& layer, const FieldTime& t, int other_element,
                           LevelTables& tables, const micaps_data4*& last) {
    UniversalModel& model = layer.model;
    // The placeholder at the first time and level supplies the starting level and the grid size
    // that the others must match.
    micaps_data4* start = model.FindGridField(27, 100, 0, 0);
    if (!start) return false;
    // Walks down the isobaric levels (type 100) at the requested time, whatever level type the
    // result has. A level of 0 or less ends the walk.
    for (int level = start->level; level > 0;
         level = model.FindNextLevel(27, 100, t.y, t.mo, t.d, t.h, t.mi, t.s, level)) {
        // PV is computed afresh for each level. Failure is expected at the ends of the level list,
        // where a neighbour is missing, so such a level is left out rather than ending the work.
        bool pv_ok = layer.compute_gridfield_pv(100, t.y, t.mo, t.d, t.h, t.mi, t.s, level);
        micaps_data4* pv = model.FindGridField(27, 100, t.y, t.mo, t.d, t.h, t.mi, t.s, level);
        micaps_data4* other = nullptr;
        if (other_element == 20) {
            // A level without potential temperature is skipped too, because other stays null.
            // Heights are treated more strictly below: one that cannot be read makes the whole
            // result fail.
            if (layer.compute_gridfield_theta(100, t.y, t.mo, t.d, t.h, t.mi, t.s, level))
                other = model.FindGridField(20, 100, t.y, t.mo, t.d, t.h, t.mi, t.s, level);
        } else {
            other = model.FindGridField(1, 100, t.y, t.mo, t.d, t.h, t.mi, t.s, level);
            if (!layer.fetch_grid_data(other)) return false;
            tables.kept.push_back(*other);  // held before anything else is read
        }
        // Only complete levels enter the tables, so the vectors keep equal lengths.
        if (pv_ok && pv && pv->gridPtr() && other && other->gridPtr() && pv->nx == start->nx &&
            pv->ny == start->ny && other->nx == start->nx && other->ny == start->ny) {
            tables.levels.push_back(level);
            tables.kept.push_back(*pv);
            tables.kept.push_back(*other);
            tables.pv.push_back(pv->gridPtr());
            tables.other.push_back(other->gridPtr());
            // The callers take the grid size and, for the eccodes source, the description from the
            // last level accepted.
            last = other_element == 20 ? pv : pv;
        }
    }
    // At least one level is required. last has been set exactly when this returns true, so callers
    // may use it only then.
    return !tables.levels.empty();
}

bool mGraphicLayerModelBase::compute_gridfield_ipv(int lt, int y, int mo, int d, int h, int mi,
                                                   int s, int level) {
    FieldTime t{lt, y, mo, d, h, mi, s};
    LevelTables tables;
    const micaps_data4* last = nullptr;
    // Element 20 fills the second table with potential temperature, in which the diagnostic looks
    // for the requested surface.
    if (!fill_pv_tables(*this, t, 20, tables, last)) return false;
    micaps_data4* target = model.FindGridField(28, lt, y, mo, d, h, mi, s, level);
    if (!target || target->nx != last->nx || target->ny != last->ny) return false;
    double* out = new_values(size_t(last->nx) * size_t(last->ny));
    double min = 0, max = 0;
    // level is a potential temperature in kelvin here, not a pressure; the pressures are in
    // tables.levels. The array is not owned by a DerivedField, so a failure has to free it by
    // hand.
    if (!out || compute_field_isentropic_pv(out, min, max, tables.pv.data(), tables.other.data(),
                                            tables.levels.data(), level, kGridMissing,
                                            int(tables.levels.size()), last->nx, last->ny) != 0) {
        std::free(out);
        return false;
    }
    char label[96];
    // A level of 315 gives "315KIsentropicPV...". The label contains no underscore, so a later
    // computation finds the same cutting place in front of it and replaces the label.
    std::snprintf(label, sizeof label, "%3dKIsentropicPV(unit:1e-6m^2.s^-1.K.kg^-1))", level);
    std::string text =
        labelled(model.source == kEccodesLayerType ? last->description : target->description,
                 Cut::AfterLastUnderscore, label);
    std::snprintf(target->description, sizeof target->description, "%s", text.c_str());
    DerivedField::set_range(*target, 28, level, min, max, Range::Step1);
    target->set_gridPtr(out);
    return true;
}

bool mGraphicLayerModelBase::compute_gridfield_height_pvsurface(int lt, int y, int mo, int d, int h,
                                                                int mi, int s, int level) {
    FieldTime t{lt, y, mo, d, h, mi, s};
    LevelTables tables;
    const micaps_data4* last = nullptr;
    // Element 1 fills the second table with heights, to be read off where PV reaches the requested
    // value.
    if (!fill_pv_tables(*this, t, 1, tables, last)) return false;
    micaps_data4* target = model.FindGridField(29, lt, y, mo, d, h, mi, s, level);
    if (!target || target->nx != last->nx || target->ny != last->ny) return false;
    double* out = new_values(size_t(last->nx) * size_t(last->ny));
    double min = 0, max = 0;
    if (!out || compute_field_height_pvunit(out, min, max, tables.pv.data(), tables.other.data(),
                                            tables.levels.data(), level * 0.001, kGridMissing,
                                            int(tables.levels.size()), last->nx, last->ny) != 0) {
        std::free(out);
        return false;
    }
    char label[64];
    std::snprintf(label, sizeof label, "GeopotentialHeight@%.1fPVunit", level * 0.001);
    std::string text =
        labelled(model.source == kEccodesLayerType ? last->description : target->description,
                 Cut::AfterLastUnderscore, label);
    std::snprintf(target->description, sizeof target->description, "%s", text.c_str());
    DerivedField::set_range(*target, 29, level, min, max, Range::Step50);
    target->set_gridPtr(out);
    return true;
}

bool mGraphicLayerModelBase::compute_gridfield_cape(int lt, int y, int mo, int d, int h, int mi,
                                                    int s) {
    micaps_data4* start = model.FindGridField(31, 200, 0, 0);
    // A single-level element: its grid carries the first isobaric level as its level value.
    micaps_data4* target =
        start ? model.FindGridField(31, lt, y, mo, d, h, mi, s, start->level) : nullptr;
    if (!start || !target) return false;
    std::vector<double> levels;
    std::vector<const double*> ts, tds;
    std::vector<micaps_data4> kept;
    // Starts at the level noted in the placeholder and continues through the isobaric levels that
    // have temperature.
    for (int level = start->level; level > 0;
         level = model.FindNextLevel(2, 100, y, mo, d, h, mi, s, level)) {
        micaps_data4* t = model.FindGridField(2, 100, y, mo, d, h, mi, s, level);
        // The profile must be complete: one unreadable temperature or dew point gives false, in
        // contrast to the PV tables, where levels may be left out.
        if (!fetch_grid_data(t)) return false;
        kept.push_back(*t);  // holds the values while the dew point is read
        micaps_data4* td = model.FindGridField(4, 100, y, mo, d, h, mi, s, level);
        if (!fetch_grid_data(td)) return false;
        kept.push_back(*td);
        // Every level is compared with the target, since the output is allocated and computed at
        // the target's size.
        if (t->nx != target->nx || t->ny != target->ny || td->nx != t->nx || td->ny != t->ny)
            return false;
        levels.push_back(level);
        // The last two entries of kept are this level's temperature and dew point, in that order.
        // Taking the pointers from the copies ties them to blocks that kept holds until the
        // diagnostic has run.
        ts.push_back(kept[kept.size() - 2].gridPtr());
        tds.push_back(kept.back().gridPtr());
    }
    if (levels.empty()) return false;
    double* out = new_values(size_t(target->nx) * size_t(target->ny));
    double min = 0, max = 0;
    if (!out || compute_field_cape(out, min, max, ts.data(), tds.data(), levels.data(),
                                   int(levels.size()), target->nx, target->ny, 1) != 0) {
        std::free(out);
        return false;
    }
    // The contour range is asked for with level 0, as the result belongs to the whole column. The
    // description is left as the placeholder has it.
    DerivedField::set_range(*target, 31, 0, min, max, Range::Common);
    target->set_gridPtr(out);
    return true;
}

static bool compute_difference(mGraphicLayerModelBase& layer, const FieldTime& t, int level, int id,
                               int element, int level_a, int level_b, int input_type, Cut cut,
                               const char* label) {
    DerivedField f(layer, t, level);
    const micaps_data4* a = f.input(element, level_a, input_type);
    // Result 32 compares two elements on one level, temperature (2) and dew point (4); the others
    // compare one element on two levels.
    const micaps_data4* b = a ? f.input(id == 32 ? 4 : element, level_b, input_type) : nullptr;
    double* out = b ? f.values() : nullptr;
    double min = 0, max = 0;
    if (!out ||
        compute_field_diff(out, min, max, a->gridPtr(), b->gridPtr(), f.nx(), f.ny(), 1) != 0)
        return false;
    return f.store(id, min, max, cut, label, Range::Step4);
}

bool mGraphicLayerModelBase::compute_gridfield_ttd(int lt, int y, int mo, int d, int h, int mi,
                                                   int s, int level) {
    // The -1 keeps the inputs on the level type of the result, so this works on whatever type the
    // field has.
    return compute_difference(*this, {lt, y, mo, d, h, mi, s}, level, 32, 2, level, level, -1,
                              Cut::AfterHpa, "T_Td(unit:C)");
}

bool mGraphicLayerModelBase::compute_gridfield_tdiff_850500(int lt, int y, int mo, int d, int h,
                                                            int mi, int s, int level) {
    // The inputs are fixed to 850 and 500 on level type 100; lt and level serve only to find the
    // placeholder. No "hPa" cut is used because the result belongs to a layer, not to one level.
    return compute_difference(*this, {lt, y, mo, d, h, mi, s}, level, 33, 2, 850, 500, 100,
                              Cut::AfterLastUnderscore, "TDiff850_500(unit:C)");
}

bool mGraphicLayerModelBase::compute_gridfield_tdiff_700500(int lt, int y, int mo, int d, int h,
                                                            int mi, int s, int level) {
    return compute_difference(*this, {lt, y, mo, d, h, mi, s}, level, 34, 2, 700, 500, 100,
                              Cut::AfterLastUnderscore, "TDiff700_500(unit:C)");
}

bool mGraphicLayerModelBase::compute_gridfield_variation(int source, int lt, int y, int mo, int d,
                                                         int h, int mi, int s, int level,
                                                         int hours) {
    static const int inputs[3] = {0, 1, 2};
    // The three tables go together by source: 0 turns element 0 into 35, 1 turns element 1 into
    // 36, 2 turns element 2 into 37. A new variation needs an entry in each and a wider range
    // check below.
    static const int results[3] = {35, 36, 37};
    static const char* labels[3] = {"P-Var(unit:hPa)", "H-Var(unit:10gpm)", "T-Var(unit:C)"};
    if (source < 0 || source > 2) return false;
    // Checked first so that no data is read for a result that has no placeholder.
    if (!model.FindGridField(results[source], lt, y, mo, d, h, mi, s, level)) return false;
    DerivedField now_field(*this, {lt, y, mo, d, h, mi, s}, level);
    const micaps_data4* now = now_field.input(inputs[source]);
    if (!now) return false;
    // timesub changes its arguments in place, so it works on copies. A field at 12 h with a
    // difference of 3 hours is compared with the one at 9 h.
    int ey = y, emo = mo, ed = d, eh = h, emi = mi, es = s;
    if (timesub(&ey, &emo, &ed, &eh, &emi, &es, static_cast<unsigned>(hours), 3) != 0) return false;
    const micaps_data4* earlier = now_field.input(inputs[source], level, -1, ey, emo, ed, eh, emi);
    // Times too close to the start of the dataset have no earlier partner and end here without a
    // result.
    if (!earlier) return false;
    double* out = now_field.values();
    double min = 0, max = 0;
    // now is still valid after the second input() call, because the object holds both grids.
    if (!out || compute_field_diff(out, min, max, now->gridPtr(), earlier->gridPtr(), now->nx,
                                   now->ny, 1) != 0)
        return false;
    // The last input is the earlier field, so without this call an eccodes result would carry the
    // description of the earlier time.
    now_field.keep_description(now);
    return now_field.store(results[source], min, max, Cut::AfterHpa, labels[source], Range::Common);
}
