/*
 * Places texts, weather symbols and winds in the flat, box and globe views and checks where they
 * draw, in which colour and size, and which points hit them. Elements are given geographic
 * positions or, for page texts, device pixels; the toolkit calls they make are logged by a
 * recorder and compared with the projection worked out separately. View, scale and offsets are
 * statics shared by the elements, so a test selects its view first and the fixture puts these
 * values back afterwards. Calls logged during preparation are cleared before counting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "util/mGlobe.h"

namespace {

// A recording toolkit on an 800 x 600 view with a polar stereographic
// projection centred on 110 E, 60 N, where north turns across the map.
class ChartElements : public ::testing::Test {
  protected:
    // The recorder goes in first, because use_view already makes toolkit calls and clears its log.
    // Both projections must exist before a test runs: hMP serves the flat map and hMP3d, at a
    // thousandth of the scale and centred on 0, 0, the box.
    void SetUp() override {
        rec = mgral_recording::install();
        hMP = GetMP(3, 400, 300, 110, 60, 0.5f);
        hMP3d = GetMP(3, 0, 0, 110, 60, 0.0005f);
        ASSERT_GE(hMP, 0);
        ASSERT_GE(hMP3d, 0);
        mGraphicComponent::scale = 1.0f;
        use_view(GRAPHICS_2D_PLANE);
    }
    // The projection handles and the view statics outlive the fixture object, so anything left
    // changed here would carry over into the next test.
    void TearDown() override {
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = hMP3d = -1;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = 1.0f;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
        std::fill(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, 0.0f);
    }
    // The shell's view set-up; the 3D views are turned and shifted a little.
    void use_view(GRAPHICS_DIMENSION d) {
        // The dimension is kept twice, in the elements' static and in the toolkit, and the two
        // must agree for drawing and coordinate conversion to match.
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupProjectionViewport(800, 600);
        if (d == GRAPHICS_2D_PLANE) {
            mGraphicComponent::offsetx = mGraphicComponent::offsety = 0;
            mgral::setupModelView(0, 0, 1, 1);
        } else {
            float q[4] = {0.1f, 0.2f, 0.0f, 0.0f};
            // Completes the quaternion to unit length: 1 - 0.01 - 0.04 = 0.95, so the last part is
            // about 0.975. Without that it would scale as well as turn.
            q[3] = std::sqrt(1 - q[0] * q[0] - q[1] * q[1]);
            std::copy(q, q + 4, mGraphicComponent::quaterion);
            float s[3] = {1, 1, 1}, t[3] = {0.1f, -0.2f, -3.0f};
            mGraphicComponent::offsetx = t[0];
            mGraphicComponent::offsety = t[1];
            mGraphicComponent::offsetz = t[2];
            mgral::setupModelView3(q, s, t);
        }
        // Drops the calls made by the set-up itself, so a test sees just what its own drawing
        // logs. Pointers taken from the log before a change of view should not be used after it.
        rec->clear();
    }
    // Device pixel of a model point of the current 3D view.
    static void model_to_device(float x, float y, float z, int* dx, int* dy) {
        float p[4] = {x, y, z, 1};
        mgral::convertCoordModel2World(p);
        mgral::convertCoordWorld2View(p);
        // Perspective division: the eye looks along negative z, so a visible point has p[2] below
        // zero and -p[2] is its distance. At z = -3 an x of 0.3 becomes 0.1.
        mgral::convertCoordToolkit2Dev(p[0] / -p[2], p[1] / -p[2], dx, dy);
    }
    mgral_recording* rec = nullptr;
};

// The points lie just inside and just outside the edges at a tolerance of 0.1. For "abc" anchored
// at 120 the box reaches past 124.5 but not to 125, while on the left it ends between 119.15 and
// 119.0, so it grows to the right of the anchor.
TEST_F(ChartElements, TextHitBoxFollowsItsLength) {
    mGraphicText t(0, 120, 30, "abc");
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {{124.5f, 30.5f, true}, {125, 30, false},    {120, 31.2f, false},
                 {120, 28.95f, true},   {119.15f, 30, true}, {119.0f, 30, false}};
    for (const Case& c : cases)
        EXPECT_EQ(t.PointOnObject(c.x, c.y, 0.1f), c.hit) << c.x << ", " << c.y;
    mGraphicComponent::scale = 2;  // the box shrinks with the zoom
    // The point 4.5 east of the anchor was a hit at scale 1 and now misses, while one 2.3 east
    // still hits.
    EXPECT_FALSE(t.PointOnObject(124.5f, 30.5f, 0.1f));
    EXPECT_TRUE(t.PointOnObject(122.3f, 30.5f, 0.1f));
}

// With only a code given, the constructor chooses colour and size itself. Codes 161 to 164 share
// size 32 but alternate between two colours, so size and colour are separate choices; 152 and 171
// get 16.
TEST_F(ChartElements, TextStyleByCode) {
    struct Case {
        int code;
        unsigned int colour, size;
    } cases[] = {{152, 0xffff0000, 16}, {161, 0xff00ffff, 32}, {164, 0xff00ffff, 32},
                 {162, 0xffff0000, 32}, {163, 0xffff0000, 32}, {171, 0xff000000, 16}};
    for (const Case& c : cases) {
        mGraphicText t(c.code, 0, 0, "x");
        EXPECT_EQ(t.color(), c.colour) << c.code;
        EXPECT_EQ(t.size, c.size) << c.code;
        EXPECT_EQ(t.alignment, GRAPHICS_TEXT_ALIGN_CENTER) << c.code;
        EXPECT_EQ(t.name(), "text");
    }
    // Code 152 alone gave red and 16 above; explicit arguments win over what the code would
    // choose.
    mGraphicText given(152, 0, 0, std::string("x"), 0xff123456, 12, GRAPHICS_TEXT_ALIGN_RIGHT);
    EXPECT_EQ(given.color(), 0xff123456u);
    EXPECT_EQ(given.size, 12u);
}

TEST_F(ChartElements, TextDrawsWideAlignedAndInTheBigFont) {
    // A font other than the raised one is selected beforehand, so both the raise, 2 + 3 = 5, and
    // the return to 2 can be seen.
    rec->setFont(2);
    mGraphicText big(161, 110, 60, "\xe5\x8c\x97\xe4\xba\xac", 0xff00ff00, 32,
                     GRAPHICS_TEXT_ALIGN_RIGHT);  // UTF-8 "Beijing"
    ASSERT_EQ(big.wtext, std::wstring(L"\u5317\u4eac"));
    // Removes the setFont call made by the test, leaving exactly two to count: the raise and the
    // restore.
    rec->clear();
    big.Draw();
    auto s = rec->last("drawString");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->text, big.text);  // the wide form, logged as UTF-8
    float ix = 0, iy = 0;
    project_world2image(hMP, ix, iy, 1, 110, 60);
    EXPECT_FLOAT_EQ(s->args[0], ix);
    EXPECT_FLOAT_EQ(s->args[1], iy);
    EXPECT_EQ(s->args[2], -1);  // right aligned
    auto fonts = rec->named("setFont");
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0]->args[0], 5);  // raised by 3 while drawn
    EXPECT_EQ(rec->getFont(), 2);
    // Green alone tells the two colours apart: it is full in the text's own 0xff00ff00 and zero in
    // the highlight 0xffff00ff.
    EXPECT_FLOAT_EQ(rec->color[1], 1.0f);

    big.set_highlight_status(true);
    mGraphicComponent::highlight_color = 0xffff00ff;
    big.Draw();
    EXPECT_FLOAT_EQ(rec->color[1], 0.0f);
    // The highlight colour is a static that TearDown does not reset, so it is put back here.
    mGraphicComponent::highlight_color = 0xffffffff;

    // Isoline labels keep the colour of their line; a GBK text that does not convert draws narrow.
    rec->foregroundColor3f(0.25f, 0.5f, 0.75f);
    mGraphicText label(158, 110, 60, "\xff\xfe", 0xffff0000, 16, GRAPHICS_TEXT_ALIGN_LEFT);
    EXPECT_TRUE(label.wtext.empty());
    rec->clear();
    label.Draw();
    // The red handed to the constructor is not applied: no colour call is logged, and the text
    // takes whatever colour is current.
    EXPECT_EQ(rec->count("foregroundColor4f") + rec->count("foregroundColor3f"), 0);
    ASSERT_NE(rec->last("drawString"), nullptr);
    EXPECT_EQ(rec->last("drawString")->args[2], 0);  // left aligned
}

// Page texts are placed by device pixels, whatever the view.
TEST_F(ChartElements, DeviceTextsStayAtTheirPixelInEveryView) {
    mGraphicText page(mGraphicText::kDeviceTextCode, 300, 120, "Title", 0xff000000, 32,
                      GRAPHICS_TEXT_ALIGN_CENTER);
    // Zoom and shift go both to the statics and to the toolkit's model view, with the same
    // numbers, so that the two descriptions of the view agree.
    mGraphicComponent::scale = 3;
    mGraphicComponent::offsetx = 40;
    mGraphicComponent::offsety = -25;
    mgral::setupModelView(40, -25, 3, 3);
    rec->clear();
    page.Draw();
    auto s = rec->last("drawString");
    ASSERT_NE(s, nullptr);
    int dx = 0, dy = 0;
    // Sends the drawn image point back through the view. It returns to 300, 120 only if Draw has
    // undone the shift of 40, -25 and the zoom of 3.
    mGraphicComponent::convertCoordImage2Dev(s->args[0], s->args[1], 0, &dx, &dy);
    EXPECT_EQ(dx, 300);
    EXPECT_EQ(dy, 120);
    // use_view does not touch the scale, so the zoom has to be taken back before the 3D views.
    mGraphicComponent::scale = 1;
    for (GRAPHICS_DIMENSION d : {GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE}) {
        use_view(d);
        page.Draw();
        ASSERT_NE(rec->last("drawString3ti"), nullptr) << d;
        mgral_recorded_call t = *rec->last("drawString3ti");  // conversions log calls too
        model_to_device(t.args[0], t.args[1], t.args[2], &dx, &dy);
        // One pixel of slack, as the position goes through float matrices and ends in whole
        // pixels.
        EXPECT_NEAR(dx, 300, 1) << d;
        EXPECT_NEAR(dy, 120, 1) << d;
        // Alignment is passed as a share of the text width: 0 for left, -0.5 for centre, -1 for
        // right.
        EXPECT_EQ(t.args[3], -0.5);
    }
}

TEST_F(ChartElements, GeographicTextsInTheBoxAndOnTheGlobe) {
    mGraphicText t(0, 120, 50, "L");
    use_view(GRAPHICS_3D_CUBE);
    t.Draw();
    float ix = 0, iy = 0;
    project_world2image(hMP3d, ix, iy, 1, 120, 50);
    auto c = rec->last("drawString3");
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->args[0], ix, 1e-5);
    // The y axis of the box runs opposite to that of the image, hence the sign; the text also
    // floats 0.01 above the map plane.
    EXPECT_NEAR(c->args[1], -iy, 1e-5);
    EXPECT_NEAR(c->args[2], 0.01, 1e-6);
    use_view(GRAPHICS_3D_SPHERE);
    t.Draw();
    float gx, gy, gz;
    // On the globe the text sits one percent of the radius above the surface.
    geographic2cardisian(mGraphicComponent::sphere_radius * 1.01f, 120, 50, &gx, &gy, &gz);
    c = rec->last("drawString3");
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->args[0], gx, 1e-5);
    EXPECT_NEAR(c->args[2], gz, 1e-5);
}

// Neighbouring codes 135 to 138 have four different colours, so the choice cannot be reduced to
// one range. Code 0 gets red, like 119 and 136.
TEST_F(ChartElements, SymbolColoursByCode) {
    struct Case {
        int code;
        unsigned int colour;
    } cases[] = {{137, 0xff2257d5}, {212, 0xff2257d5}, {136, 0xffff0000}, {101, 0xffffc000},
                 {135, 0xffffc000}, {112, 0xff00ff00}, {126, 0xff00ff00}, {119, 0xffff0000},
                 {131, 0xff00ffff}, {138, 0xff00ffff}, {0, 0xffff0000}};
    for (const Case& c : cases)
        EXPECT_EQ(mGraphicWhetherSymbol(c.code, 0, 0).color(), c.colour) << c.code;
    EXPECT_EQ(mGraphicWhetherSymbol(137, 0, 0, 0xff010203).color(), 0xff010203u);
}

TEST_F(ChartElements, SymbolSizeSetsLineWidthAndHitSquare) {
    mGraphicWhetherSymbol s(137, 110, 60);
    s.symbol_size = 0.4f;
    // Width 3 differs from the 5 used for the symbol, so a missing restore would show.
    rec->setLineWidth(3);
    rec->clear();
    s.Draw();
    auto widths = rec->named("setLineWidth");
    ASSERT_EQ(widths.size(), 2u);
    // On the flat chart the glyph and its lines are 2.5 times a station plot's.
    EXPECT_FLOAT_EQ(widths[0]->args[0], 2 * 2.5f);
    EXPECT_FLOAT_EQ(rec->getLineWidth(), 3);  // restored
    auto w = rec->last("drawWeatherSymbol");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->args[0], 137);
    EXPECT_FLOAT_EQ(w->args[5], 0.4f * 2.5f);
    EXPECT_NEAR(rec->color[2], 0xd5 / 255.0, 1e-6);
    // Half side 2 / scale, boundaries included.
    mGraphicComponent::scale = 2;
    // At scale 2 the half side is 1. The corner at 111, 61 counts even with no tolerance; with 0.1
    // the reach is 1.1, so 108.9 is in while 111.2 and 58.8, each 1.2 away, are out.
    EXPECT_TRUE(s.PointOnObject(111.0f, 61.0f, 0));
    EXPECT_TRUE(s.PointOnObject(108.9f, 60, 0.1f));
    EXPECT_FALSE(s.PointOnObject(111.2f, 60, 0.1f));
    EXPECT_FALSE(s.PointOnObject(110, 58.8f, 0.1f));
}

TEST_F(ChartElements, WindHitBoxLiesTowardsTheBarb) {
    // L = 10 * 0.5 * 0.2 / 1 = 1: probes half a unit off the station.
    struct Case {
        float direction;
        bool ne, se, sw, nw;
    } cases[] = {{45, true, false, false, false},  {135, false, true, false, false},
                 {225, false, false, true, false}, {315, false, false, false, true},
                 {0, true, false, false, false},   {360, false, false, false, true}};
    // The box fills one quadrant beside the station, picked by the direction. The ends differ: 0
    // falls in the north-east and 360 in the north-west, so 360 is not folded back to 0.
    for (const Case& c : cases) {
        mGraphicWind w(234, 100, 40, c.direction, 12);
        EXPECT_EQ(w.PointOnObject(100.5f, 40.5f, 0.05f), c.ne) << c.direction;
        EXPECT_EQ(w.PointOnObject(100.5f, 39.5f, 0.05f), c.se) << c.direction;
        EXPECT_EQ(w.PointOnObject(99.5f, 39.5f, 0.05f), c.sw) << c.direction;
        EXPECT_EQ(w.PointOnObject(99.5f, 40.5f, 0.05f), c.nw) << c.direction;
    }
    mGraphicWind w(234, 100, 40, 45, 12);
    // The box ends at 101 and 41; the tolerance of 0.1 takes in 101.05 but not 101.2.
    EXPECT_TRUE(w.PointOnObject(101.05f, 41.05f, 0.1f));
    EXPECT_FALSE(w.PointOnObject(101.2f, 40.5f, 0.1f));
}

// North turns across a polar map and differs between views: a wind made on
// the globe must still point the same geographic way in the flat map and the box.
TEST_F(ChartElements, WindDirectionFollowsTheViewDrawn) {
    use_view(GRAPHICS_3D_SPHERE);
    mGraphicWind w(234, 150, 50, 270, 20);
    // On the globe north needs no turning, so the direction reaches the toolkit unchanged as 270.
    EXPECT_EQ(w.north_correction, 0);
    w.Draw();
    auto g = rec->last("drawWind3");
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->args[1], 270);

    use_view(GRAPHICS_2D_PLANE);
    float flat = mGraphicComponent::compute_wind_delta(150, 50);
    // Makes sure that the turn at this station, 40 degrees east of the central meridian, is large.
    // With a turn near zero the checks below would pass even if Draw left it out.
    ASSERT_GT(std::fabs(flat), 20);
    w.Draw();
    auto f = rec->last("drawWind");
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->args[1], 270 + flat, 1e-4);
    EXPECT_FLOAT_EQ(f->args[4], 0.2f);

    use_view(GRAPHICS_3D_CUBE);
    // Asked again after the switch, since the turn depends on the current view.
    float box = mGraphicComponent::compute_wind_delta(150, 50);
    w.Draw();
    auto b = rec->last("drawWind3");
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->args[1], 270 + box, 1e-4);
    EXPECT_EQ(w.direction, 270);  // stays geographic

    // Moved, it is turned for its new place; symbols by code take the same turn.
    use_view(GRAPHICS_2D_PLANE);
    // Starts on the central meridian and moves to 110 - 40 = 70 and 60 - 10 = 50, so a turn kept
    // from the old place would give a different angle.
    mGraphicWind symbol(105, 110, 60, 90, 0, 0xff0000ff);
    symbol.OffsetPosition(-40, -10, 5);
    EXPECT_EQ(symbol.x, 70);
    EXPECT_EQ(symbol.y, 50);
    symbol.Draw();
    auto c = rec->last("drawWindCode");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->args[0], 105);
    EXPECT_NEAR(c->args[1], 90 + mGraphicComponent::compute_wind_delta(70, 50), 1e-4);
    EXPECT_FLOAT_EQ(rec->color[2], 1.0f);
}

TEST_F(ChartElements, CopiesKeepTheirIds) {
    mGraphicText t(152, 1, 2, "x");
    mGraphicWhetherSymbol s(137, 1, 2);
    mGraphicWind w(234, 1, 2, 90, 8);
    // Ids rise in the order of construction, across the three element types.
    EXPECT_LT(t.id, s.id);
    EXPECT_LT(s.id, w.id);
    t.set_highlight_status(true);
    // Clone hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<mGraphicComponent> ct(t.Clone()), cs(s.Clone()), cw(w.Clone());
    EXPECT_EQ(ct->id, t.id);
    EXPECT_EQ(cs->id, s.id);
    EXPECT_EQ(cw->id, w.id);
    EXPECT_FALSE(ct->highlight_status);
    EXPECT_EQ(ct->name(), "text");
    EXPECT_EQ(cs->name(), "symbol");
    EXPECT_EQ(cw->name(), "wind");
    EXPECT_EQ(static_cast<mGraphicText*>(ct.get())->text, "x");
    EXPECT_EQ(static_cast<mGraphicWind*>(cw.get())->speed, 8);
    mGraphicWind other(105, 5, 5, 0, 0);
    // Assignment takes over identity as well as content: the id and the code 105 are both
    // replaced.
    other = w;
    EXPECT_EQ(other.id, w.id);
    EXPECT_EQ(other.code, 234);
}

}  // namespace
