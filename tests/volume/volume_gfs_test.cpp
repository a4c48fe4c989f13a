// The GFS temperature as volume and isosurface sub-layers of a model layer:
// voxel values against ecCodes' grib_get_data, histogram and flat composite
// against an independent numpy computation, session blocks through the model
// layer's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/UniversalModel.h"
#include "data/grib2/read_grib2.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "mgral/RegularGrid.h"
#include "volume/mGraphicLayerIsosurface.h"
#include "volume/volumeFlatComposite.h"
#include "volume/volumeLayerMakers.h"

namespace {

const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

// Collects the command's standard output in chunks until the pipe closes. A pipe that cannot be
// opened gives an empty string and the exit status is dropped, so a caller notices a failed
// command by its missing output.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Runs the script with an input and an output path and returns the text of the output file. The
// script's own messages are discarded. If no output file can be opened the result is empty, and
// the values read from it keep the sentinels the tests gave them.
std::string reference(const char* what, const std::string& in) {
    const std::string out = in + ".out";
    run(std::string("/usr/bin/python3 ") + TALVIX_SOURCE_DIR +
        "/tests/volume/volume_reference.py " + what + " " + in + " " + out + " 2>&1");
    std::ifstream f(out);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Loads the file afresh for each test, finds the index of the isobaric temperature and switches to
// the globe view. The tests add their sub-layers to the model layer held here.
class GfsVolumeLayers : public testing::Test {
  protected:
    void SetUp() override {
        if (FILE* f = std::fopen(kGfs, "rb")) {
            std::fclose(f);
        } else {
            // A skip leaves SetUp at once and the test body is not run, but TearDown still is.
            GTEST_SKIP() << "python-grib-doc is not installed";
        }
        register_volume_layer_makers();
        UniversalModel model;
        ASSERT_EQ(read_grib2(kGfs, model, true), 0);
        model.AddDerivedGridField();
        model.FindCommonIndexBitCounts();
        layer.reset(new mGraphicLayerUniversalModel(kGfs, model));
        // If no element matches, t keeps its -1 and the assertion below stops the test before an
        // invalid index reaches CreateVolumeLayer.
        for (const auto& e : layer->model.elements)
            if (std::string(e.name) == "TMP" && e.level_type == 100)
                t = layer->model.MakeCommonIndex(e.id, 100, 0, 0);
        ASSERT_GE(t, 0);
        // The view is a static shared by the whole program, so it is saved before the change. It
        // is set before sub-layers exist because their large-region rule depends on it.
        saved = mGraphicComponent::dimension;
        mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    }
    void TearDown() override { mGraphicComponent::dimension = saved; }
    template <class T>
    T* sub(int position) {
        // Gives null when the sub-layer at this position is of another type. The position itself
        // is not checked.
        return dynamic_cast<T*>(layer->layers->graphics_layers[position].layer);
    }
    // A volume sub-layer of the temperature cut to East Asia (not a large region).
    mGraphicLayerVolume* east_asia(int kind) {
        // An EXPECT, since gtest's fatal assertions return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(layer->CreateVolumeLayer(t, kind));
        auto* v = sub<mGraphicLayerVolume>(layer->layers->layer_count() - 1);
        tagGraphicVolumeParam p = v->param;
        // Latitudes run from north to south here. The region spans 70 by 40 degrees, which stays
        // below the large-region limits of the globe, so the grid is built from these bounds and
        // not from the view.
        p.lonStart = 70, p.lonEnd = 140, p.latStart = 55, p.latEnd = 15;
        v->setVolumeParam(p);
        return v;
    }
    std::unique_ptr<mGraphicLayerUniversalModel> layer;
    int t = -1;
    // The initial value matters: TearDown copies it back even when SetUp stopped before saving the
    // real one.
    GRAPHICS_DIMENSION saved = GRAPHICS_3D_SPHERE;
};

TEST_F(GfsVolumeLayers, VoxelsAreTheValuesGribGetDataDecodes) {
    mGraphicLayerVolume* v = east_asia(120);
    EXPECT_FALSE(v->largeRegion);
    v->createVolumeGrid();
    const RegularGrid* g = v->grid();
    ASSERT_NE(g, nullptr);
    int d[3];
    g->GetDimensions(d);
    // With a 2.5 degree step and both bounds included, (140 - 70) / 2.5 + 1 = 29 columns and (55 -
    // 15) / 2.5 + 1 = 17 rows.
    EXPECT_EQ(d[0], 29);
    EXPECT_EQ(d[1], 17);
    // Planes on even heights from the bottom level (the largest pressure) to the top one.
    ASSERT_GE(d[2], int(v->modelData.grids.size()));
    int top = 0;
    for (const micaps_data4& g : v->modelData.grids) {
        if (top == 0 || g.level < top) top = g.level;
    }
    // Just the two end planes lie exactly on a level of the file. Planes between them sit on even
    // heights and hold interpolated values, which grib_get_data does not list.
    for (int level : {1000, top}) {
        const int k = level == 1000 ? 0 : d[2] - 1;
        std::istringstream lines(
            run("grib_get_data -w shortName=t,typeOfLevel=isobaricInhPa,level=" +
                std::to_string(level) + " " + kGfs));
        std::string header;
        // The first line of the output is a heading and would stop the numeric reads.
        std::getline(lines, header);
        double lat, lon, value;
        int compared = 0;
        while (lines >> lat >> lon >> value) {
            if (lon < 70 || lon > 140 || lat < 15 || lat > 55) continue;
            // Rows from the south: the grid turns rows that run north to south over.
            const int i = int(std::lround((lon - 70) / 2.5)),
                      j = int(std::lround((lat - 15) / 2.5));
            // The file holds kelvin and the layer Celsius. A point at 72.5 E, 55 N is compared
            // with voxel i = 1, j = 16.
            EXPECT_NEAR(g->GetGridData(i, j, k), value - 273.15, 1e-3)
                << level << " " << lat << " " << lon;
            ++compared;
        }
        // Without this count the loop would pass with nothing compared, for example when the
        // command printed nothing.
        EXPECT_EQ(compared, 29 * 17) << level;
    }
}

TEST_F(GfsVolumeLayers, HistogramAndFlatCompositeAgreeWithNumpy) {
    mGraphicLayerVolume* v = east_asia(120);
    v->createVolumeGrid();
    ASSERT_NE(v->grid(), nullptr);
    const std::string dir = testing::TempDir();
    {
        // The inner block closes the file, and so flushes it, before the script reads it.
        std::ofstream f(dir + "gfs_voxels.txt");
        f.precision(9);  // the voxels as they are: interpolated planes sit anywhere in a bin
        for (RegularGrid::const_iterator it(v->grid()), end; it != end; ++it) f << *it << '\n';
    }
    std::istringstream expected(reference("histogram", dir + "gfs_voxels.txt"));
    float h[256];
    v->getDataHistogram(h, false);
    for (int b = 0; b < 256; ++b) {
        // A count cannot be -1, so output that ends early fails here.
        double count = -1;
        expected >> count;
        EXPECT_EQ(h[b], count) << b;
    }
    int peak = -1;
    // The script's peak index follows its 256 counts, so it has to be read after them.
    expected >> peak;
    EXPECT_EQ(v->histogramPeakIndex(), peak);
    v->getDataHistogram(h, true);
    EXPECT_EQ(h[peak], 1.0f);

    // The composite of the same region through its colour table.
    const micaps_data4& g0 = v->modelData.grids.front();
    {
        std::ofstream f(dir + "gfs_field.txt");
        // 17 digits carry a double through text unchanged, and 9 digits do the same for the floats
        // of the colour table. The order of the fields is a contract with the script: sizes,
        // origin and steps, region, colours, then each level with its values.
        f.precision(17);
        f << v->modelData.grids.size() << ' ' << g0.nx << ' ' << g0.ny << ' ' << g0.lon_start << ' '
          << g0.lon_step << ' ' << g0.lat_start << ' ' << g0.lat_step << " 70 140 55 15\n";
        f.precision(9);
        for (float c : v->colorTable) f << c << ' ';
        f.precision(17);
        for (const micaps_data4& g : v->modelData.grids) {
            f << '\n' << g.level;
            for (int i = 0; i < g.nx * g.ny; ++i) f << ' ' << g.gridPtr()[i];
        }
        f << '\n';
    }
    std::istringstream ref(reference("composite", dir + "gfs_field.txt"));
    int width = 0, height = 0;
    float west, east, south, north;
    ref >> width >> height >> west >> east >> south >> north;
    FlatComposite c;
    ASSERT_TRUE(composite_levels(v->modelData, 70, 140, 55, 15, v->colorTable, &c));
    // The sizes must agree first, because the loop below pairs bytes purely by their position.
    ASSERT_EQ(c.width, width);
    ASSERT_EQ(c.height, height);
    EXPECT_FLOAT_EQ(c.west, west);
    EXPECT_FLOAT_EQ(c.east, east);
    EXPECT_FLOAT_EQ(c.south, south);
    EXPECT_FLOAT_EQ(c.north, north);
    // Rounding may shift a byte by one, so such bytes are counted in differ and tolerated up to
    // one in a thousand. A larger gap also counts in far, which must stay zero.
    size_t differ = 0, far = 0;
    for (size_t i = 0; i < c.rgba.size(); ++i) {
        int b = -1;
        ref >> b;
        differ += b != c.rgba[i];
        far += std::abs(b - int(c.rgba[i])) > 1;
    }
    EXPECT_EQ(far, 0u);
    EXPECT_LE(differ, c.rgba.size() / 1000) << "bytes off by one from float rounding";
}

TEST_F(GfsVolumeLayers, ModelReaderRecreatesBothSubLayersFromTheirBlocks) {
    mGraphicLayerVolume* v = east_asia(120);
    tagGraphicVolumeParam p = v->param;
    p.rendererType = 2;
    p.verticalStretch = 25;
    p.transferFunction.opacityScale = 0.5f;
    v->setVolumeParam(p);
    auto* iso = dynamic_cast<mGraphicLayerIsosurface*>(east_asia(121));
    ASSERT_NE(iso, nullptr);
    iso->isoParam = {-20.0f, 0.2f, 0.4f, 0.6f, 0.8f};
    std::ostringstream out;
    out << *layer;

    // Starts from the same model but without the sub-layers, so the two found after reading come
    // from the session text.
    mGraphicLayerUniversalModel restored(kGfs, layer->model);
    std::istringstream in(out.str());
    ASSERT_TRUE(static_cast<bool>(in >> restored)) << out.str();
    ASSERT_EQ(restored.layers->layer_count(), 2);
    EXPECT_EQ(restored.layers->graphics_layers[0].layer_type, 120);
    EXPECT_EQ(restored.layers->graphics_layers[1].layer_type, 121);
    auto* v2 = dynamic_cast<mGraphicLayerVolume*>(restored.layers->graphics_layers[0].layer);
    auto* iso2 = dynamic_cast<mGraphicLayerIsosurface*>(restored.layers->graphics_layers[1].layer);
    ASSERT_TRUE(v2 && iso2);
    EXPECT_EQ(v2->param.rendererType, 2);
    EXPECT_FLOAT_EQ(v2->param.verticalStretch, 25);
    EXPECT_DOUBLE_EQ(v2->param.lonStart, 70);
    EXPECT_FLOAT_EQ(v2->param.transferFunction.opacityScale, 0.5f);
    EXPECT_EQ(v2->volumeSource.levelType, 100);
    // An equal number of levels shows that the restored layer has its field again and not just its
    // settings.
    EXPECT_EQ(v2->modelData.grids.size(), v->modelData.grids.size());
    EXPECT_FLOAT_EQ(iso2->isoParam.isoValue, -20);
    EXPECT_FLOAT_EQ(iso2->isoParam.alpha, 0.8f);
    std::ostringstream again;
    again << restored;
    // Writing once more and comparing the text also covers settings that are not checked one by
    // one above.
    EXPECT_EQ(again.str(), out.str());
}

}  // namespace
