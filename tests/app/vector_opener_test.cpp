// Shapefiles and KML documents through the dispatcher: overlays in the layer list,
// unreadable files a message and no layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mGraphicLayerGoogleKml.h"

namespace {

// Kept without an extension because the .shp and the .shx are both read from it.
const char* const kStates = "/usr/share/ncarg/data/shp/states";
const char* const kSamples = "/usr/share/doc/python3-fastkml/examples/KML_Samples.kml.gz";

// A file that cannot be opened gives an empty string, which BadFilesGiveAMessageAndNoLayer uses to
// tell that the sample is missing.
std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class VectorOpener : public testing::Test {
  protected:
    // gl_man is global, so layers of an earlier test would spoil the counts; it is emptied before
    // and after each test.
    void SetUp() override {
        ASSERT_TRUE(init_global_settings());
        gl_man.remove_all_layers();
        // mkdtemp writes the final name over the X's, so the template must be a writable array and
        // not a literal.
        char tmpl[] = "/tmp/talvix_vopen_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { gl_man.remove_all_layers(); }
    // Opens through the dispatcher with both output streams captured. The error text goes to err
    // when asked for, and standard output is dropped. Both captures must be ended before
    // returning, or the next call could not start its own.
    bool open(const std::string& path, std::string* err = nullptr) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool ok = process_micaps_file(path.c_str(), true);
        std::string e = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        if (err) *err = e;
        return ok;
    }
    std::string dir;
};

TEST_F(VectorOpener, StatesAndKmlSamplesOpenAsOverlays) {
    // Both samples come from optional packages, so their absence skips the test instead of failing
    // it.
    if (access((std::string(kStates) + ".shp").c_str(), R_OK) != 0 || access(kSamples, R_OK) != 0)
        GTEST_SKIP() << "libncarg-data or python3-fastkml is not installed";
    ASSERT_TRUE(open(std::string(kStates) + ".shp"));
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 112);
    auto* shape = dynamic_cast<mGraphicLayerEsriShape*>(gl_man.get_current_graphics());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->name(), "states.shp");
    EXPECT_EQ(shape->map_lines().raw_lines.size(), 95u);
    EXPECT_EQ(shape->layout, &gMainWindowLayoutMan);

    const std::string kml = dir + "/KML_Samples.kml";
    // The sample is installed compressed; it is unpacked first so that the dispatcher gets a plain
    // .kml path.
    ASSERT_EQ(std::system(("gzip -dc " + std::string(kSamples) + " > " + kml).c_str()), 0);
    ASSERT_TRUE(open(kml));
    // The document is added beside the shapefile: the count goes from 1 to 2 and the new layer has
    // index 1.
    ASSERT_EQ(gl_man.layer_count(), 2);
    EXPECT_EQ(gl_man.get_layer_type(1), 113);
    auto* doc = dynamic_cast<mGraphicLayerGoogleKml*>(gl_man.get_current_graphics());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->name(), "Untitled");
    EXPECT_EQ(doc->map_lines().raw_lines.size(), 20u);
}

TEST_F(VectorOpener, BadFilesGiveAMessageAndNoLayer) {
    const std::string shp = bytes(std::string(kStates) + ".shp");
    const std::string shx = bytes(std::string(kStates) + ".shx");
    if (shp.empty()) GTEST_SKIP() << "libncarg-data is not installed";
    // Half the shapes with the whole index: the file still opens, but the index points past the
    // end of the data, so the failure comes when a shape is read.
    put(dir + "/cut.shp", shp.substr(0, shp.size() / 2));
    put(dir + "/cut.shx", shx);
    // The shapes are intact here, so the refusal can only come from the projected system named in
    // the .prj.
    put(dir + "/utm.shp", shp);
    put(dir + "/utm.shx", shx);
    put(dir + "/utm.prj", "PROJCS[\"NAD_1983_UTM_Zone_14N\",GEOGCS[\"GCS_North_American_1983\"]]");
    // The text ends inside the coordinates with no element closed, so it is not well-formed XML.
    put(dir + "/broken.kml", "<kml><Document><Placemark><Point><coordinates>1,2");
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {{dir + "/missing.shp", "SHPOpen fails to open"},
                 {dir + "/cut.shp", "SHPReadObject failed"},
                 {dir + "/utm.shp", "projected coordinates"},
                 {dir + "/broken.kml", "parse failed"}};
    // Each failure must leave the manager empty, so the cases can share it without clearing.
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(open(c.file, &err)) << c.file;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.file << ": " << err;
        EXPECT_EQ(gl_man.layer_count(), 0) << c.file;
    }
}

}  // namespace
