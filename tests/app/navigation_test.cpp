// Time and level steps over folders of real files renamed by time and level: the shifted
// file name, the neighbouring file with its wrap, level folders, model layers, and charts
// with unsaved edits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/modelNavigation.h"
#include "app/modelRunOpener.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mGraphicLayer.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "map/core/mMapProjection.h"
#include "util/mTime.h"

namespace {

// The tests copy this one grid under many names, so a step's result is told by the layer's file
// name and not by its data.
const std::string kGrid = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";
const std::string kChart = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/14110508.000";
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

// Deletes the folder before making it, so files left by an earlier run can't turn up as neighbours
// in a step.
std::string folder(const std::string& name) {
    std::string dir = testing::TempDir() + "nav_" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

void copy(const std::string& from, const std::string& to) {
    ASSERT_EQ(
        std::system(
            ("mkdir -p \"$(dirname '" + to + "')\" && cp '" + from + "' '" + to + "'").c_str()),
        0);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs each test on the program's own globals: the layer manager gl_man, the projection handle hMP
// and gAppPreferences. A test sets the interval, opens files, steps and then reads gl_man again.
// Whatever a test changes in these globals has to be put back in TearDown, or it leaks into the
// next one.
class Navigation : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(init_global_settings());
        hMP = GetMP(5, 400, 300, 110, 0, 0.1f);
        // Layers left by an earlier test would shift the indices, and the tests address their own
        // layer as number 0.
        gl_man.remove_all_layers();
        kept_interval = gAppPreferences.AnimationInterval;
    }
    // The layers go before the projection is released, and the handle returns to -1. The consent
    // hook is cleared because the chart test installs a lambda that refers to its local variables,
    // which are gone by now.
    void TearDown() override {
        gl_man.remove_all_layers();
        ReleaseMP(hMP);
        hMP = -1;
        gAppPreferences.AnimationInterval = kept_interval;
        unsaved_chart_consent() = nullptr;
    }
    // Appends the file's layer, selected.
    void open(const std::string& path) {
        quiet([&] { ASSERT_TRUE(process_micaps_file(path.c_str(), true)) << path; });
        // Navigation acts on selected layers, and this relies on the file having been appended as
        // the last one. After several calls all the opened layers are selected, so one step moves
        // them together.
        gl_man.graphics_layers.back().selected = true;
    }
    // Discards what f prints. GoogleTest allows one capture per stream at a time, so f must not
    // call quiet or start a capture itself.
    template <class F>
    void quiet(F f) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        f();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    // With animating set, the step runs as the animation makes it: a chart with unsaved edits is
    // passed over without a question.
    void step_time(bool forward, bool animating = false) {
        quiet([&] { navigate_in_time(forward, animating); });
    }
    void step_level(bool up) {
        quiet([&] { navigate_in_level(up); });
    }
    std::string name(int i = 0) const { return gl_man.get_layer_filename(i); }
    int kept_interval = 0;
};

TEST_F(Navigation, IntervalShiftsTheTimeInTheFileName) {
    const std::string dir = folder("interval");
    for (const char* n : {"16063020.000", "16070108.000", "16070120.000"})
        copy(kGrid, dir + "/" + n);
    // Twelve hours from 16070108 is 16070120. Backwards the day and month change too: 16070108
    // less 12 hours is 16063020, so plain arithmetic on the digits would not find the file.
    gAppPreferences.AnimationInterval = 12;
    open(dir + "/16070108.000");
    step_time(true);
    EXPECT_EQ(name(), dir + "/16070120.000");
    EXPECT_EQ(gl_man.get_layer_type(0), 4);
    step_time(false);
    step_time(false);
    EXPECT_EQ(name(), dir + "/16063020.000");
    // A time with no file leaves the layer as it was.
    step_time(false);
    // The name looked for was 16063008.000, which is not in the folder.
    EXPECT_EQ(name(), dir + "/16063020.000");
    EXPECT_EQ(gl_man.layer_count(), 1);
}

TEST_F(Navigation, NeighbouringFileWrapsAtBothEnds) {
    const std::string dir = folder("wrap");
    for (const char* n : {"16063020.000", "16070108.000", "16070120.000"})
        copy(kGrid, dir + "/" + n);
    // With an interval of 0 no time is computed: the step goes to the next or previous file in
    // name order.
    gAppPreferences.AnimationInterval = 0;
    open(dir + "/16070108.000");
    // Starting from the middle file, the first step reaches the last one, the second wraps to the
    // first and the third is back at the start.
    const std::vector<std::string> forward = {"16070120.000", "16063020.000", "16070108.000"};
    for (const std::string& n : forward) {
        step_time(true);
        EXPECT_EQ(name(), dir + "/" + n);
    }
    // From 16070108 the first step back reaches 16063020, the earliest file, and the second wraps
    // to 16070120.
    step_time(false);
    step_time(false);
    EXPECT_EQ(name(), dir + "/16070120.000");  // back past the first: the last
}

// The shipped samples side by side: the 500 hPa heights step over the 2 m temperatures and the
// read-me to the next height grid, and wrap back over them.
TEST_F(Navigation, NeighbouringFileIsOfTheSameKind) {
    const std::string dir = folder("kind");
    const std::string samples = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/";
    copy(samples + "24011508.000", dir + "/24011508.000");
    copy(samples + "24011508.t2m", dir + "/24011508.t2m");
    copy(samples + "README.txt", dir + "/README.txt");
    // The same height grid under a later time is the only other file of the layer's kind, so both
    // directions must land on it.
    copy(samples + "24011508.000", dir + "/24011520.000");
    gAppPreferences.AnimationInterval = 0;
    open(dir + "/24011508.000");
    step_time(true);
    EXPECT_EQ(name(), dir + "/24011520.000");
    EXPECT_EQ(gl_man.get_layer_type(0), 4);
    step_time(true);
    EXPECT_EQ(name(), dir + "/24011508.000");
    step_time(false);
    EXPECT_EQ(name(), dir + "/24011520.000");
    // A file alone of its kind stays.
    std::remove((dir + "/24011508.000").c_str());
    // The layer shows 24011520.000, now the only height grid left, so the search must not fall
    // back on the temperatures or the read-me.
    step_time(true);
    EXPECT_EQ(name(), dir + "/24011520.000");
    EXPECT_EQ(gl_man.layer_count(), 1);
}

TEST_F(Navigation, GradsLayerStepsAmongDescriptorsAndAMicapsLayerAmongAllItsFiles) {
    const std::string grads = folder("grads"), micaps = folder("grads_micaps");
    for (const char* n : {"a.ctl", "b.ctl"}) {
        copy("/usr/share/doc/grads/examples/model.ctl", grads + "/" + n);
    }
    // Both descriptors are copies of model.ctl, so one data file serves them.
    copy("/usr/share/doc/grads/examples/model.dat", grads + "/model.dat");
    copy(kGrid, grads + "/a.zzz");  // between the two descriptors, and no descriptor
    // The second name has another extension on purpose: a MICAPS layer steps to it all the same,
    // while the GrADS layer passes over a.zzz.
    for (const char* n : {"16070108.000", "16070109.xyz"}) copy(kGrid, micaps + "/" + n);
    gAppPreferences.AnimationInterval = 0;
    open(grads + "/a.ctl");
    open(micaps + "/16070108.000");
    ASSERT_EQ(gl_man.layer_count(), 2);
    // Both layers are selected, so this single step moves each in its own folder by its own rule.
    step_time(true);
    EXPECT_EQ(name(0), grads + "/b.ctl");
    EXPECT_EQ(gl_man.get_layer_type(0), 109);
    EXPECT_EQ(name(1), micaps + "/16070109.xyz");
}

TEST_F(Navigation, LevelStepsToTheSameNameInTheNeighbouringLevelFolder) {
    const std::string root = folder("levels");
    for (const char* level : {"500", "700", "850"})
        copy(kGrid, root + "/" + level + "/15021208.000");
    // Up means towards lower pressure, so from 850 the steps go to 700 and then 500. The file name
    // stays the same and only the folder changes.
    open(root + "/850/15021208.000");
    step_level(true);
    EXPECT_EQ(name(), root + "/700/15021208.000");
    step_level(true);
    EXPECT_EQ(name(), root + "/500/15021208.000");
    step_level(true);  // the top: no wrap
    EXPECT_EQ(name(), root + "/500/15021208.000");
    step_level(false);
    EXPECT_EQ(name(), root + "/700/15021208.000");
}

TEST_F(Navigation, SelectedModelLayerIsReplacedWithItsSubLayersRecreated) {
    const std::string dir = folder("gfs");
    copy(kGfs, dir + "/a.grib2");
    copy(kGfs, dir + "/b.grib2");
    open(dir + "/a.grib2");
    auto* before = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(before, nullptr);
    const UniversalModel& m = before->model;
    const tagUniversalModelElement& e = m.elements[3];
    // Opening the file has already made one sub-layer; this adds a second one of another element,
    // at time 0 and level 0, so that the step has more than the default to recreate.
    ASSERT_TRUE(before->CreateGraphicsLayer(m.MakeCommonIndex(e.id, e.level_type, 0, 0),
                                            _upperair_oa_param, isoline_analysis_param()));
    // The ids are copied out as values because the step replaces the layer: before, m and e must
    // not be used after it.
    std::vector<std::uint64_t> ids;
    for (const tag_graphics_layer& s : before->layers->graphics_layers) ids.push_back(s.layer->id);
    ASSERT_EQ(ids.size(), 2u);
    step_time(true);
    auto* after = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(name(), dir + "/b.grib2");
    EXPECT_EQ(gl_man.get_layer_type(0), 108);
    ASSERT_EQ(after->layers->layer_count(), 2);
    // An id encodes the field shown, so equal ids in equal order mean that the same fields came
    // back in the same places.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(after->layers->graphics_layers[size_t(i)].layer->id, ids[size_t(i)]);
}

TEST_F(Navigation, NetcdfVolumeSubLayerIsRecreatedInTheNextFile) {
    const std::string dir = folder("netcdf");
    const std::string cdl = dir + "/model.cdl";
    // The stream is a temporary, closed at the end of this statement, so ncgen below reads a
    // complete file. T needs 1 x 3 x 3 x 4 = 36 values, one for each time, level, latitude and
    // longitude.
    std::ofstream(cdl)
        << "netcdf model {\n"
           "dimensions: time = UNLIMITED ; lev = 3 ; lat = 3 ; lon = 4 ;\n"
           "variables:\n"
           " double time(time) ; time:units = \"hours since 2024-03-01 00:00:00\" ;\n"
           " float lev(lev) ; lev:units = \"millibar\" ;\n"
           " float lat(lat) ; lat:units = \"degrees_north\" ;\n"
           " float lon(lon) ; lon:units = \"degrees_east\" ;\n"
           " float T(time, lev, lat, lon) ; T:units = \"K\" ;\n"
           "data:\n time = 0 ;\n lev = 850, 700, 500 ;\n lat = 30, 32.5, 35 ;\n"
           " lon = 100, 102.5, 105, 107.5 ;\n T = "
           "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
           "25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36.5 ;\n}\n";
    // b.nc is a plain copy of a.nc, so the same index names the same field in both. The CDL source
    // is removed to leave just the two data files in the folder.
    ASSERT_EQ(std::system(("ncgen -o '" + dir + "/a.nc' '" + cdl + "' && cp '" + dir + "/a.nc' '" +
                           dir + "/b.nc' && rm '" + cdl + "'")
                              .c_str()),
              0);
    open(dir + "/a.nc");
    auto* before = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(before, nullptr);
    const tagUniversalModelElement& t = before->model.elements[0];
    const int index = before->model.MakeCommonIndex(t.id, t.level_type, 0, 0);
    ASSERT_TRUE(before->CreateVolumeLayer(index, 120));
    // One sub-layer comes from opening the file, the other is the volume just made.
    ASSERT_EQ(before->layers->layer_count(), 2);
    step_time(true);
    auto* after = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(name(), dir + "/b.nc");
    ASSERT_EQ(after->layers->layer_count(), 2);
    EXPECT_EQ(after->layers->graphics_layers[1].layer_type, 120);
    // The id is wider than the index. The cast to unsigned keeps its low 32 bits, which hold the
    // common index of the element, level type, time and level.
    EXPECT_EQ(int(static_cast<unsigned>(after->layers->graphics_layers[1].layer->id)), index);
}

TEST_F(Navigation, UnselectedModelLayerStepsItsSelectedSubLayersInsideItsDataset) {
    open("/usr/share/doc/grads/examples/model.ctl");
    // open() selects the layer. A selected model layer would be replaced with the next file, so
    // the flag is cleared to make the step work on the sub-layers.
    gl_man.graphics_layers[0].selected = false;
    mGraphicLayer* layer = gl_man.graphics_layers[0].layer;
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(layer);
    ASSERT_NE(model, nullptr);
    const std::uint64_t first = model->layers->graphics_layers[0].layer->id;
    step_time(true);
    // This has to hold before model is used again, since it points to the same object as layer.
    ASSERT_EQ(gl_man.graphics_layers[0].layer, layer);  // not replaced
    int id, level_type, time, level;
    model->model.InterpretCommonIndex(
        int(static_cast<unsigned>(model->layers->graphics_layers[0].layer->id)), id, level_type,
        time, level);
    // The time is an index into the dataset, so one step forward from the first field gives 1.
    EXPECT_EQ(time, 1);
    EXPECT_NE(model->layers->graphics_layers[0].layer->id, first);
}

TEST_F(Navigation, ChartWithUnsavedEditsIsSteppedOnlyWithConsent) {
    const std::string dir = folder("chart");
    for (const char* n : {"14110508.000", "14110520.000"}) copy(kChart, dir + "/" + n);
    gAppPreferences.AnimationInterval = 12;
    open(dir + "/14110508.000");
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(chart, nullptr);
    chart->mark_changed();
    // Synchronizing a changed chart writes its autosave file. The path is kept in a string of its
    // own because the chart no longer exists when the file is checked for the last time.
    ASSERT_TRUE(chart->synchronize_data(nullptr));
    const std::string autosave = chart->autosave_path();
    ASSERT_TRUE(exists(autosave));

    std::vector<std::string> asked;
    bool answer = false;
    // The hook stands in for the question to the user. It reads answer by reference, so changing
    // that variable later changes the reply without installing a new hook.
    unsaved_chart_consent() = [&](const std::string& chart_name) {
        asked.push_back(chart_name);
        return answer;
    };
    step_time(true);  // No: kept, with its autosave file
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], dir + "/14110508.000");
    EXPECT_EQ(gl_man.graphics_layers[0].layer, chart);
    EXPECT_TRUE(exists(autosave));
    step_time(true, true);  // the animation skips it without asking
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(gl_man.graphics_layers[0].layer, chart);
    // With consent the chart is replaced and its autosave file deleted, so the pointer chart must
    // not be used from the next step on.
    answer = true;
    step_time(true);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(name(), dir + "/14110520.000");
    EXPECT_FALSE(exists(autosave));
    // A chart without edits is stepped without a question.
    step_time(false);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(name(), dir + "/14110508.000");
}

TEST(ModelRunTime, RunOfTheHourMinusEightAcrossDaysMonthsAndYears) {
    struct Case {
        // local_hour is what the clock shows and hour is the run wanted, both in local time. The
        // expected run is year, month, day and hour in UTC, eight hours earlier.
        int year, month, day, local_hour, hour;
        const char* run;
    } cases[] = {
        {2016, 7, 1, 12, 8, "2016070100"},   // 08 local is 00 UTC
        {2016, 7, 1, 12, 20, "2016063012"},  // 20 not reached yet: yesterday's, then minus 8
        {2016, 7, 1, 3, 2, "2016063018"},    // 02 minus 8 rolls back a day
        {2016, 7, 1, 1, 2, "2016062918"},    // before 02 as well: two days back in all
        {2017, 1, 1, 0, 0, "2016123116"},    // across the year
        {2016, 3, 1, 5, 4, "2016022920"},    // into a leap February
        {2016, 3, 1, 23, 23, "2016030115"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrfmas_run_time(c.year, c.month, c.day, c.local_hour, c.hour), c.run)
            << c.year << "-" << c.month << "-" << c.day << " " << c.local_hour << " h, run "
            << c.hour;
    // Every local hour of one day: the run never lies ahead of the clock.
    for (int hour = 0; hour < 24; ++hour)
        for (int local = 0; local < 24; ++local) {
            // The date is New Year's Day, so a run not reached yet, or one whose UTC hour falls on
            // the day before, has to cross the month and the year.
            const std::string run = wrfmas_run_time(2016, 1, 1, local, hour);
            ASSERT_EQ(run.size(), 10u);
            const int run_day = std::stoi(run.substr(6, 2)), run_hour = std::stoi(run.substr(8, 2));
            // Adding 16 modulo 24 is the same as subtracting 8 without going negative: 2 gives 18,
            // and 20 gives 12.
            EXPECT_EQ(run_hour, (hour + 16) % 24);
            const bool today = run.compare(0, 8, "20160101") == 0;
            // A run dated today may not be later than the clock. Any other must fall on 30 or 31
            // December: at 6 local, run 7 is yesterday's, 31 December 07, which less 8 hours is 30
            // December 23.
            EXPECT_TRUE(today ? run_hour <= local
                              : run.compare(0, 6, "201512") == 0 && run_day >= 30)
                << local << " " << hour << " " << run;
        }
    // Hour 24 is outside 0 to 23 and gives an empty string instead of rolling over to the next
    // day.
    EXPECT_EQ(wrfmas_run_time(2016, 1, 1, 5, 24), "");
}

TEST(ModelRunOpener, OpensTheRunOnceAndAddsFieldsToIt) {
    const std::string root = folder("runs");
    int year, month, day, hour, minute, second;
    mGetLocalTime(year, month, day, hour, minute, second);
    // The opener works from the current time, so the folder is named after the run that hour 8
    // means right now. A fixed date would not be found.
    const std::string run = wrfmas_run_time(year, month, day, hour, 8);
    copy("/usr/share/doc/grads/examples/model.ctl", root + "/" + run + "/3km/wrfout_d02.ctl");
    copy("/usr/share/doc/grads/examples/model.dat", root + "/" + run + "/3km/model.dat");
    std::snprintf(gAppPreferences.model_run_directory, sizeof gAppPreferences.model_run_directory,
                  "%s", root.c_str());
    hMP = GetMP(5, 400, 300, 110, 0, 0.1f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The calls build on each other: the first opens the run with its 500 field, the repeat adds
    // nothing, and 850 joins the model already open.
    EXPECT_TRUE(process_wrfmas_file(1, 100, 8, 500));
    EXPECT_FALSE(process_wrfmas_file(1, 100, 8, 500));  // that field is shown already
    EXPECT_TRUE(process_wrfmas_file(1, 100, 8, 850));
    EXPECT_FALSE(process_wrfmas_file(1, 100, 8, 925));   // no such level
    // Hour 20 means a run at 12 UTC, while the only folder made is for hour 8, which is 00 UTC.
    EXPECT_FALSE(process_wrfmas_file(1, 100, 20, 500));  // no run of that hour
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // The two successful calls share one model layer with two sub-layers, and the refused ones
    // left nothing behind.
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 109);
    EXPECT_EQ(gl_man.graphics_layers[0].layer->sub_layers()->layer_count(), 2);
    // This test has no fixture, so it clears the layers, the projection and the run directory
    // itself, in the order the Navigation tests use.
    gl_man.remove_all_layers();
    ReleaseMP(hMP);
    hMP = -1;
    gAppPreferences.model_run_directory[0] = '\0';
}

}  // namespace

namespace {

// A 500 hPa height grid (levels 520 to 608) steps to an 850 hPa temperature grid of the same
// type: the kept levels lie outside its values, so it takes its own header's levels and shows
// isolines as when opened fresh.
TEST_F(Navigation, SteppingToAnotherElementTakesTheLevelsOfItsFile) {
    const std::string dir = folder("element");
    copy(std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000", dir + "/24011508.000");
    // The later time in the name makes the temperature grid the neighbour of the height grid,
    // though its data are from another date.
    copy(kGrid, dir + "/24011520.000");
    gAppPreferences.AnimationInterval = 0;
    open(dir + "/24011508.000");
    auto* layer = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->get_ia_param(1), nullptr);
    EXPECT_EQ(layer->get_ia_param(1)->level_begin, 520);
    step_time(true);
    ASSERT_EQ(name(), dir + "/24011520.000");
    // The step may put a new object in the layer's place, so the pointer is fetched again before
    // each check.
    layer = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    const isoline_analysis_param* ia = layer->get_ia_param(1);
    ASSERT_NE(ia, nullptr);
    EXPECT_EQ(ia->level_begin, -40) << "the header's levels";
    EXPECT_EQ(ia->level_end, 40);
    const mGraphicContour* contour = layer->get_contour(1);
    ASSERT_NE(contour, nullptr);
    // Levels from 520 to 608 would cross none of the temperature values, so a count above 5 shows
    // that the new levels were used for drawing as well as stored.
    EXPECT_GT(contour->isolines.size(), 5u) << "isolines drawn";
    // Back to the height grid: its own levels again.
    step_time(false);
    layer = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
    EXPECT_EQ(layer->get_ia_param(1)->level_begin, 520);
}

}  // namespace
