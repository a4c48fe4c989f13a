// The 850 hPa winds of a real MICAPS type-11 file drawn over the Lambert base
// map of China through the OpenGL 3 toolkit: barbs with isotachs, streamlines,
// the same in the box and on the globe, and particles with their colour bar.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"
#include "util/mColorTables.h"
#include "util/mViewTransform.h"

namespace {

const int W = 800, H = 600;

// Opens a GL canvas with a plane view and the base map for each test. Layers come from layer() and
// go into the test's own graphicsLayerManager; frame() then draws the map and that list into one
// image, whose pixels are counted by colour.
class StreamLayerPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H));
        ASSERT_NO_FATAL_FAILURE(use_map_view(GRAPHICS_2D_PLANE, 1, W, H, 110, 35, 0.12f));
        // These statics outlive a test, so clearing them gives automatic colours the same start
        // whatever ran before.
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        map = new mGraphicMap(nullptr, 156);
    }
    void TearDown() override {
        reset_component_view();
        // Deleted while the canvas is still open. The map is null if SetUp stopped early, which
        // delete accepts.
        delete map;
        close_layer_canvas(gl);
    }
    mGraphicLayerStream* layer() {
        micaps_data11 wind;
        std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041720.048";
        // EXPECT and not ASSERT: gtest's fatal assertions return without a value, which a function
        // returning a pointer does not allow.
        EXPECT_EQ(read_datatype11(path.c_str(), wind), 0);
        mGraphicLayerStream* l = new mGraphicLayerStream(path.c_str(), wind);
        // With index -1 the layer draws in param.color instead of an automatic colour, so the
        // tests can count pixels of a known one.
        l->param.color_index = -1;
        l->param.color = 0xffd000d0u;  // magenta: rivers are blue
        return l;
    }
    // The box or the globe turned so that 110 E, 32 N faces the camera.
    void use_3d_view(GRAPHICS_DIMENSION d, graphicsLayerManager& list) {
        // The components and the toolkit each hold the dimension, and further down the scale,
        // rotation and shift; both sides must be given the same values.
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        float q[4];
        float scale = 2.2f;
        if (d == GRAPHICS_3D_CUBE) {
            // Quaternion as x, y, z, w from the half angle: a tilt of -0.6 radians, about -34
            // degrees, around the x axis.
            q[0] = float(std::sin(-0.3));
            q[1] = q[2] = 0;
            q[3] = float(std::cos(-0.3));
            scale = 4.0f;
        } else {
            // Half angles again, 55 and -16 degrees. The four terms are the product of a
            // 110-degree turn around y and a -32-degree turn around x; the order of that product
            // gives q[2] its minus sign.
            double a = 110 * M_PI / 360, b = -32 * M_PI / 360;
            q[0] = float(std::cos(a) * std::sin(b));
            q[1] = float(std::sin(a) * std::cos(b));
            q[2] = float(-std::sin(a) * std::sin(b));
            q[3] = float(std::cos(a) * std::cos(b));
        }
        mGraphicComponent::scale = scale;
        std::copy(q, q + 4, mGraphicComponent::quaterion);
        float s[3] = {scale, scale, scale}, t[3] = {0, 0, 0};
        if (d == GRAPHICS_3D_CUBE) {
            float x = 0, y = 0, zero[3] = {0, 0, 0};
            // Finds where 110 E, 32 N lands when rotated and scaled without a shift, then takes
            // the negated position as the shift, which brings that point to the origin. The globe
            // keeps a zero shift.
            project_world2image(hMP3d, x, y, 1, 110, 32);
            convert_3dcoordinate_im2gl(x, -y, 0, &t[0], &t[1], &t[2], q, scale, zero);
            for (float& v : t) v = -v;
        }
        mGraphicComponent::offsetx = t[0];
        mGraphicComponent::offsety = t[1];
        mGraphicComponent::offsetz = t[2];
        mgral::setupModelView3(q, s, t);
        mgral::enableDepthTest(false);
        // Told last, so that the map and the layers react to the new view and not to the former
        // one.
        map->OnDimensionChanged();
        list.OnDimensionChanged();
    }
    QImage frame(graphicsLayerManager& list) { return draw_layer_frame(map, list, W, H); }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(StreamLayerPicture, BarbsAndIsotachsOf850hPaWindsOverChina) {
    graphicsLayerManager list;
    mGraphicLayerStream* l = layer();
    isoline_analysis_param ia;
    ia.level_step = 4;
    obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
    ASSERT_TRUE(l->ComputeIsoline(8, oa, ia));
    // The entry made by ComputeIsoline is copied, recoloured and put back by its kind.
    tagGraphicContourParam p = l->contours[0].param;
    p.color_index = -1;
    p.color = 0xffc00000u;
    l->set_contour_param(8, p);
    l->param.contour_selector = 0x10;
    list.add_graphic_layer(11, l);
    QImage img = frame(list);
    gltest_save_png(img, "stream_layer_850hPa_barbs_isotachs");
    EXPECT_GT(l->param.skip, 1) << "a quarter-degree grid is thinned at this scale";
    EXPECT_GT(gltest_count_near(img, qRgb(0xd0, 0, 0xd0), 40), 1500) << "barbs in the layer colour";
    // This red and the barbs' magenta differ by 208 in blue, far over the tolerance of 40, so
    // barbs are not counted as isotachs.
    EXPECT_GT(gltest_count_near(img, qRgb(0xc0, 0, 0), 40), 1500) << "isotachs in their colour";
}

TEST_F(StreamLayerPicture, StreamlinesOf850hPaWindsOverChina) {
    graphicsLayerManager list;
    mGraphicLayerStream* l = layer();
    l->param.graphics_type = 0;
    list.add_graphic_layer(11, l);
    QImage img = frame(list);
    gltest_save_png(img, "stream_layer_850hPa_streamlines");
    EXPECT_GT(l->streamlines.lines.size(), 10u) << "traced for the visible range on the first draw";
    EXPECT_NE(l->streamline_list, 0u);
    EXPECT_GT(gltest_count_near(img, qRgb(0xd0, 0, 0xd0), 40), 3000)
        << "streamlines in the layer colour";
}

TEST_F(StreamLayerPicture, BarbsArrowsAndStreamlinesInTheBoxAndOnTheGlobe) {
    graphicsLayerManager list;
    mGraphicLayerStream* l = layer();
    list.add_graphic_layer(11, l);
    // Indexed by graphics_type. One layer serves all six pictures, so what it draws has to follow
    // each change of dimension and type.
    const char* kinds[3] = {"streamlines", "barbs", "arrows"};
    for (GRAPHICS_DIMENSION d : {GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE}) {
        use_3d_view(d, list);
        for (int type = 0; type < 3; ++type) {
            l->param.graphics_type = type;
            QImage img = frame(list);
            std::string name = std::string("stream_layer_") +
                               (d == GRAPHICS_3D_CUBE ? "box_" : "globe_") + kinds[type];
            gltest_save_png(img, name.c_str());
            // The box spaces samples 100 pixels apart (measured at the canvas's centre), and the
            // map draws over them.
            EXPECT_GT(gltest_count_near(img, qRgb(0xd0, 0, 0xd0), 50), 100) << name;
        }
    }
}

// Counts pixels that differ at all in red, green or blue, with alpha masked off. It loops over a's
// size, so b must be at least as large.
int differing_pixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    return n;
}

// Barbs and arrows are recorded into one list for a view scale: a pan replays it, a zoom records
// it anew, and the picture is that of the barbs drawn one by one.
TEST_F(StreamLayerPicture, BarbsAndArrowsAreRecordedForTheScaleAndReplayedInFewDraws) {
    graphicsLayerManager list;
    mGraphicLayerStream* l = layer();
    list.add_graphic_layer(11, l);
    for (int type : {1, 2}) {
        l->param.graphics_type = type;
        mGraphicLayerStream::record_barbs = false;
        // The call count is a running total, so the difference around a frame gives that frame's
        // draws. The map is drawn in both frames, which leaves the barbs to make the difference of
        // 100.
        unsigned long start = mgral_opengl3::drawCallCount();
        const QImage one_by_one = frame(list);
        const unsigned long many = mgral_opengl3::drawCallCount() - start;
        // A static, so it holds for other layers too; each pass of the loop ends with it on.
        mGraphicLayerStream::record_barbs = true;
        start = mgral_opengl3::drawCallCount();
        const QImage recorded = frame(list);
        const unsigned long few = mgral_opengl3::drawCallCount() - start;
        EXPECT_NE(l->barb_list, 0u) << type;
        EXPECT_GT(many, few + 100) << type << ": one draw a barb before";
        EXPECT_LT(differing_pixels(one_by_one, recorded), 20) << type;
        // A pan keeps the list; a zoom records it for the new scale.
        const unsigned int kept = l->barb_list;
        mgral::setupModelView(40, -30, 1, 1);
        frame(list);
        EXPECT_EQ(l->barb_list, kept) << type;
        EXPECT_EQ(l->recorded_barbs.scale, mGraphicComponent::scale) << type;
        // The recorded scale, not the list's id, shows below that the list was made anew.
        mGraphicComponent::scale = 1.5f;
        mgral::setupModelView(0, 0, 1.5f, 1.5f);
        frame(list);
        EXPECT_EQ(l->recorded_barbs.scale, 1.5f) << type;
        mGraphicComponent::scale = 1;
        mgral::setupModelView(0, 0, 1, 1);
    }
}

// Pixels whose colour is near one of the particle classes' colours.
int particle_pixels(const QImage& img, int x0, int y0, int x1, int y1) {
    // The rectangle is half-open: column x1 and row y1 are left out. A pixel near two class
    // colours counts once, because the search stops at the first match.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            QRgb c = img.pixel(x, y);
            for (unsigned int p : MCOLOR_PARTICLES)
                if (std::abs(qRed(c) - int((p >> 16) & 0xff)) < 30 &&
                    std::abs(qGreen(c) - int((p >> 8) & 0xff)) < 30 &&
                    std::abs(qBlue(c) - int(p & 0xff)) < 30) {
                    ++n;
                    break;
                }
        }
    return n;
}

TEST_F(StreamLayerPicture, ParticlesWithTheirSpeedColourBar) {
    graphicsLayerManager list;
    mGraphicLayerStream* l = layer();
    l->param.graphics_type = 3;
    list.add_graphic_layer(11, l);
    frame(list);  // traces the lines and adds the particles
    ASSERT_NE(l->particles, nullptr);
    EXPECT_GT(l->particles->count, 50u);
    float clock = 0;
    for (int tick = 0; tick < 6; ++tick) {
        // Six steps of 0.2 take the clock to 1.2 before the picture is taken.
        clock += 0.2f;
        mgral::particleSystemUpdate(clock, 0.2f);
    }
    QImage img = frame(list);
    gltest_save_png(img, "stream_layer_850hPa_particles");
    // The colour bar in the bottom 10 rows: its first and fifth boxes (blue, yellow).
    int blue = 0, yellow = 0;
    for (int x = 0; x < W; ++x) {
        QRgb c = img.pixel(x, H - 5);
        // The limits are strict: around green 128 a value of 99 passes and 98 does not.
        if (std::abs(qRed(c) - 0) < 30 && std::abs(qGreen(c) - 0x80) < 30 && qBlue(c) > 220) ++blue;
        if (qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) < 40) ++yellow;
    }
    EXPECT_GT(blue, 40) << "colour bar box of class 0";
    EXPECT_GT(yellow, 40) << "colour bar box of class 4";
    // The lowest 60 rows are left out, so that the colour bar's own boxes cannot count as
    // particles.
    EXPECT_GT(particle_pixels(img, 0, 0, W, H - 60), 300) << "particles over the map";

    l->param.show_colorbar = false;
    QImage bare = frame(list);
    int left = 0;
    for (int x = 0; x < W; ++x)
        if (qRed(bare.pixel(x, H - 5)) > 220 && qGreen(bare.pixel(x, H - 5)) > 220 &&
            qBlue(bare.pixel(x, H - 5)) < 40)
            ++left;
    EXPECT_LT(left, 10) << "no colour bar";
}

}  // namespace
