/*
 * Fills one array of 284 list ids, split into a slot range per symbol family, and looks ids up in
 * it. init_resource() clears the slots, then has the subclass build stock shapes, wind barbs and
 * cloud amounts, while stroke programs are recorded through m_interpreter. The subclass has to set
 * m_interpreter before the first program is recorded, or those slots stay at noList. The lookups
 * only read the array. Building needs its own call after construction, because the subclass's
 * virtual makers cannot be reached from the base constructor.
 */
#include "mgral/mgral_resource.h"

#include "mgral/mgralSymbolInterpreter.h"
#include "mgral/mgral_symbol_data.h"

namespace {

// The named programs in the order they are recorded (sand_storm_light
// before sand_storm), with the slots they are stored in.
struct NamedProgram {
    const int (*program)[3];
    int count;
    int special;
};

// The count comes from the array's extent, so p has to be a real array or a reference to one; a
// plain pointer would not compile.
#define NAMED(p, slot) \
    { p, stroke_count(p), mgral_resource::slot }
const NamedProgram kNamedPrograms[] = {
    NAMED(mgral_data_wind_calm, kWindCalm),
    NAMED(mgral_data_rain_light, kRainLight),
    NAMED(mgral_data_rain_moderate, kRainModerate),
    NAMED(mgral_data_rain_heavy, kRainHeavy),
    NAMED(mgral_data_rain_storm, kRainStorm),
    NAMED(mgral_data_rain_downpour, kRainDownpour),
    NAMED(mgral_data_rain_extra_downpour, kRainExtraDownpour),
    NAMED(mgral_data_rain_shower, kRainShower),
    NAMED(mgral_data_rain_freeze_light, kRainFreezeLight),
    NAMED(mgral_data_rain_freeze, kRainFreeze),
    NAMED(mgral_data_rain_snow, kRainSnow),
    NAMED(mgral_data_snow_light, kSnowLight),
    NAMED(mgral_data_snow_moderate, kSnowModerate),
    NAMED(mgral_data_snow_heavy, kSnowHeavy),
    NAMED(mgral_data_snow_blizzard, kSnowBlizzard),
    NAMED(mgral_data_snow_shower, kSnowShower),
    NAMED(mgral_data_dust, kDust),
    NAMED(mgral_data_sand, kSand),
    NAMED(mgral_data_sand_storm_light, kSandStormLight),
    NAMED(mgral_data_sand_storm, kSandStorm),
    NAMED(mgral_data_clear, kClear),
    NAMED(mgral_data_cloudy, kCloudy),
    NAMED(mgral_data_overcast, kOvercast),
    NAMED(mgral_data_fog_light, kFogLight),
    NAMED(mgral_data_fog, kFog),
    NAMED(mgral_data_thunderstorm, kThunderstorm),
    NAMED(mgral_data_hail, kHail),
    NAMED(mgral_data_frost, kFrost),
    NAMED(mgral_data_cyclostropic, kCyclostropic),
    NAMED(mgral_data_typhoon, kTyphoon),
};
#undef NAMED

// The fixed barbs (pennants, barbs, half barbs) of 4..36 m/s.
const int kFixedWinds[10][3] = {{0, 1, 0}, {0, 2, 0}, {0, 2, 1}, {0, 3, 0}, {0, 4, 0},
                                {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 3, 0}, {1, 4, 0}};

}  // namespace

mgral_resource::mgral_resource() : m_interpreter(nullptr) { zero_resource(); }

// Frees no lists: by now the subclass part is gone, so release_resource() can no longer be
// dispatched to it and has to run earlier.
mgral_resource::~mgral_resource() { delete m_interpreter; }

void mgral_resource::zero_resource() {
    for (unsigned int& id : m_lists) id = noList;
}

unsigned int mgral_resource::list(int slot) const {
    return slot >= 0 && slot < kListCount ? m_lists[slot] : noList;
}

// Tests k before adding first, so an index cannot run into the next family: speed 80 gives noList,
// not slot 80, which holds cloud amount 0.
unsigned int mgral_resource::ranged(int first, int count, int k) const {
    return k >= 0 && k < count ? m_lists[first + k] : noList;
}

unsigned int mgral_resource::windSpeedList(int speed) const {
    return ranged(kWindSpeedSlot, kWindSpeeds, speed);
}

unsigned int mgral_resource::cloudAmountList(int amount) const {
    return ranged(kCloudAmountSlot, kCloudAmounts, amount);
}

unsigned int mgral_resource::cloudFormList(int k) const {
    return ranged(kCloudFormSlot, kCloudForms, k);
}

unsigned int mgral_resource::weatherTableList(int k) const {
    return ranged(kWeatherTableSlot, kWeatherTables, k);
}

unsigned int mgral_resource::stationDotList() const { return m_lists[kStockSlot]; }

unsigned int mgral_resource::specialList(int k) const {
    return ranged(kSpecialSlot, kSpecialLists, k);
}

unsigned int mgral_resource::shapeList(int code) const {
    // Shape 8 lies outside the stock range, behind the special lists. Shapes 0..7 follow the
    // station dot, so shape 3 is slot 234 + 1 + 3 = 238.
    if (code == 8) return m_lists[kCycloneSlot];
    return code >= 0 && code < 8 ? m_lists[kStockSlot + 1 + code] : noList;
}

void mgral_resource::init_resource() {
    zero_resource();
    create_symbol_list();
    create_wind_list();
    create_weather_symbol_list();
    create_cloud_amount_list();
    create_cloud_form_list();
}

void mgral_resource::create_wind_list() {
    for (int i = 0; i < kWindSpeeds; ++i)
        store(kWindSpeedSlot + i, create_one_wind_list(i / 20, (i % 20) / 4, (i % 4) / 2));
}

void mgral_resource::recordStroke(int slot, const int (*program)[3], int count) {
    // Leaves the slot as zero_resource() set it.
    if (!m_interpreter) return;
    m_interpreter->interpret(program, count);
    store(slot, m_interpreter->getBatchList());
}

void mgral_resource::create_weather_symbol_list() {
    for (const NamedProgram& p : kNamedPrograms)
        recordStroke(kSpecialSlot + p.special, p.program, p.count);
    // kFixedWinds has to keep the order of kFixedWind4..kFixedWind36, because row k goes to slot
    // kFixedWind4 + k.
    for (int k = 0; k < 10; ++k)
        store(kSpecialSlot + kFixedWind4 + k,
              create_one_wind_list(kFixedWinds[k][0], kFixedWinds[k][1], kFixedWinds[k][2]));
    for (int k = 0; k < kWeatherTables; ++k)
        recordStroke(kWeatherTableSlot + k, mgral_data_weather_symbols[k],
                     mgral_data_weather_symbol_count[k]);
}

void mgral_resource::create_cloud_amount_list() {
    for (int n = 0; n < kCloudAmounts; ++n)
        store(kCloudAmountSlot + n, create_one_cloud_amount_list(n));
}

void mgral_resource::create_cloud_form_list() {
    for (int k = 0; k < kCloudForms; ++k)
        recordStroke(kCloudFormSlot + k, mgral_data_cloud_forms[k], mgral_data_cloud_form_count[k]);
}
