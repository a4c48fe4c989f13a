// Openers of satellite, radar and type-13 image files, and the guard of the HDF reader.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/fileDispatch.h"
#include "app/hdfGuard.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "awx_file_support.h"

namespace {

const std::string kNcarg = "/usr/share/ncarg/data/hdf/";
const std::string kMod04 = kNcarg + "MOD04_L2.A2001066.0000.004.2003078090622.he2";

std::string write_text(const std::string& name, const std::string& text) {
    std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the room left under the child's address-space limit (free heap, the reserve of the
// malloc arenas other threads made), so that the reader has none; small blocks size by size,
// since freed ones are kept by their exact size. Nothing without a limit.
void take_the_room_under_the_memory_limit() {
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    for (size_t size = size_t(1) << 30; size > 0; size = size > 2048 ? size / 2 : size - 16)
        while (void* volatile taken = std::malloc(size)) static_cast<void>(taken);
}

class ImageOpeners : public testing::Test {
  protected:
    // Type-13 pictures are framed in the map's plane: a chart projection as the canvas has.
    void SetUp() override {
        saved_projection = proj_param;
        hMP = GetMP(5, 400, 300, 110, 0, 0.1f);
    }
    void TearDown() override {
        gl_man.remove_all_layers();
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = hMP3d = -1;
        proj_param = saved_projection;
    }
    micapsproj_param saved_projection;
    // Opens a file as File > Open does; the layers appended.
    bool open(const std::string& path) {
        testing::internal::CaptureStderr();
        bool ok = process_micaps_file(path.c_str(), true);
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    std::string messages;
};

}  // namespace

TEST_F(ImageOpeners, AwxFileOpensAndATruncatedOneIsRefused) {
    BinaryWriter awx = awx_test_image();
    std::string path = awx.save();
    std::string named = path + ".awx";
    std::rename(path.c_str(), named.c_str());
    ASSERT_TRUE(open(named)) << messages;
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 101);

    std::string cut = awx.save(awx.size() - 3);
    std::string cut_named = cut + ".awx";
    std::rename(cut.c_str(), cut_named.c_str());
    EXPECT_FALSE(open(cut_named));
    EXPECT_NE(messages.find("not a readable AWX file"), std::string::npos) << messages;
    EXPECT_EQ(gl_man.layer_count(), 1);
    std::remove(named.c_str());
    std::remove(cut_named.c_str());
}

TEST_F(ImageOpeners, TypeThirteenFileOpens) {
    std::string path = write_text("image13.000",
                                  "diamond 13 cloud 15 3 12 8 3 2 100 40 1 0.5 1 abc  110 30\n"
                                  "\x01\x02\x03\x04\x05\x06");
    ASSERT_TRUE(open(path)) << messages;
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 13);
    EXPECT_EQ(gl_man.graphics_layers[0].layer->name(), "cloud");
}

// The image's projection code (after its first corner): 5 never switches the map, a known
// other code does, an unknown one is refused and the map keeps its projection.
TEST_F(ImageOpeners, TypeThirteenProjectionSwitch) {
    auto image = [&](int code) {
        return write_text("projected" + std::to_string(code) + ".000",
                          "diamond 13 cloud 15 3 12 8 3 2 100 40 " + std::to_string(code) +
                              " 0.5 1 abc  110 30\n\x01\x02\x03\x04\x05\x06");
    };
    proj_param.ProjectionType = 2;  // Mercator
    testing::internal::CaptureStdout();
    ASSERT_TRUE(open(image(5))) << messages;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(proj_param.ProjectionType, 2);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(open(image(1))) << messages;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Change projection type to 1\n");
    EXPECT_EQ(proj_param.ProjectionType, 1);
    int type = 0, x0, y0;
    float lon, lat, scale;
    ASSERT_TRUE(GetMPParameters(hMP, type, x0, y0, lon, lat, scale));
    EXPECT_EQ(type, 1);  // the handles were renewed in the new projection
    EXPECT_EQ(gl_man.layer_count(), 2);

    EXPECT_FALSE(open(image(42)));
    EXPECT_NE(messages.find("unknown projection code 42"), std::string::npos) << messages;
    EXPECT_EQ(proj_param.ProjectionType, 1);
    EXPECT_EQ(gl_man.layer_count(), 2);
}

TEST_F(ImageOpeners, HdfFilesOpenByTheirSignature) {
    ASSERT_EQ(hdf_file_kind(kMod04.c_str()), HDF_KIND_4);
    ASSERT_TRUE(open(kMod04)) << messages;  // no ".hdf" in the name: found by its signature
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 104);
}

TEST_F(ImageOpeners, DamagedHdfFilesAreRefused) {
    const std::string avhrr = read_all(kNcarg + "avhrr.hdf");
    ASSERT_GT(avhrr.size(), 1000u);
    const std::string hdf5_signature("\x89HDF\r\n\x1a\n", 8);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.hdf", avhrr.substr(0, avhrr.size() / 3)},
        {"garbage5.hdf", hdf5_signature + std::string(4000, '\x5a')},
        {"text.hdf", "not an HDF file at all\n"},
    };
    for (const Case& c : cases) {
        std::string path = write_text(c.name, c.bytes);
        EXPECT_FALSE(open(path)) << c.name;
        EXPECT_NE(messages.find(path + ":"), std::string::npos) << c.name << ": " << messages;
        EXPECT_EQ(gl_man.layer_count(), 0) << c.name;
    }
}

TEST_F(ImageOpeners, HdfReaderIsHeldToItsMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs its own address space";
#endif
    char reason[256] = "";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(hdf_file_reads_safely(kMod04.c_str(), HDF_KIND_4, reason, sizeof reason));
    // No room at all beyond what the program holds: the reader cannot finish.
    hdf_probe_child_hook() = take_the_room_under_the_memory_limit;
    EXPECT_FALSE(hdf_file_reads_safely(kMod04.c_str(), HDF_KIND_4, reason, sizeof reason, 30, 0));
    hdf_probe_child_hook() = nullptr;
    testing::internal::GetCapturedStderr();
    EXPECT_STRNE(reason, "");
}
