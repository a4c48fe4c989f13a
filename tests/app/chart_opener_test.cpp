// The type-14 opener: a real chart becomes a chart layer, a truncated copy none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/chart/mGraphicSynopticChart.h"

namespace {

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/" + name;
}

class ChartOpener : public testing::Test {
  protected:
    // The layer list in gl_man is global and outlives each test, so it is emptied here and in
    // TearDown; the layer counts below rely on starting from zero. A failed assertion here makes
    // gtest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(init_global_settings());
        gl_man.remove_all_layers();
    }
    void TearDown() override { gl_man.remove_all_layers(); }
};

TEST_F(ChartOpener, RealChartOpensAsAChartLayer) {
    const std::string path = fixture("14110508.000");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = process_micaps_file(path.c_str(), true);
    // Both captures end before the first assertion, because ASSERT_TRUE returns on failure and a
    // capture left running would swallow its report and abort the next CaptureStdout.
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
    // Fatal, since the checks after it read layer 0.
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 14);
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.get_current_graphics());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->filename(), path);
    EXPECT_EQ(chart->layout, &gMainWindowLayoutMan);
    EXPECT_EQ(chart->children.size(), 61u);
}

TEST_F(ChartOpener, TruncatedChartGivesAMessageAndNoLayer) {
    std::ifstream in(fixture("rr041508.024"), std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    const std::string cut = std::string(std::getenv("HOME")) + "/rr041508.024";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before process_micaps_file opens it. The division rounds down: 1000 bytes would leave
    // 333.
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() / 3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = process_micaps_file(cut.c_str(), true);
    std::string messages = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(gl_man.layer_count(), 0);
}

}  // namespace
