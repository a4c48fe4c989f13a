// The facade without a toolkit, selection of toolkits and forwarding.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mgral/mgral.h"
#include "mgral/opengl3/glShaderManager.h"
#include "support/mgral_recording.h"

namespace {

// The name serves twice: it labels a failure and is spliced into the expected message, so it has
// to be spelled exactly as the facade function spells itself. Calls that return nothing have no
// neutral value to compare; their lambdas simply return true, and for them the message alone is
// the check.
struct NoToolkitCase {
    const char* name;
    std::function<bool()> callAndCheck;  // true when the neutral value came back
};

}  // namespace

TEST(MgralFacade, EveryCallWithoutToolkitPrintsAndReturnsNeutral) {
    // A toolkit left installed by an earlier test would take the calls and print nothing, so it is
    // dropped first.
    mgral::uninit();
    // The lambdas capture these by reference, so they have to outlive the table. getFramePixels
    // reports failure with 1, not 0, and its case also requires that pixels is still null.
    float f[16] = {0};
    int i4[4] = {0};
    tag_mpoint pts[4] = {};
    unsigned int ids[1] = {1};
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    const NoToolkitCase cases[] = {
        {"setDimension",
         [&] {
             mgral::setDimension(1);
             return true;
         }},
        {"setupToolkit", [&] { return mgral::setupToolkit() == 0; }},
        {"setupProjectionViewport",
         [&] {
             mgral::setupProjectionViewport(10, 10);
             return true;
         }},
        {"setupModelView3",
         [&] {
             mgral::setupModelView3(f, f, f);
             return true;
         }},
        {"getFramePixels", [&] { return mgral::getFramePixels(&w, &h, &pixels) == 1 && !pixels; }},
        {"cameraObjectTangentPoints",
         [&] { return mgral::cameraObjectTangentPoints(1, pts) == 0; }},
        {"rayIntersectObject", [&] { return mgral::rayIntersectObject(f, 1, f, f) == 0; }},
        {"moveCameraInFrontOfObject",
         [&] { return mgral::moveCameraInFrontOfObject(1, f, f, f) == 0.0f; }},
        {"getPointSize", [&] { return mgral::getPointSize() == 1.0f; }},
        {"getLineWidth", [&] { return mgral::getLineWidth() == 1.0f; }},
        {"getLighting", [&] { return !mgral::getLighting(); }},
        {"generateTexture", [&] { return mgral::generateTexture(nullptr, &w, &h) == 0; }},
        {"deleteTextures",
         [&] {
             mgral::deleteTextures(1, ids);
             return true;
         }},
        {"drawTexture",
         [&] {
             mgral::drawTexture(1, 0.f, 0.f, 1.f, 1.f);
             return true;
         }},
        {"getMaxTextureSize", [&] { return mgral::getMaxTextureSize() == 0; }},
        {"getDC", [&] { return mgral::getDC() == nullptr; }},
        {"getRenderingContext", [&] { return mgral::getRenderingContext() == nullptr; }},
        {"drawString",
         [&] {
             mgral::drawString(L"x", 0, 0, 0, 0, 0, 1, 1);
             return true;
         }},
        {"drawWind",
         [&] {
             mgral::drawWind(3, 90.f, 0.f, 0.f, 1.f, 1.f);
             return true;
         }},
        {"drawGeometricObject",
         [&] {
             mgral::drawGeometricObject(3, pts, 2);
             return true;
         }},
        {"getFont", [&] { return mgral::getFont() == 0; }},
        {"newBatchList", [&] { return mgral::newBatchList() == 0; }},
        {"executeBatchList",
         [&] {
             mgral::executeBatchList(1);
             return true;
         }},
        {"createTerrainTile", [&] { return mgral::createTerrainTile({}, 2, 2) == 0; }},
        {"getViewport",
         [&] {
             mgral::getViewport(i4);
             return i4[2] == 0;
         }},
        {"particleSystemRemove",
         [&] {
             mgral::particleSystemRemove(PARTICLE_SYSTEM_WIND_STREAMLINE, 7);
             return true;
         }},
    };
    for (const NoToolkitCase& c : cases) {
        // Captured anew for each case: gtest allows one stderr capture at a time, and comparing
        // the whole text then shows that this call printed its line exactly once and nothing else.
        testing::internal::CaptureStderr();
        bool neutral = c.callAndCheck();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(neutral) << c.name;
        EXPECT_EQ(err, std::string("mgral::") + c.name + "(): no toolkit selected\n");
    }
}

TEST(MgralFacade, KindsZeroAndTwoSelectNothing) {
    for (int kind : {0, 2}) {
        // A live toolkit is installed in each round, so that the null instance below proves a
        // replacement and not merely an empty start.
        mgral_recording::install();
        EXPECT_EQ(mgral::toolkit(kind, nullptr), nullptr);
        EXPECT_EQ(mgral::_instance, nullptr);  // the old toolkit is gone
        // The kind is remembered although nothing was created for it. Whether a toolkit exists can
        // be told from _instance, not from this number.
        EXPECT_EQ(mgral::_render_toolkit, kind);
    }
}

TEST(MgralFacade, BackendWithoutContextFailsCleanly) {
    // No OpenGL context is current in this executable: the backend cannot start.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mgral::toolkit(1, nullptr), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    // Searched for rather than compared whole, since the text inside the parentheses is GLEW's
    // reason and depends on the platform.
    EXPECT_NE(err.find("glewInit failed ("), std::string::npos) << err;
    EXPECT_EQ(mgral::_render_toolkit, 1);
    testing::internal::CaptureStderr();
    // After the failed start the facade behaves as if none had been chosen, although
    // _render_toolkit still says 1.
    EXPECT_EQ(mgral::setupToolkit(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mgral::setupToolkit(): no toolkit selected\n");
    mgral::uninit();
    mgral::uninit();  // twice is harmless
    EXPECT_EQ(mgral::_instance, nullptr);
}

TEST(MgralFacade, ForwardsToTheSelectedToolkitAndKeepsDimensionRule) {
    mgral_recording* rec = mgral_recording::install();
    EXPECT_EQ(rec->getDimension(), 2);
    // The dimension is 2 at the start. A value of 3 clamped into 0..2 would also give 2, but -1
    // would become 0, so the second round tells a refusal from clamping.
    for (int bad : {3, -1}) {
        mgral::setDimension(bad);
        EXPECT_EQ(rec->getDimension(), 2);
    }
    mgral::setDimension(0);
    EXPECT_EQ(rec->getDimension(), 0);
    // Calls between newBatchList and endBatchList are recorded into the list. Two are expected in
    // it, the colour and the line; endBatchList itself does not count.
    unsigned int list = mgral::newBatchList();
    tag_mpoint line[2] = {{0, 0, 0}, {5, 5, 0}};
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(3, line, 2);
    mgral::endBatchList();
    mgral::executeBatchList(list);
    EXPECT_EQ(list, 1u);
    ASSERT_EQ(rec->recordedInto(list).size(), 2u);
    const mgral_recorded_call* draw = rec->last("drawGeometricObject");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->list, list);
    EXPECT_EQ(draw->points.size(), 2u);
    EXPECT_EQ(draw->points[1].x, 5.0f);
    EXPECT_EQ(rec->last("executeBatchList")->args[0], 1.0);
    // Executed after the list was closed, so the call carries list 0, which stands for no open
    // list. List ids therefore start at 1.
    EXPECT_EQ(rec->last("executeBatchList")->list, 0u);
    // Freed ids come back lowest first, as with the real builder.
    EXPECT_EQ(mgral::newBatchList(), 2u);
    mgral::endBatchList();
    // Lists 1 and 2 are taken here. Deleting 1 leaves a hole below 2, and the next new list must
    // fill it with id 1 instead of going on to 3.
    mgral::deleteBatchLists(1, 1);
    EXPECT_FALSE(rec->isLiveList(1));
    EXPECT_EQ(mgral::newBatchList(), 1u);
    mgral::endBatchList();
    mgral::uninit();
}

// From 3.3 on the number is major x 100 + minor x 10, as 4.5 gives 450; 3.0 to 3.2 have their own
// numbers 130, 140 and 150. The word core appears from 3.2 on, and 2.1 gets an empty string, so
// that no directive is put before the shader text.
TEST(MgralShaderVersion, VersionLineForEachContext) {
    struct {
        int major, minor;
        const char* line;
    } table[] = {{2, 1, ""},
                 {3, 0, "#version 130\n"},
                 {3, 1, "#version 140\n"},
                 {3, 2, "#version 150 core\n"},
                 {3, 3, "#version 330 core\n"},
                 {4, 1, "#version 410 core\n"},
                 {4, 5, "#version 450 core\n"}};
    for (const auto& t : table) {
        // VersionDirective is given no buffer size, so the caller must provide enough room. The
        // longest line in the table has 18 characters and its terminating null.
        char buf[32];
        glShaderManager::VersionDirective(t.major, t.minor, buf);
        EXPECT_STREQ(buf, t.line) << t.major << "." << t.minor;
    }
}
