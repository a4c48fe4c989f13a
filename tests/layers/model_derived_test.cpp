/*
 * Checks the fields a model layer computes from others: wind speed, potential temperature,
 * humidity, differences, 24-hour change, potential vorticity and wind. Each test builds a small
 * dataset in memory, may alter it, and hands it to a layer with open; at_level then turns element,
 * time and pressure into a common index, and computed runs the calculation and returns the grid
 * stored in the layer's model. Changes to the dataset have to come before open, and elements added
 * after complete_model need new bit counts. The value 9999 marks a missing cell throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "layers/model/mGraphicLayerUniversalModel.h"
#include "model_layer_fixture.h"

namespace {

// Specific humidity (g/kg) of a dew point at a pressure: Magnus over water, over ice below 0 C.
double hand_q(double td, double p) {
    // Both branches meet at 0 C, where the exponents are 0 and e is 6.112 hPa. For td = 10 and p =
    // 850, e is about 12.29 and the result about 9.04 g/kg.
    double e = td >= 0 ? 6.112 * std::pow(10.0, 7.5 * td / (237.3 + td))
                       : 6.112 * std::pow(10.0, 9.5 * td / (265.5 + td));
    return 1000 * 0.622 * e / (p - 0.378 * e);
}

// A 3 x 2 grid of the values at one level and time (00 UTC of the 1st and of the 2nd).
micaps_data4 small_grid(std::initializer_list<double> values, int level, int day,
                        int projection = 0) {
    micaps_data4 g;
    // The X behind "hPa" is the part a derived field's label replaces: "500hPaX" is expected to
    // become "500hPa_Isotachs(unit:m/s)".
    std::snprintf(g.description, sizeof g.description, "2024-03-%02d_00:00:00_%dhPaX", day, level);
    g.year = 2024, g.month = 3, g.day = day, g.hour = 0;
    g.level = level;
    g.level_type = 100;
    g.nx = 3, g.ny = 2;
    g.lon_start = 100, g.lon_step = 1, g.lon_end = 102;
    g.lat_start = 30, g.lat_step = 1, g.lat_end = 31;
    g.projection = projection;
    double* v = static_cast<double*>(std::malloc(6 * sizeof(double)));
    size_t i = 0;
    for (double x : values) v[i++] = x;
    // Repeats the last value up to the sixth cell, so {0} gives six zeros. The list must hold one
    // to six values, since this line reads v[i - 1] and the buffer has room for six.
    for (; i < 6; ++i) v[i] = v[i - 1];
    g.set_gridPtr(v);
    return g;
}

void add(UniversalModel& m, int id, const char* name, const micaps_data4& g) {
    // Level, date and hour are taken from the grid's own header, so the key a field is found by
    // agrees with what its header says.
    m.AddGridField(id, name, name, g.level, 100, "Isobaric", "hPa", 0, "", g.year, g.month, g.day,
                   g.hour, 0, 0, g);
}

// Owns the layer under test. Element 1 of every T, Td and U grid is missing, while V and RH have a
// value there, so a result must turn missing as soon as one of its inputs is.
class DerivedFields : public ModelLayerFixture {
  protected:
    // T, Td, u, v, RH on 850, 700 and 500 hPa at two times a day apart.
    static UniversalModel dataset(bool with_dew_point = true, int projection = 0) {
        UniversalModel m;
        m.source = 105;
        for (int day : {1, 2}) {
            // Only cell 0 of T is warmer on the second day, which makes the 24-hour change 2 there
            // and 0 in the other valid cells.
            double warm = day == 2 ? 2 : 0;
            for (int level : {500, 700, 850}) {
                double t = level == 850 ? 10 : level == 700 ? 0 : -15;
                add(m, 2, "T",
                    small_grid({t + warm, 9999, t + 1, t + 2, t + 3, t + 4}, level, day,
                               projection));
                if (with_dew_point)
                    add(m, 4, "TD",
                        small_grid({-5, 9999, t - 2, t - 3, t - 4, t - 5}, level, day, projection));
                // U and V are chosen for whole wind speeds: 3 and 4 give 5, 6 and 8 give 10, 5 and
                // 12 give 13.
                add(m, 5, "U", small_grid({3, 9999, 6, 0, 5, 1}, level, day, projection));
                add(m, 6, "V", small_grid({4, 1, 8, 0, 12, 1}, level, day, projection));
                add(m, 14, "RH", small_grid({50, 50, 100, 80, 20, 60}, level, day, projection));
            }
        }
        // Has to follow the last add: it derives elements such as 8, 20 and 37, which the tests
        // ask for, from the fields present.
        complete_model(m);
        return m;
    }
    void open(const UniversalModel& m) { layer.reset(new mGraphicLayerUniversalModel("test", m)); }
    // Looks the level up by its pressure because the index wants its position in the element's own
    // list. The result is -1 when the element or the level is absent, which computed turns into
    // null.
    int at_level(int id, int lt, int time, int level) {
        const tagUniversalModelElement* e = layer->model.FindModelElement(id, lt);
        if (!e) return -1;
        const auto& levels = e->times[size_t(time)].levels;
        for (size_t k = 0; k < levels.size(); ++k)
            if (levels[k] == level) return layer->model.MakeCommonIndex(id, lt, time, int(k));
        return -1;
    }
    // The computed grid of a derived field; null when it was refused.
    micaps_data4* computed(int index) {
        if (index < 0 || !layer->ComputeGridField(index)) return nullptr;
        return layer->model.FindGridField(index);
    }
    std::unique_ptr<mGraphicLayerUniversalModel> layer;
};

TEST_F(DerivedFields, PointwiseFieldsFollowTheirFormulasAndKeep9999) {
    open(dataset());
    micaps_data4* speed = computed(at_level(8, 100, 0, 500));
    ASSERT_NE(speed, nullptr);
    EXPECT_DOUBLE_EQ(speed->gridPtr()[0], 5);
    EXPECT_DOUBLE_EQ(speed->gridPtr()[1], 9999);
    EXPECT_DOUBLE_EQ(speed->gridPtr()[2], 10);
    EXPECT_STREQ(speed->description, "2024-03-01_00:00:00_500hPa_Isotachs(unit:m/s)");

    micaps_data4* theta = computed(at_level(20, 100, 0, 500));
    ASSERT_NE(theta, nullptr);
    // Cell 0 has -15 C, or 258.15 K; times 2 to the power 0.286 this is about 314.7 K. The
    // tolerance leaves room for slightly different constants.
    EXPECT_NEAR(theta->gridPtr()[0], (273.15 - 15) * std::pow(1000.0 / 500, 0.286), 0.3);
    EXPECT_DOUBLE_EQ(theta->gridPtr()[1], 9999);

    micaps_data4* q = computed(at_level(13, 100, 0, 850));
    ASSERT_NE(q, nullptr);
    // Td is -5 C here, so the ice branch applies: e is about 4.02 hPa and the humidity about 2.94
    // g/kg.
    EXPECT_NEAR(q->gridPtr()[0], hand_q(-5, 850), 0.005);
    EXPECT_DOUBLE_EQ(q->gridPtr()[1], 9999);
}

TEST_F(DerivedFields, SpecificHumidityWithoutDewPointScalesTheSaturationValue) {
    open(dataset(false));
    micaps_data4* q = computed(at_level(13, 100, 0, 850));
    ASSERT_NE(q, nullptr);
    // With no dew point the value comes from T = 10 C and RH = 50: half of about 9.04, or 4.52
    // g/kg.
    EXPECT_NEAR(q->gridPtr()[0], hand_q(10, 850) * 0.5, 0.005);
    EXPECT_DOUBLE_EQ(q->gridPtr()[1], 9999);  // T missing there
}

TEST_F(DerivedFields, DifferencesTakeStepsOfFourFromTheirRange) {
    UniversalModel m = dataset();
    // T - Td from -1.5 to 13.2 at 700 hPa of the first time.
    micaps_data4* t = m.FindGridField(2, 100, 2024, 3, 1, 0, 0, 0, 700);
    micaps_data4* td = m.FindGridField(4, 100, 2024, 3, 1, 0, 0, 0, 700);
    double tv[6] = {0, 5, 13.2, 1, 9999, 2}, tdv[6] = {1.5, 0, 0, 0, 0, 0};
    // Overwrites the six cells in place; the differences become -1.5, 5, 13.2, 1, missing and 2.
    std::memcpy(t->gridPtr(), tv, sizeof tv);
    std::memcpy(td->gridPtr(), tdv, sizeof tdv);
    open(m);
    micaps_data4* ttd = computed(at_level(32, 100, 0, 700));
    ASSERT_NE(ttd, nullptr);
    EXPECT_DOUBLE_EQ(ttd->gridPtr()[0], -1.5);
    EXPECT_DOUBLE_EQ(ttd->gridPtr()[4], 9999);
    // The lines are the multiples of 4 inside -1.5 to 13.2: 0, 4, 8 and 12. The missing cell must
    // stay out of the range, or 9999 would push the last line far up.
    EXPECT_DOUBLE_EQ(ttd->contour_interval, 4);
    EXPECT_DOUBLE_EQ(ttd->contour_first, 0);
    EXPECT_DOUBLE_EQ(ttd->contour_last, 12);
    EXPECT_STREQ(ttd->description, "2024-03-01_00:00:00_700hPaT_Td(unit:C)");

    // A difference between two pressures belongs to neither of them, so the element is filed under
    // level type 200 with a single position 0, and at_level is not used.
    micaps_data4* d850 = computed(layer->model.MakeCommonIndex(33, 200, 0, 0));
    ASSERT_NE(d850, nullptr);
    EXPECT_DOUBLE_EQ(d850->gridPtr()[0], 25);  // 10 - (-15)
    EXPECT_DOUBLE_EQ(d850->gridPtr()[1], 9999);
    EXPECT_NE(std::string(d850->description).find("TDiff850_500(unit:C)"), std::string::npos);
}

TEST_F(DerivedFields, TwentyFourHourVariationComparesWithTheDayBefore) {
    open(dataset());
    EXPECT_EQ(computed(at_level(37, 100, 0, 850)), nullptr);  // no day before the first
    // Cell 0 is 12 on the second day against 10 on the first; cell 2 is 11 on both.
    micaps_data4* dt = computed(at_level(37, 100, 1, 850));
    ASSERT_NE(dt, nullptr);
    EXPECT_DOUBLE_EQ(dt->gridPtr()[0], 2);
    EXPECT_DOUBLE_EQ(dt->gridPtr()[2], 0);
    EXPECT_DOUBLE_EQ(dt->gridPtr()[1], 9999);
    EXPECT_NE(std::string(dt->description).find("T-Var(unit:C)"), std::string::npos);
}

TEST_F(DerivedFields, PotentialVorticityNeedsLevelsOnBothSidesAndNeverShowsItsTemplate) {
    open(dataset());
    // 500 and 850 hPa are the outermost levels and have a neighbour on one side only; 700 hPa,
    // tried below, has both.
    EXPECT_EQ(computed(at_level(27, 100, 0, 500)), nullptr);
    EXPECT_EQ(computed(at_level(27, 100, 0, 850)), nullptr);
    // The placeholder's header came from temperature: it must not be read as temperature.
    EXPECT_FALSE(
        layer->CreateGraphicsLayer(at_level(27, 100, 0, 850), no_oa(), isoline_analysis_param()));
    // After the refusals the entry is still in the model, with a header but no values.
    micaps_data4* pv_grid = layer->model.FindGridField(at_level(27, 100, 0, 850));
    ASSERT_NE(pv_grid, nullptr);
    EXPECT_EQ(pv_grid->gridPtr(), nullptr);
    micaps_data4* pv = computed(at_level(27, 100, 0, 700));
    ASSERT_NE(pv, nullptr);
    EXPECT_NE(pv->gridPtr()[0], 0 + 0.0);  // computed, not the temperature 0
    EXPECT_NE(std::string(pv->description).find("_PotentialVorticity"), std::string::npos);
}

TEST_F(DerivedFields, WindFillsTheRequestedElement) {
    UniversalModel m = dataset();
    // A wind placeholder of element 10 besides the 11 the dataset derives.
    micaps_data4 empty = small_grid({0}, 500, 1);
    // Only the header of small_grid is wanted; without values the entry is a placeholder still to
    // be computed.
    empty.set_gridPtr(nullptr);
    add(m, 10, "WIND10", empty);
    m.FindModelElement(10, 100)->derived = 1;
    // The counts were made before element 10 was added, so they are taken again before an index is
    // built from them.
    m.FindCommonIndexBitCounts();
    open(m);
    int w10 = layer->model.MakeCommonIndex(10, 100, 0, 0);
    ASSERT_TRUE(layer->ComputeGridField(w10));
    micaps_data4* g10 = layer->model.FindGridField(w10);
    ASSERT_NE(g10->gridPtr(), nullptr);
    EXPECT_DOUBLE_EQ(g10->gridPtr()[0], 3);
    EXPECT_DOUBLE_EQ(g10->gridPtr()[6], 4);  // v follows u
    // Element 11 could be computed from the same u and v, yet it must stay empty: the result
    // belongs to the element that was asked for.
    EXPECT_EQ(layer->model.FindGridField(at_level(11, 100, 0, 500))->gridPtr(), nullptr);
    ASSERT_TRUE(layer->CreateGraphicsLayer(w10, no_oa(), isoline_analysis_param()));
    EXPECT_EQ(layer->layers->graphics_layers[0].layer_type, 11);
}

TEST_F(DerivedFields, ProjectedDatasetsRefuseDerivativesButKeepPointwiseFields) {
    open(dataset(true, 20));
    // Captures the messages of the two refusals below, which must say that a longitude-latitude
    // grid is needed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(computed(at_level(16, 100, 0, 700)), nullptr);
    EXPECT_EQ(computed(at_level(11, 100, 0, 700)), nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("longitude-latitude"), std::string::npos) << said;
    // Potential temperature needs only the cell's own temperature and the pressure, not the
    // distance between cells, so the projection does not matter.
    EXPECT_NE(computed(at_level(20, 100, 0, 700)), nullptr);
}

TEST_F(DerivedFields, DescriptionsWithoutMarkersGetTheLabelAtTheirEnd) {
    UniversalModel m = dataset();
    // Covers the derived placeholders too, since complete_model has already run. With no "hPa" in
    // the text there is nothing to replace, and the label is appended.
    for (auto& e : m.elements)
        for (auto& t : e.times)
            for (auto& g : t.grids) std::snprintf(g.description, sizeof g.description, "plain");
    open(m);
    micaps_data4* speed = computed(at_level(8, 100, 0, 500));
    ASSERT_NE(speed, nullptr);
    EXPECT_STREQ(speed->description, "plain_Isotachs(unit:m/s)");
    micaps_data4* d = computed(layer->model.MakeCommonIndex(34, 200, 0, 0));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->description, "plainTDiff700_500(unit:C)");
}

}  // namespace
