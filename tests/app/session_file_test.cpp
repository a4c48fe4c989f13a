// The session file: layer lists written by the session logger and read back into new
// layers from their data files, with damaged, cut and partly deleted sessions, the charts'
// autosave files and the one-owner rule of the file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <QLockFile>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/appGlobals.h"
#include "awx_file_support.h"
#include "app/fileDispatch.h"
#include "app/performanceManager.h"
#include "app/sessionLayers.h"
#include "data/micaps_datatype5.h"
#include "data/read_grib_gribapi.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicContour.h"
#include "layers/chart/mDrawingLayerMakers.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/images/mGraphicLayerNephogramAWX.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "sounding/mGraphicTlogp.h"
#include "support/ncarg_sounding.h"
#include "volume/mGraphicLayerIsosurface.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"
#include "volume/mGraphicLayerVolume.h"
#include "volume/volumeLayerMakers.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = TALVIX_FIXTURE_DIR;
const std::string kGrid = kFixtures + "/micaps/type4/15021208.000";
const std::string kWind = kFixtures + "/micaps/type11/17041720.048";
const std::string kChart = kFixtures + "/micaps/type14/14110508.000";
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sets a file's times an hour back.
void age(const std::string& path) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    struct utimbuf times = {st.st_atime - 3600, st.st_mtime - 3600};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

template <class T>
T* layer_at(graphicsLayerManager& list, int i) {
    return dynamic_cast<T*>(list.graphics_layers.at(i).layer);
}

class SessionFile : public testing::Test {
  protected:
    void SetUp() override {
        hMP = GetMP(5, 400, 300, 110, 0, 0.1f);
        register_volume_layer_makers();
        register_drawing_layer_makers();
        dir = testing::TempDir() + "session " +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::create_directories(dir);
        ASSERT_TRUE(perf_man.claim());
    }
    void TearDown() override {
        perf_man.set_layers(nullptr);
        perf_man.release();
        gl_man.remove_all_layers();
        ReleaseMP(hMP);
        hMP = -1;
    }
    std::string copy(const std::string& from, const std::string& name) {
        const std::string to = dir + name;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }
    bool open(const std::string& path) {
        testing::internal::CaptureStderr();
        const bool ok = process_micaps_file(path.c_str(), true);
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    // The session text of a list, as the logger writes it.
    std::string log(graphicsLayerManager& list) {
        perf_man.set_layers(&list);
        EXPECT_TRUE(perf_man.LogSession());
        return slurp(perf_man.path());
    }
    int restore(graphicsLayerManager& list) {
        perf_man.set_layers(&list);
        testing::internal::CaptureStderr();
        left_out.clear();
        const int n = perf_man.RestoreSession(&left_out);
        messages = testing::internal::GetCapturedStderr();
        return n;
    }
    std::string dir;
    std::string messages;
    std::vector<stored_entry_left_out> left_out;
};

TEST_F(SessionFile, EmptyListIsTheHeaderLineAndRestoresNothing) {
    graphicsLayerManager empty, back;
    EXPECT_EQ(log(empty), "GraphicsLayerCount 0\n");
    EXPECT_EQ(std::string(perf_man.path()), std::string(std::getenv("HOME")) + "/tvperf.log");
    EXPECT_TRUE(perf_man.DetectLastSessionStatus());
    EXPECT_EQ(restore(back), 0);
    EXPECT_EQ(back.layer_count(), 0);
    // Without a list nothing is written or read.
    perf_man.set_layers(nullptr);
    EXPECT_FALSE(perf_man.LogSession());
    EXPECT_EQ(perf_man.RestoreSession(), -1);
    // Giving the file up removes it: a clean end leaves nothing to restore.
    perf_man.release();
    EXPECT_FALSE(perf_man.DetectLastSessionStatus());
    perf_man.set_layers(&empty);
    EXPECT_FALSE(perf_man.LogSession()) << "a process that does not own the file never writes it";
    EXPECT_FALSE(fs::exists(perf_man.path()));
}

// A grid under a path with blanks, its contour entry recoloured and hidden, and the layer
// hidden; a wind grid with its stream settings changed.
TEST_F(SessionFile, GridAndWindLayersComeBackWithTheirSettings) {
    const std::string grid = copy(kGrid, "grid 15021208.000");
    ASSERT_TRUE(open(grid)) << messages;
    auto* g = layer_at<mGraphicLayerGrid>(gl_man, 0);
    ASSERT_TRUE(g);
    tagGraphicContourParam p = g->contours[0].param;
    p.color_index = -1;  // gives the grid's automatic colour back: the wind takes it
    p.color = 0xff3366ccu;
    p.line_width = 3;
    p.line_style = 5;
    g->set_contour_param(1, p);
    ASSERT_TRUE(open(kWind)) << messages;
    auto* w = layer_at<mGraphicLayerStream>(gl_man, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->param.color_index, 0);
    g->HideIsoline(1);
    gl_man.graphics_layers[0].visible = false;
    w->param.density = 7;
    w->param.skip = 2;
    w->param.velocity_threshold = 4.5;
    const tagGraphicLayerStreamParam wp = w->param;

    const std::string text = log(gl_man);
    EXPECT_NE(text.find("No.0 4 0 0\n" + grid + "\nContourCount 1\n"), std::string::npos) << text;
    const isoline_analysis_param ia = g->contours[0].ia;
    const size_t isolines = g->contours[0].contour->clipped_isolines.size();
    gl_man.remove_all_layers();  // their automatic colours are free again
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 2) << messages;
    auto* g2 = layer_at<mGraphicLayerGrid>(back, 0);
    auto* w2 = layer_at<mGraphicLayerStream>(back, 1);
    ASSERT_TRUE(g2 && w2);
    EXPECT_EQ(g2->layer_name, grid);
    EXPECT_FALSE(back.graphics_layers[0].visible);
    EXPECT_TRUE(back.graphics_layers[1].visible);
    ASSERT_EQ(g2->contour_count, 1);
    EXPECT_EQ(g2->contours[0].param, p);
    EXPECT_EQ(g2->contours[0].shown, 0);
    EXPECT_EQ(g2->contours[0].ia, ia);
    ASSERT_NE(g2->contours[0].contour, nullptr) << "analysed again from the data file";
    EXPECT_EQ(g2->contours[0].contour->clipped_isolines.size(), isolines);
    EXPECT_EQ(w2->param.density, wp.density);
    EXPECT_EQ(w2->param.skip, wp.skip);
    EXPECT_EQ(w2->param.velocity_threshold, wp.velocity_threshold);
    EXPECT_EQ(w2->param.line_width, wp.line_width);
    // The copy written again is the same session.
    std::ostringstream again;
    again << back;
    EXPECT_EQ(again.str(), text);
}

TEST_F(SessionFile, SoundingLayerKeepsItsDiagramSettings) {
    tag_micaps_data5 soundings;
    if (!ncarg_test_sounding(soundings, true, true))
        GTEST_SKIP() << "libncarg-data is not installed";
    const std::string path = dir + "sounding.000";
    ASSERT_EQ(write_datatype5(path.c_str(), soundings), 0);
    ASSERT_TRUE(open(path)) << messages;
    auto* s = layer_at<mGraphicLayerTlogp>(gl_man, 0);
    ASSERT_TRUE(s && s->diagram);
    s->diagram->colorFigure = 0xff112233u;
    s->diagram->t_min = -60;
    s->diagram->param.element[3].color = 0xff00ff00u;
    s->diagram->param.element[3].lineWidth = 3;
    log(gl_man);
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 1) << messages;
    auto* s2 = layer_at<mGraphicLayerTlogp>(back, 0);
    ASSERT_TRUE(s2 && s2->diagram);
    EXPECT_EQ(back.graphics_layers[0].layer_type, 5);
    EXPECT_EQ(s2->diagram->colorFigure, 0xff112233u);
    EXPECT_FLOAT_EQ(s2->diagram->t_min, -60);
    EXPECT_EQ(s2->diagram->param.element[3].color, 0xff00ff00u);
    EXPECT_EQ(s2->diagram->param.element[3].lineWidth, 3);
    // Its file gone, the diagram block is still read: the grid after it comes back.
    ASSERT_TRUE(open(kGrid));
    log(gl_man);
    fs::remove(path);
    graphicsLayerManager without;
    ASSERT_EQ(restore(without), 1) << messages;
    EXPECT_EQ(without.get_layer_filename(0), kGrid);
}

// A satellite picture keeps the palette chosen for it.
TEST_F(SessionFile, ImageLayerKeepsItsPalette) {
    const std::string written = awx_test_image().save();
    const std::string path = dir + "cloud.awx";
    fs::rename(written, path);
    ASSERT_TRUE(open(path)) << messages;
    auto* image = layer_at<mGraphicLayerNephogram>(gl_man, 0);
    ASSERT_NE(image, nullptr);
    const tagGraphicNephogramParam chosen(PALETTE_THEME_WATERVAPOUR, 1);
    ASSERT_NE(image->param, chosen);
    image->param = chosen;
    log(gl_man);
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 1) << messages;
    EXPECT_EQ(back.get_layer_type(0), 101);
    auto* image2 = layer_at<mGraphicLayerNephogramAWX>(back, 0);
    ASSERT_NE(image2, nullptr);
    EXPECT_EQ(image2->param, chosen);
    EXPECT_NE(image2->image(), nullptr);
}

// A picture restored after a crash takes its projection over, as opening it does.
TEST_F(SessionFile, ImageLayerTakesItsProjectionOnRestore) {
    const micapsproj_param kept = proj_param;
    const std::string path = dir + "lambert13.000";
    put(path,
        "diamond 13 cloud 15 3 12 8 3 2 100 40 1 0.5 1 abc  110 30\n\x01\x02\x03\x04\x05\x06");
    proj_param.ProjectionType = 2;  // Mercator
    testing::internal::CaptureStdout();
    ASSERT_TRUE(open(path)) << messages;
    EXPECT_EQ(proj_param.ProjectionType, 1);
    log(gl_man);
    gl_man.remove_all_layers();
    proj_param.ProjectionType = 2;  // the next start's settings
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 1) << messages;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Change projection type to 1\nChange projection type to 1\n");
    EXPECT_EQ(back.get_layer_type(0), 13);
    EXPECT_EQ(proj_param.ProjectionType, 1);
    proj_param = kept;
}

// The field of the first of the names (ecCodes' short name or the NCEP one) at that level type.
int field(const UniversalModel& m, std::initializer_list<const char*> names, int level_type) {
    for (const char* name : names)
        for (const tagUniversalModelElement& e : m.elements)
            if (std::string(e.name) == name && e.level_type == level_type)
                return m.MakeCommonIndex(e.id, level_type, 0, 0);
    return -1;
}

// The GFS file read through ecCodes (108): two contour sub-layers, a volume, an isosurface
// and flow lines, each with changed settings, in the model layer's nested list.
TEST_F(SessionFile, GribModelLayerRebuildsItsSubLayers) {
    if (access(kGfs, R_OK) != 0) GTEST_SKIP() << "python-grib-doc is not installed";
    UniversalModel model;
    ASSERT_EQ(read_grib_gribapi(kGfs, nullptr, model, true), 0);
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
    auto* layer = new mGraphicLayerUniversalModel(kGfs, model);
    const int t = field(layer->model, {"t", "TMP"}, 100),
              h = field(layer->model, {"gh", "HGT"}, 100);
    const int flow[3] = {field(layer->model, {"u", "UGRD"}, 100),
                         field(layer->model, {"v", "VGRD"}, 100),
                         field(layer->model, {"w", "VVEL"}, 100)};
    ASSERT_TRUE(t >= 0 && h >= 0 && flow[0] >= 0 && flow[1] >= 0 && flow[2] >= 0);
    isoline_analysis_param ia;
    ASSERT_TRUE(layer->CreateGraphicsLayer(h, _upperair_oa_param, ia));
    ASSERT_TRUE(layer->CreateGraphicsLayer(t, _upperair_oa_param, ia));
    ASSERT_TRUE(layer->CreateVolumeLayer(t, 120));
    ASSERT_TRUE(layer->CreateVolumeLayer(t, 121));
    ASSERT_TRUE(layer->CreateFlowLayer(flow));
    graphicsLayerManager& subs = *layer->layers;
    ASSERT_EQ(subs.layer_count(), 5);
    subs.graphics_layers[1].visible = false;
    auto* volume = layer_at<mGraphicLayerVolume>(subs, 2);
    auto* iso = layer_at<mGraphicLayerIsosurface>(subs, 3);
    auto* lines = layer_at<mGraphicLayerVectorFieldFlow>(subs, 4);
    ASSERT_TRUE(volume && iso && lines);
    tagGraphicVolumeParam vp = volume->param;
    vp.verticalStretch = 25;
    volume->setVolumeParam(vp);
    iso->isoParam.isoValue = 250.5f;
    mGraphicVectorFieldFlowParams fp = lines->flowParams;
    fp.seedCountTotal = 77;
    lines->setFlowParam(fp);
    graphicsLayerManager list;
    list.add_graphic_layer(108, layer);

    const std::string text = log(list);
    EXPECT_NE(text.find("No.0 108 0 1\n" + std::string(kGfs) + "\nGraphicsLayerCount 5\n"),
              std::string::npos);
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 1) << messages;
    EXPECT_EQ(back.graphics_layers[0].layer_type, 108);
    graphicsLayerManager* subs2 = back.graphics_layers[0].layer->sub_layers();
    ASSERT_NE(subs2, nullptr);
    ASSERT_EQ(subs2->layer_count(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(subs2->graphics_layers[i].layer_type, subs.graphics_layers[i].layer_type);
        EXPECT_EQ(subs2->graphics_layers[i].layer->id, subs.graphics_layers[i].layer->id);
        EXPECT_EQ(subs2->graphics_layers[i].visible, i != 1);
    }
    EXPECT_FLOAT_EQ(layer_at<mGraphicLayerVolume>(*subs2, 2)->param.verticalStretch, 25);
    EXPECT_FLOAT_EQ(layer_at<mGraphicLayerIsosurface>(*subs2, 3)->isoParam.isoValue, 250.5f);
    EXPECT_EQ(layer_at<mGraphicLayerVectorFieldFlow>(*subs2, 4)->flowParams.seedCountTotal, 77u);
    std::ostringstream again;
    again << back;
    EXPECT_EQ(again.str(), text);
}

// A model layer whose dataset is gone still reads its nested list: the grid after it comes back.
TEST_F(SessionFile, ModelLayerWithoutItsDatasetIsSkippedInStep) {
    if (access(kGfs, R_OK) != 0) GTEST_SKIP() << "python-grib-doc is not installed";
    const std::string gfs = copy(kGfs, "gfs.grib2");
    UniversalModel model;
    ASSERT_EQ(read_grib_gribapi(gfs.c_str(), nullptr, model, true), 0);
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
    auto* layer = new mGraphicLayerUniversalModel(gfs.c_str(), model);
    const int t = field(layer->model, {"t", "TMP"}, 100);
    const int flow[3] = {field(layer->model, {"u", "UGRD"}, 100),
                         field(layer->model, {"v", "VGRD"}, 100),
                         field(layer->model, {"w", "VVEL"}, 100)};
    ASSERT_TRUE(layer->CreateGraphicsLayer(t, _upperair_oa_param, isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateVolumeLayer(t, 121));
    ASSERT_TRUE(layer->CreateFlowLayer(flow));
    gl_man.add_graphic_layer(108, layer);
    ASSERT_TRUE(open(kGrid));
    log(gl_man);
    fs::remove(gfs);
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 1) << messages;
    EXPECT_EQ(back.get_layer_filename(0), kGrid);
    EXPECT_EQ(messages.find("read_graphics_layers"), std::string::npos) << messages;
}

// A KML overlay is written with its entry and name lines only, and not restored; the grid and
// the city forecasts after it were deleted: the first and last layers come back.
TEST_F(SessionFile, DeletedDataAndKmlRecordsAreSkippedInStep) {
    const std::string a = copy(kGrid, "a.000"), b = copy(kGrid, "b.000"), c = copy(kWind, "c.048");
    const std::string city = copy(kFixtures + "/micaps/type8/15031220.024", "city.024");
    const std::string kml = dir + "track.kml";
    put(kml,
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><LineString><coordinates>100,30 "
        "110,35"
        "</coordinates></LineString></Placemark></kml>\n");
    for (const std::string& path : {a, kml, b, city, c})
        ASSERT_TRUE(open(path)) << path << messages;
    ASSERT_EQ(gl_man.get_layer_type(1), 113);
    const std::string text = log(gl_man);
    EXPECT_NE(text.find("No.1 113 0 1\n" + kml + "\nNo.2 4 0 1\n"), std::string::npos) << text;
    fs::remove(b);
    fs::remove(city);  // its settings line is passed over
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 2) << messages;
    EXPECT_EQ(back.get_layer_filename(0), a);
    EXPECT_EQ(back.get_layer_filename(1), c);
    EXPECT_EQ(back.get_layer_type(1), 11);
    EXPECT_EQ(messages.find("read_graphics_layers"), std::string::npos)
        << "no record read out of step";
}

// Lines other than the drawing toolkit's (no toolkit runs in these tests).
int lines_of(const std::string& text) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.compare(0, 7, "mgral::") != 0;
    return n;
}

// A file cut short ends the restore with one message and keeps the layers read before it; a
// block that cannot be read costs only its own entry, which is named with why.
TEST_F(SessionFile, DamagedSessionsKeepEveryLayerButTheDamagedOne) {
    const std::string a = copy(kGrid, "a.000"), b = copy(kGrid, "b.000"), c = copy(kGrid, "c.000");
    for (const std::string& path : {a, b, c}) ASSERT_TRUE(open(path)) << messages;
    const std::string text = log(gl_man);
    const size_t second = text.find("No.1 ");
    const size_t block = text.find("ContourCount", second);
    ASSERT_NE(block, std::string::npos);
    const std::string damaged_block =
        text.substr(0, block) + "ContourCount x\n" + text.substr(block + 15);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> back;
    } cases[] = {{"cut in the second entry line", text.substr(0, second + 4), {a}},
                 {"cut in the second contour block", text.substr(0, block + 40), {a}},
                 {"second contour block damaged", damaged_block, {a, c}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put(perf_man.path(), k.text);
        graphicsLayerManager back;
        EXPECT_EQ(restore(back), int(k.back.size()));
        ASSERT_EQ(back.layer_count(), int(k.back.size()));
        for (size_t i = 0; i < k.back.size(); ++i)
            EXPECT_EQ(back.get_layer_filename(int(i)), k.back[i]);
        EXPECT_EQ(lines_of(messages), 1) << messages;
        EXPECT_NE(messages.find("entry 2 of 3"), std::string::npos) << messages;
        ASSERT_EQ(left_out.size(), 1u);
        if (k.back.size() == 2) {
            EXPECT_EQ(left_out[0].name, b);
            EXPECT_EQ(left_out[0].reason, "its settings in the session file cannot be read");
        }
    }
    put(perf_man.path(), "not a session\n");
    graphicsLayerManager back;
    EXPECT_EQ(restore(back), -1);
    EXPECT_EQ(back.layer_count(), 0);
}

// A FIFO named in the session blocked the restore before the window showed: it gets File >
// Open's checks, is left out with one line, and the layers after it are restored.
TEST_F(SessionFile, FifoNamedInTheSessionIsLeftOut) {
    const std::string a = copy(kGrid, "a.000"), b = copy(kGrid, "b.000");
    for (const std::string& path : {a, b}) ASSERT_TRUE(open(path)) << messages;
    std::string text = log(gl_man);
    gl_man.remove_all_layers();
    const std::string fifo = dir + "fifo.000";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    text.replace(text.find(a), a.size(), fifo);
    put(perf_man.path(), text);
    graphicsLayerManager back;
    EXPECT_EQ(restore(back), 1);
    ASSERT_EQ(back.layer_count(), 1);
    EXPECT_EQ(back.get_layer_filename(0), b);
    EXPECT_NE(messages.find(fifo + ": not a regular file; its layer is not restored.\n"),
              std::string::npos)
        << messages;
}

// A session write first autosaves the charts with unsaved edits; the restore reads a chart
// from its autosave file when that is newer than the chart's own file or the chart was never
// saved, and the chart is then unsaved.
TEST_F(SessionFile, ChartsComeBackFromTheirNewerAutosaves) {
    gl_man.add_graphic_element(101, 120.0f, 30.0f);  // a new chart, never saved
    gl_man.add_graphic_element(101, 121.0f, 31.0f);
    const std::string edited = copy(kChart, "edited.000"), saved = copy(kChart, "saved.000");
    age(edited);
    ASSERT_TRUE(open(edited));
    ASSERT_TRUE(open(saved));
    auto* fresh = layer_at<mGraphicSynopticChart>(gl_man, 0);
    auto* edit = layer_at<mGraphicSynopticChart>(gl_man, 1);
    auto* keep = layer_at<mGraphicSynopticChart>(gl_man, 2);
    ASSERT_TRUE(fresh && edit && keep);
    const size_t opened = edit->children.size();
    gl_man.set_drawing_layer(1);
    ASSERT_NE(gl_man.add_graphic_element(101, 122.0f, 32.0f), nullptr);
    // Edited, autosaved, then saved: its file is newer than its autosave.
    keep->Remove(keep->children.back());
    log(gl_man);
    ASSERT_TRUE(keep->synchronize_data(saved.c_str()));
    age(keep->autosave_path());
    const std::string stale = keep->autosave_path();
    const std::string text = log(gl_man);
    ASSERT_TRUE(fs::exists(fresh->autosave_path())) << "autosaved before the session was written";
    ASSERT_EQ(fresh->children.size(), 2u) << slurp(fresh->autosave_path());
    EXPECT_NE(text.find(std::to_string(fresh->id) + "\nContourCount 1\n"), std::string::npos)
        << text;

    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 3) << messages;
    auto* fresh2 = layer_at<mGraphicSynopticChart>(back, 0);
    auto* edit2 = layer_at<mGraphicSynopticChart>(back, 1);
    auto* keep2 = layer_at<mGraphicSynopticChart>(back, 2);
    ASSERT_TRUE(fresh2 && edit2 && keep2);
    EXPECT_TRUE(back.graphics_layers[0].editable);
    EXPECT_EQ(fresh2->children.size(), 2u);
    EXPECT_TRUE(fresh2->layer_name.empty()) << "still never saved";
    EXPECT_TRUE(fresh2->is_unsaved());
    EXPECT_EQ(fresh2->autosave_path(), fresh->autosave_path()) << "takes the old autosave over";
    EXPECT_EQ(edit2->layer_name, edited);
    EXPECT_EQ(edit2->children.size(), opened + 1);
    EXPECT_TRUE(edit2->is_unsaved());
    EXPECT_EQ(keep2->layer_name, saved);
    EXPECT_EQ(keep2->children.size(), keep->children.size());
    EXPECT_FALSE(keep2->is_unsaved());
    EXPECT_FALSE(fs::exists(stale)) << "an autosave older than its chart is dropped";
}

// A chart's restyling (wind and symbol sizes, large annotations, their colours) comes back with
// it, and the layer after it is read as before.
TEST_F(SessionFile, ChartsKeepTheirStyle) {
    const std::string chart = copy(kChart, "styled.000");
    ASSERT_TRUE(open(chart));
    ASSERT_TRUE(open(kGrid));
    auto* styled = layer_at<mGraphicSynopticChart>(gl_man, 0);
    ASSERT_NE(styled, nullptr);
    tagSynopticChartParam style;
    style.wind_scale = 1.5f;
    style.symbol_scale = 2.25f;
    style.large_annotations = 1;
    style.wind_color = 0xff112233u;
    style.annotation_color = 0xff445566u;
    styled->set_chart_param(style);
    const std::string text = log(gl_man);
    EXPECT_NE(text.find("ChartStyle 1.5 2.25 1 4279312947 4282668390\n"), std::string::npos)
        << text;

    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 2) << messages;
    auto* again = layer_at<mGraphicSynopticChart>(back, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->chart_param.wind_scale, 1.5f);
    EXPECT_EQ(again->chart_param.symbol_scale, 2.25f);
    EXPECT_EQ(again->chart_param.large_annotations, 1);
    EXPECT_EQ(again->chart_param.wind_color, 0xff112233u);
    EXPECT_EQ(again->chart_param.annotation_color, 0xff445566u);
    for (mGraphicComponent* child : again->children) {
        if (auto* symbol = dynamic_cast<mGraphicWhetherSymbol*>(child)) {
            EXPECT_FLOAT_EQ(symbol->symbol_size, 2.25f * symbol->reference_size)
                << "the style is applied";
        }
    }
    EXPECT_EQ(back.get_layer_filename(1), kGrid);
}

// A session names an autosave file outside the autosave folder: it is neither read nor removed.
TEST_F(SessionFile, ForeignAutosavePathsAreLeftAlone) {
    const std::string chart = copy(kChart, "chart.000");
    const std::string foreign = copy(kChart, "m14_2026010100_1.tmp");
    age(chart);
    put(perf_man.path(), "GraphicsLayerCount 2\nNo.0 14 1 1\n" + chart + "\nContourCount 0\n" +
                             foreign + "\nNo.1 14 1 1\n57\nContourCount 0\n" + foreign + "\n");
    graphicsLayerManager back;
    ASSERT_EQ(restore(back), 2) << messages;
    auto* read = layer_at<mGraphicSynopticChart>(back, 0);
    auto* empty = layer_at<mGraphicSynopticChart>(back, 1);
    ASSERT_TRUE(read && empty);
    EXPECT_FALSE(read->is_unsaved()) << "read from its own file";
    EXPECT_TRUE(empty->children.empty());
    EXPECT_TRUE(empty->layer_name.empty());
    back.remove_all_layers();
    EXPECT_TRUE(fs::exists(foreign));
}

// Another process holds the session file: this one neither writes nor removes it, until that
// process is killed.
TEST_F(SessionFile, OneProcessOwnsTheSessionFile) {
    graphicsLayerManager empty;
    log(empty);
    perf_man.release();
    put(perf_man.path(), "GraphicsLayerCount 0\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(QString::fromLocal8Bit(perf_man.path()) + ".lock");
        const char answer = lock.tryLock(0) ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    EXPECT_FALSE(perf_man.claim());
    perf_man.set_layers(&gl_man);
    ASSERT_TRUE(open(kGrid));
    EXPECT_FALSE(perf_man.LogSession());
    perf_man.release();
    EXPECT_EQ(slurp(perf_man.path()), "GraphicsLayerCount 0\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(perf_man.claim()) << "the lock of a killed process is stale";
    EXPECT_TRUE(perf_man.LogSession());
    EXPECT_NE(slurp(perf_man.path()), "GraphicsLayerCount 0\n");
    close(ready[0]);
    close(ready[1]);
}

// A lock file naming no process (a kill between its creation and its writing) kept every later
// start out of the session as if another talvix ran; some seconds old, it is stale.
TEST_F(SessionFile, LockFileNamingNoProcessIsStale) {
    perf_man.release();
    const std::string lock = std::string(perf_man.path()) + ".lock";
    put(lock, "");
    age(lock);
    EXPECT_TRUE(perf_man.claim()) << perf_man.claim_failure();
    perf_man.release();
    put(lock, "");
    EXPECT_FALSE(perf_man.claim())
        << "a lock file just made may be another instance's, being written";
    EXPECT_EQ(perf_man.claim_failure(),
              "another talvix keeps the session file " + std::string(perf_man.path()));
    fs::remove(lock);
    ASSERT_TRUE(perf_man.claim());
}

// Without HOME the session file lies in the working directory; when it cannot be locked there
// the message says why, not that another talvix runs.
TEST_F(SessionFile, UnlockableSessionFileSaysWhy) {
    perf_man.release();
    const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    const fs::path saved_dir = fs::current_path();
    const std::string gone = dir + "gone";
    fs::create_directories(gone);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    fs::remove(gone);  // the working directory no longer exists: nothing can be made in it
    unsetenv("HOME");
    EXPECT_FALSE(perf_man.claim());
    const std::string why = perf_man.claim_failure();
    setenv("HOME", saved_home.c_str(), 1);
    fs::current_path(saved_dir);
    EXPECT_EQ(why,
              "the session file tvperf.log cannot be locked (HOME is not set: it would lie in the "
              "working directory)");
    ASSERT_TRUE(perf_man.claim());
}

// A HOME naming a folder that is gone: the message says the folder is missing.
TEST_F(SessionFile, SessionFileInAMissingHomeSaysTheFolderIsMissing) {
    perf_man.release();
    const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    const std::string gone = dir + "no_such_home";
    setenv("HOME", gone.c_str(), 1);
    perf_man.reset_path();
    EXPECT_FALSE(perf_man.claim());
    const std::string why = perf_man.claim_failure();
    setenv("HOME", saved_home.c_str(), 1);
    perf_man.reset_path();
    EXPECT_EQ(why, "the session file " + gone + "/tvperf.log cannot be locked (its folder " + gone +
                       " does not exist)");
    ASSERT_TRUE(perf_man.claim());
}

}  // namespace
