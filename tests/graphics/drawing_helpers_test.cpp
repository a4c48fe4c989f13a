/*
 * Checks the static helpers of mGraphicComponent: the drawing ones by the toolkit calls they leave
 * in a recorder, the coordinate, range and picking ones by the numbers they return. The fixture
 * starts in the flat view at scale 2, and use_view switches the component and the toolkit together
 * to another view. Tests that look for one particular call clear the record first. View, scale and
 * projection are shared state, so TearDown resets the component's statics, while a test that
 * replaces hMP puts the old handle back itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "util/mGlobe.h"

namespace {

using Args = std::vector<double>;

class DrawingHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::scale = 2.0f;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0.0f;
        use_view(GRAPHICS_2D_PLANE);
    }
    // The view the shell sets up before drawing: 800 x 600 pixels; in 3D the
    // model transform of the component statics (rotated, scaled 2, shifted).
    void use_view(GRAPHICS_DIMENSION d) {
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupProjectionViewport(800, 600);
        if (d != GRAPHICS_2D_PLANE) {
            float q[4] = {0.1f, 0.2f, 0.0f, 0.0f};
            // The fourth component is derived so that the quaternion has length 1 and only
            // rotates: 1 - 0.01 - 0.04 = 0.95, whose root is about 0.975.
            q[3] = std::sqrt(1 - q[0] * q[0] - q[1] * q[1]);
            std::copy(q, q + 4, mGraphicComponent::quaterion);
            mGraphicComponent::offsetx = 0.1f;
            mGraphicComponent::offsety = -0.2f;
            mGraphicComponent::offsetz = 0.3f;
            float s[3] = {mGraphicComponent::scale, mGraphicComponent::scale,
                          mGraphicComponent::scale};
            float t[3] = {mGraphicComponent::offsetx, mGraphicComponent::offsety,
                          mGraphicComponent::offsetz};
            // The toolkit gets the same rotation, scale and shift as the statics, so that helpers
            // reading the one and checks reading the other describe the same view.
            mgral::setupModelView3(q, s, t);
        }
        // Setting up the view may itself be recorded, and the tests count calls from zero.
        rec->clear();
    }
    void TearDown() override {
        mgral::uninit();
        mGraphicComponent::scale = 1.0f;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = 0.0f;
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::hit_test_obj = 0;
        mGraphicComponent::offsetz = 0.0f;
        std::fill(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, 0.0f);
    }
    // Compares the numeric arguments of one recorded call within 1e-4, which absorbs the rounding
    // of float inputs. A failed ASSERT leaves only this function, so the calling test goes on to
    // its next case.
    void expect_args(const mgral_recorded_call* c, const Args& want, const std::string& what) {
        ASSERT_NE(c, nullptr) << what;
        // The lengths must agree before the loop, because it indexes both lists with the same
        // counter.
        ASSERT_EQ(c->args.size(), want.size()) << what << ": " << c->line();
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(c->args[i], want[i], 1e-4)
                << what << " argument " << i << ": " << c->line();
    }
    mgral_recording* rec = nullptr;
};

// One helper call with the toolkit call it must turn into. Strings are not among the expected
// arguments, which hold numbers only.
struct FormCase {
    const char* what;
    std::function<void()> call;
    const char* toolkitCall;
    Args args;
};

TEST_F(DrawingHelpers, FlatAndBoxFormsAddSizesAndTheViewScale) {
    using C = mGraphicComponent;
    // The 2 near the end of each expected list is the view scale from SetUp. Flat text sizes are
    // multiplied by 0.6, so 1 becomes 0.6 and 10 becomes 6, while box text passes its 10
    // unchanged. Weather symbols take 0.15 per size step, so step 2 gives 0.3. Wind given as a
    // float must arrive as a barb and wind given as an int as a coded symbol. Box forms fill the
    // orientation with zeros, as the box needs no turning towards a surface.
    const FormCase cases[] = {
        {"text",
         [] { C::drawString("T", 1, 2, 3, 4, 5, 1); },
         "drawString",
         {1, 2, 3, 4, 5, 0.6, 2}},
        {"wide text",
         [] { C::drawString(L"T", 1, 2, 0, 0, 0, 10); },
         "drawString",
         {1, 2, 0, 0, 0, 6, 2}},
        {"box text",
         [] { C::drawString3dcube("T", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); },
         "drawString3",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2}},
        {"station", [] { C::drawStation(1, 2, 3, 4); }, "drawStationAsDot", {1, 2, 3, 4, 0.2, 2}},
        {"box station",
         [] { C::drawStation3dcube(1, 2, 3, 4, 5, 6); },
         "drawStationAsDot3",
         {1, 2, 3, 4, 5, 6, 0, 0, 0, 0.2, 2}},
        {"barb", [] { C::drawWind(12.0f, 270, 1, 2, 3); }, "drawWind", {12, 270, 1, 2, 3, 2}},
        {"wind symbol",
         [] { C::drawWind(139, 90, 1, 2, 3); },
         "drawWindCode",
         {139, 90, 1, 2, 3, 2}},
        {"box barb",
         [] { C::drawWind3dcube(12.0f, 270, 1, 2, 3, 4); },
         "drawWind3",
         {12, 270, 1, 2, 3, 0, 0, 0, 4, 2}},
        {"box wind symbol",
         [] { C::drawWind3dcube(102, 270, 1, 2, 3, 4); },
         "drawWind3Code",
         {102, 270, 1, 2, 3, 0, 0, 0, 4, 2}},
        {"weather",
         [] { C::drawWeatherSymbol(60, 1, 2, 3, 4, 1); },
         "drawWeatherSymbol",
         {60, 1, 2, 3, 4, 0.15, 2, 1}},
        {"box weather",
         [] { C::drawWeatherSymbol3dcube(60, 1, 2, 3, 4, 5, 6, 2); },
         "drawWeatherSymbol3",
         {60, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0.3, 2, 2}},
        {"shape",
         [] { C::drawShape(3, 1, 2, 45, 0.5f); },
         "drawGeometricShape",
         {3, 1, 2, 45, 0.5, 2}},
        {"box shape",
         [] { C::drawShape3dcube(3, 1, 2, 3, 45, 0.5f); },
         "drawGeometricShape3",
         {3, 1, 2, 3, 0, 0, 45, 0.5, 2}},
    };
    for (const FormCase& c : cases) {
        rec->clear();
        c.call();
        // Exactly one call is required, so a helper that draws something extra fails here, and
        // index 0 below is valid.
        ASSERT_EQ(rec->calls.size(), 1u) << c.what;
        EXPECT_EQ(rec->calls[0].name, c.toolkitCall) << c.what;
        expect_args(&rec->calls[0], c.args, c.what);
    }
}

TEST_F(DrawingHelpers, GlobeFormsLieTangentAtTheirPoint) {
    using C = mGraphicComponent;
    float x, y, z;
    // Longitude 90 and latitude 30 differ from each other and from zero, so swapped or dropped
    // angles show. The expected orientation is minus the latitude and then the longitude, here -30
    // and 90.
    geographic2cardisian(6371110.0f, 90.0f, 30.0f, &x, &y, &z);
    // The lambdas capture by reference because they need the point computed above; they run while
    // x, y and z still hold it. For the shape the third angle is its own rotation of 30, where the
    // other forms pass 0. Weather size 0 still gives 0.15, the same as step 1 in the flat case.
    const FormCase cases[] = {
        {"text",
         [&] { C::drawString3dsphere("T", x, y, z, 4, 5, 6, x, y, z, 10); },
         "drawString3",
         {x, y, z, 4, 5, 6, -30, 90, 0, 10, 2}},
        {"station",
         [&] { C::drawStation3dsphere(x, y, z, 4, 5, 6); },
         "drawStationAsDot3",
         {x, y, z, 4, 5, 6, -30, 90, 0, 0.1, 2}},
        {"barb",
         [&] { C::drawWind3dsphere(8.0f, 10, x, y, z, 4); },
         "drawWind3",
         {8, 10, x, y, z, -30, 90, 0, 4, 2}},
        {"wind symbol",
         [&] { C::drawWind3dsphere(211, 10, x, y, z, 4); },
         "drawWind3Code",
         {211, 10, x, y, z, -30, 90, 0, 4, 2}},
        {"weather",
         [&] { C::drawWeatherSymbol3dsphere(60, x, y, z, 4, 5, 6, 0); },
         "drawWeatherSymbol3",
         {60, x, y, z, 4, 5, 6, -30, 90, 0, 0.15, 2, 0}},
        {"shape",
         [&] { C::drawShape3dsphere(2, x, y, z, 30, 1); },
         "drawGeometricShape3",
         {2, x, y, z, -30, 90, 30, 1, 2}},
    };
    for (const FormCase& c : cases) {
        rec->clear();
        c.call();
        // Here too a second recorded call would be an error, so the count is checked before the
        // first call is read.
        ASSERT_EQ(rec->calls.size(), 1u) << c.what;
        EXPECT_EQ(rec->calls[0].name, c.toolkitCall) << c.what;
        expect_args(&rec->calls[0], c.args, c.what);
    }
    // The centre of the globe has no orientation: nothing is drawn.
    rec->clear();
    C::drawString3dsphere("T", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    C::drawStation3dsphere(0, 0, 0, 0, 0, 0);
    C::drawWind3dsphere(8.0f, 10, 0, 0, 0, 4);
    C::drawWeatherSymbol3dsphere(60, 0, 0, 0, 0, 0, 0, 0);
    C::drawShape3dsphere(2, 0, 0, 0, 0, 1);
    C::drawCity3dsphere(0, 0, 0, 0);
    // The arrow helper has no separate sphere form: it goes by the static dimension, which must
    // therefore say sphere before the call.
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    C::drawVectorArrow3d(10, 0, 0, 0, 0);
    EXPECT_TRUE(rec->calls.empty());
}

TEST_F(DrawingHelpers, CityMarksByLevel) {
    // A drawn shape together with the colour that was in force when it was drawn.
    struct Mark {
        double shape, size;
        double r, g, b;
    };
    // Replays the record in order. A colour call only updates the current colour, and a shape call
    // stores a mark with it, so the marks come out in drawing order with the right colours. Other
    // calls are passed over.
    auto marks = [&]() {
        std::vector<Mark> out;
        const float* colour = nullptr;
        float current[3] = {0, 0, 0};
        (void)colour;
        for (auto& c : rec->calls) {
            if (c.name == "foregroundColor4f") {
                for (int i = 0; i < 3; ++i) current[i] = static_cast<float>(c.args[i]);
            } else if (c.name == "drawGeometricShape") {
                // The size stands at index 4 in the flat call, after shape, x, y and angle.
                out.push_back({c.args[0], c.args[4], current[0], current[1], current[2]});
            } else if (c.name == "drawGeometricShape3") {
                // The 3D call has a z and two more angles before the size, which moves it to index
                // 7.
                out.push_back({c.args[0], c.args[7], current[0], current[1], current[2]});
            }
        }
        return out;
    };
    mGraphicComponent::drawCity(0, 5, 6);
    auto m = marks();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].shape, 0);
    EXPECT_NEAR(m[0].size, 0.3, 1e-6);
    // Colour components run from 0 to 1, so a sum of 3 needs all three at 1, and the sum of 0 for
    // the next mark needs all three at 0.
    EXPECT_EQ(m[0].r + m[0].g + m[0].b, 3);  // white
    EXPECT_EQ(m[1].shape, 6);
    EXPECT_EQ(m[1].r + m[1].g + m[1].b, 0);  // black
    EXPECT_EQ(m[2].shape, 7);
    EXPECT_NEAR(m[2].size, 0.24, 1e-6);
    EXPECT_NEAR(m[2].g, 0x80 / 255.0, 1e-6);
    rec->clear();
    mGraphicComponent::drawCity3dcube(1, 5, 6, 7);
    m = marks();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[2].size, 0.1, 1e-6);  // half of 0.2, black
    EXPECT_EQ(m[2].shape, 0);
    rec->clear();
    float x, y, z;
    // A point on the surface is needed, since the helper draws nothing at the globe's centre.
    geographic2cardisian(6371110.0f, 0.0f, 0.0f, &x, &y, &z);
    mGraphicComponent::drawCity3dsphere(5, x, y, z);
    m = marks();
    ASSERT_EQ(m.size(), 2u);             // no third mark above level 1
    EXPECT_NEAR(m[0].size, 0.05, 1e-6);  // never below the unit
}

TEST_F(DrawingHelpers, ArrowsPointDownwind) {
    // Wind from the north (0 degrees) blows south: in the flat map (y down) the tip lies below.
    mGraphicComponent::drawVectorArrow(20, 0, 100, 100);
    const mgral_recorded_call* c = rec->last("drawGeometricObject");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->args[0], 1);
    // The points form three separate lines of two: the shaft from 0 to 1, then the head lines
    // ending at 3 and 5. Point 1 is the tip.
    ASSERT_EQ(c->points.size(), 6u);
    EXPECT_NEAR(c->points[1].x, 100, 1e-4);
    // The length is divided by the view scale: 20 / 2 = 10, and 100 + 10 = 110, which is further
    // down the screen.
    EXPECT_NEAR(c->points[1].y, 110, 1e-4);  // length 20 at view scale 2
    // Head lines of 4 / scale = 2 units leaving the tip at 30 degrees either side of the shaft.
    for (int i : {3, 5}) {
        float hx = c->points[i].x - c->points[1].x, hy = c->points[i].y - c->points[1].y;
        EXPECT_NEAR(std::hypot(hx, hy), 2, 1e-4);
        // The head lines run back from the tip against the shaft, so their y part is negative: -2
        // * cos(30) is about -1.73.
        EXPECT_NEAR(hy, -2 * std::cos(30 * M_PI / 180), 1e-4);
    }
    // The x parts are 2 * sin(30) = 1 to either side, 99 and 101. Their sum of 200 checks the
    // symmetry without fixing which side comes first.
    EXPECT_NEAR(c->points[3].x + c->points[5].x, 200, 1e-4);

    // In the box: a westerly (270) points along +x, L = 20 * 0.005 / 2, lifted to the point.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    mGraphicComponent::drawVectorArrow3d(20, 270, 1, 2, 3);
    c = rec->last("drawGeometricObject");
    EXPECT_NEAR(c->points[0].x, 1, 1e-6);
    // 20 * 0.005 / 2 = 0.05 is added to the x of 1, while y and z stay those of the point.
    EXPECT_NEAR(c->points[1].x, 1.05, 1e-6);
    EXPECT_NEAR(c->points[1].y, 2, 1e-6);
    EXPECT_NEAR(c->points[1].z, 3, 1e-6);

    // On the globe at (lon 0, lat 0) the tangent plane is x-y: a southerly points north (+y).
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    float x, y, z;
    // At this point the surface faces along z, so the arrow must leave z unchanged. The checks
    // subtract the starting point and look at the arrow's own direction; the length is 0.05 as in
    // the box.
    geographic2cardisian(6371110.0f, 0.0f, 0.0f, &x, &y, &z);
    mGraphicComponent::drawVectorArrow3d(20, 180, x, y, z);
    c = rec->last("drawGeometricObject");
    EXPECT_NEAR(c->points[1].x - x, 0, 1e-6);
    EXPECT_NEAR(c->points[1].y - y, 0.05, 1e-6);
    EXPECT_NEAR(c->points[1].z - z, 0, 1e-6);
    // At lon 90 the same arrow still points north, and an easterly turns into -z... toward lon 0.
    geographic2cardisian(6371110.0f, 90.0f, 0.0f, &x, &y, &z);
    mGraphicComponent::drawVectorArrow3d(20, 90, x, y, z);  // from the east: blows west
    c = rec->last("drawGeometricObject");
    EXPECT_NEAR(c->points[1].x - x, 0, 1e-6);
    EXPECT_NEAR(c->points[1].z - z, 0.05, 1e-6);  // west of 90 E is toward +z (lon 0)
}

TEST_F(DrawingHelpers, NorthCorrection) {
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    // On the globe the correction is zero whatever the projection, so this check runs before any
    // handle is set up.
    EXPECT_EQ(mGraphicComponent::compute_wind_delta(120, 40), 0.0f);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    // hMP is shared with the code under test. The old handle is kept and put back at the end so
    // that later tests do not meet a released one.
    int old = hMP;
    hMP = GetMP(5, 400, 300, 110, 0, 0.5f);  // equidistant cylindrical: north is up everywhere
    EXPECT_NEAR(mGraphicComponent::compute_wind_delta(150, 40), 0.0f, 1e-4);
    ReleaseMP(hMP);
    hMP = GetMP(3, 400, 300, 110, 60,
                0.5f);  // polar stereographic: meridians turn away from the centre
    // On the projection's centre meridian, 110, north is straight up, so the correction is zero
    // there.
    EXPECT_NEAR(mGraphicComponent::compute_wind_delta(110, 50), 0.0f, 1e-3);
    float east = mGraphicComponent::compute_wind_delta(140, 50);
    // In a polar view a meridian is turned by its distance from the centre meridian: 140 - 110 =
    // 30 degrees. The absolute value leaves the sign open.
    EXPECT_NEAR(std::fabs(east), 30.0f, 0.5f);
    // Longitude 80 lies 30 degrees to the other side, so the correction must be the same size with
    // the opposite sign.
    EXPECT_NEAR(mGraphicComponent::compute_wind_delta(80, 50), -east, 1e-3);
    ReleaseMP(hMP);
    hMP = old;
}

TEST_F(DrawingHelpers, DeviceAndImageCoordinatesInTheFlatView) {
    mGraphicComponent::offsetx = 100;
    mGraphicComponent::offsety = 50;
    // iz starts at 7 so that the zero expected below can only come from the function writing it.
    float ix, iy, iz = 7;
    EXPECT_EQ(
        mGraphicComponent::convertCoordDev2Image(300, 250, &ix, &iy, &iz, PICKINGRAY_NEAR_PLANE, 0),
        0);
    // The offset is taken off before dividing by the scale: (300 - 100) / 2 = 100, and (250 - 50)
    // / 2 = 100.
    EXPECT_EQ(ix, 100);
    EXPECT_EQ(iy, 100);
    EXPECT_EQ(iz, 0);
    int dx, dy;
    mGraphicComponent::convertCoordImage2Dev(100, 100, 0, &dx, &dy);
    // The way back multiplies first and then shifts: 100 * 2 + 100 = 300, and 100 * 2 + 50 = 250.
    EXPECT_EQ(dx, 300);
    EXPECT_EQ(dy, 250);
    mgral::_render_toolkit = 3;  // a toolkit without its own view transform
    // With this toolkit the device position is handed back as it is, so x stays 300. The null
    // pointer shows that a caller with no use for z may leave it out.
    EXPECT_EQ(mGraphicComponent::convertCoordDev2Image(300, 250, &ix, &iy, nullptr,
                                                       PICKINGRAY_NEAR_PLANE, 0),
              0);
    EXPECT_EQ(ix, 300);
    // The toolkit selection is static, so it is set to 1 again for the tests that follow.
    mgral::_render_toolkit = 1;
}

TEST_F(DrawingHelpers, PickingInThe3DViews) {
    use_view(GRAPHICS_3D_SPHERE);
    float ix, iy, iz;
    // The recorder has no hit prepared yet, so picking an object must report -1 even though the
    // ray was sent.
    EXPECT_EQ(mGraphicComponent::convertCoordDev2Image(10, 20, &ix, &iy, &iz,
                                                       PICKINGRAY_SCENE_OBJECT, 77),
              -1);
    const mgral_recorded_call* ray = rec->last("rayIntersectObject");
    float tx, ty;
    // The expected ray is computed with the recorder's own view, so the check does not depend on
    // how device pixels map to toolkit coordinates.
    rec->view.dev2Toolkit(10, 20, &tx, &ty);
    expect_args(ray, {tx, ty, -1, 0, 77}, "picking ray");  // a direction, w 0
    rec->rayHits = 1;
    // The hit is homogeneous. Dividing by its fourth value, 2, turns (2, 4, 6) into the expected
    // (1, 2, 3); a helper that skipped the division would return the doubled point.
    float hit[4] = {2, 4, 6, 2};
    std::copy(hit, hit + 4, rec->rayHit);
    EXPECT_EQ(mGraphicComponent::convertCoordDev2Image(10, 20, &ix, &iy, &iz,
                                                       PICKINGRAY_SCENE_OBJECT, 77),
              0);
    EXPECT_EQ(ix, 1);
    EXPECT_EQ(iy, 2);
    EXPECT_EQ(iz, 3);

    // The near and far picking planes, back to the same pixel, at the planes' depths in view space.
    struct {
        PICKINGRAY_OBJECT kind;
        double depth;
    } planes[] = {{PICKINGRAY_NEAR_PLANE, -1.5 * 0.01}, {PICKINGRAY_FAR_PLANE, -0.95 * 1000}};
    for (auto& plane : planes) {
        ASSERT_EQ(mGraphicComponent::convertCoordDev2Image(210, 120, &ix, &iy, &iz, plane.kind, 0),
                  0);
        float p[4] = {ix, iy, iz, 1};
        // The returned point is in model coordinates, so the model transform has to come before
        // the view transform to reach the space where depth is measured. Dividing by the fourth
        // value then gives the plain depth.
        rec->view.model2World(p);
        rec->view.world2View(p);
        EXPECT_NEAR(p[2] / p[3], plane.depth, std::fabs(plane.depth) * 1e-3) << plane.kind;
        int dx, dy;
        mGraphicComponent::convertCoordImage2Dev(ix, iy, iz, &dx, &dy);
        // Device coordinates are whole pixels, so the round trip may lose up to one.
        EXPECT_NEAR(dx, 210, 1) << plane.kind;
        EXPECT_NEAR(dy, 120, 1) << plane.kind;
    }
}

TEST_F(DrawingHelpers, GeoRangeMembership) {
    // The order is left, right, lower and upper edge. A left edge greater than the right one means
    // that the range crosses the date line.
    const float across[4] = {170, -170, -10, 10};
    const float plain[4] = {70, 140, 10, 60};
    // Here the crossing is written by letting the right edge run past 180 instead, so a longitude
    // may need 360 added before it compares: -175 becomes 185, which lies between 170 and 190.
    const float wrapped[4] = {170, 190, -10,
                              10};  // lon_max above 180 as getGeographicRange gives it
    // Longitude 185 is the same meridian as -175 and must count as inside the crossing range. The
    // point (70, 60) lies on two edges at once and shows that edges belong to the range. Latitudes
    // 11 and 9 each miss by one degree while their longitudes fit.
    struct {
        const float* range;
        float lon, lat;
        bool inside;
    } cases[] = {{across, 175, 0, true},   {across, -175, 0, true}, {across, 0, 0, false},
                 {across, 175, 11, false}, {across, 185, 0, true},  {plain, 100, 30, true},
                 {plain, 150, 30, false},  {plain, 100, 9, false},  {plain, 70, 60, true},
                 {wrapped, -175, 0, true}, {wrapped, 160, 0, false}};
    for (auto& c : cases)
        EXPECT_EQ(mGraphicComponent::posInGeoRange(c.range, c.lon, c.lat), c.inside)
            << c.lon << ", " << c.lat;
}

TEST_F(DrawingHelpers, FlatGeographicRangeFromTheCanvas) {
    // At scale 1 with zero offsets, device and image coordinates are the same, so the expected
    // values follow from the projection alone.
    mGraphicComponent::scale = 1.0f;
    int old = hMP;
    // The length of one degree along the equator, about 111.32 km. The projection is equidistant,
    // so the same figure serves for latitude.
    const double kmPerDegree = 6378.137 * M_PI / 180;
    hMP = GetMP(5, 400, 300, 100, 0, 0.05f);  // 400 image units = 8000 km
    layoutManager page;
    page.SetWindowRect(0, 0, 800, 600);
    float lonMin, lonMax, latA, latB, lonC = -1, latC = -1;
    EXPECT_EQ(
        mGraphicComponent::getGeographicRange(&page, &lonMin, &lonMax, &latA, &latB, &lonC, &latC),
        0);
    EXPECT_NEAR(lonC, 100, 1e-3);
    EXPECT_NEAR(latC, 0, 1e-3);
    // The left edge lies 400 units from the centre: 8000 / 111.32 is about 71.9 degrees, which
    // gives roughly 28.1, and 171.9 on the right.
    EXPECT_NEAR(lonMin, 100 - 8000 / kmPerDegree, 1e-2);
    EXPECT_NEAR(lonMax, 100 + 8000 / kmPerDegree, 1e-2);
    EXPECT_NEAR(latA, -6000 / kmPerDegree, 1e-2);  // the bottom edge (y down)
    EXPECT_NEAR(latB, 6000 / kmPerDegree, 1e-2);

    // Without a layout the viewport counts, also when it does not start at 0.
    rec->viewportX = 100;
    rec->viewportY = 50;
    mgral::setupProjectionViewport(800, 600);
    EXPECT_EQ(mGraphicComponent::getGeographicRange(nullptr, &lonMin, &lonMax, &latA, &latB, &lonC,
                                                    &latC),
              0);
    // The viewport centre is 100 + 400 = 500, which is 100 units right of the projection's centre.
    // At 0.05 units per km that is 2000 km, about 18 degrees.
    EXPECT_NEAR(lonC, 100 + 2000 / kmPerDegree, 1e-2);  // device x 500 is image x 500
    // The right edge at 900 lies 500 units out, about 89.8 degrees, so the result is near 189.8
    // and is not wrapped back to a negative longitude.
    EXPECT_NEAR(lonMax, 100 + 10000 / kmPerDegree, 1e-2);
    EXPECT_NEAR(latA, -7000 / kmPerDegree, 1e-2);  // device y 650 is 350 units below the origin
    ReleaseMP(hMP);

    // Centred on the date line the centre is not between left and right: lon_max goes up by 360.
    hMP = GetMP(5, 400, 300, 180, 0, 0.05f);
    EXPECT_EQ(mGraphicComponent::getGeographicRange(&page, &lonMin, &lonMax, &latA, &latB, nullptr,
                                                    nullptr),
              0);
    EXPECT_NEAR(lonMin, 180 - 8000 / kmPerDegree, 1e-2);
    EXPECT_NEAR(lonMax, 180 + 8000 / kmPerDegree, 1e-2);
    float range[4] = {lonMin, lonMax, latA, latB};
    // The range just computed is fed back in to show that both functions agree on the notation
    // past 180: -179 counts as 181 and is inside, while 0 is outside on either count.
    EXPECT_TRUE(mGraphicComponent::posInGeoRange(range, 179, 0));
    EXPECT_TRUE(mGraphicComponent::posInGeoRange(range, -179, 0));
    EXPECT_FALSE(mGraphicComponent::posInGeoRange(range, 0, 0));
    ReleaseMP(hMP);
    hMP = old;
}

TEST_F(DrawingHelpers, GlobeRangeFallsBackOnTangentPoints) {
    use_view(GRAPHICS_3D_SPHERE);
    mGraphicComponent::hit_test_obj = 5;
    layoutManager page;
    page.SetWindowRect(0, 0, 800, 600);
    float lonMin = 1, lonMax = 1, latA = 1, latB = 1;
    float x, y, z;
    // The recorder answers with Cartesian points, so the wanted longitude and latitude are
    // converted here, and the function under test has to convert them back.
    auto point = [&](float lon, float lat) {
        geographic2cardisian(6371110.0f, lon, lat, &x, &y, &z);
        return tag_mpoint{x, y, z};
    };
    // Every ray misses and only two tangent points are known: not enough.
    rec->tangentPointsAnswer = {point(150, 0), point(70, 0)};
    EXPECT_EQ(mGraphicComponent::getGeographicRange(&page, &lonMin, &lonMax, &latA, &latB, nullptr,
                                                    nullptr),
              -1);
    // All five rays are tried before the tangent points are asked for, and both queries must name
    // object 5 from hit_test_obj.
    EXPECT_EQ(rec->count("rayIntersectObject"), 5);
    EXPECT_EQ(rec->last("rayIntersectObject")->args[4], 5);
    EXPECT_EQ(rec->last("cameraObjectTangentPoints")->args[0], 5);
    // Four points now span longitudes 70 to 150 and latitudes -40 to 40, and their extremes become
    // the range.
    rec->tangentPointsAnswer = {point(150, 0), point(70, 0), point(110, -40), point(110, 40)};
    EXPECT_EQ(mGraphicComponent::getGeographicRange(&page, &lonMin, &lonMax, &latA, &latB, nullptr,
                                                    nullptr),
              0);
    EXPECT_NEAR(lonMin, 70, 1e-3);
    EXPECT_NEAR(lonMax, 150 + 360, 1e-3);  // the centre missed: it is not between the edges
    EXPECT_NEAR(latA, -40, 1e-3);
    EXPECT_NEAR(latB, 40, 1e-3);
}

TEST_F(DrawingHelpers, DeviceDistancesAndWorldDistances) {
    mGraphicComponent::scale = 1.0f;
    int old = hMP;
    hMP = GetMP(5, 400, 300, 110, 0, 0.01f);  // about 1.11 image units per degree at the equator
    // The result is a squared distance in pixels, cut to an integer. Ten degrees are about 11.1
    // pixels, so the root is compared with a tolerance of one.
    int d = mGraphicComponent::computeDeviceDistanceSqr(110, 0, 120, 0);
    EXPECT_NEAR(std::sqrt(d), 11.1, 1.0);
    // The answer is in degrees: 50 pixels at 1.113 pixels per degree are about 44.9.
    EXPECT_NEAR(mGraphicComponent::computeWorldDistance(110, 0, 50), 50 / 1.113, 1.0);
    // 100 pixels to the right of 110 E crosses the date line.
    EXPECT_NEAR(mGraphicComponent::computeWorldDistance(110, 0, 100), 100 / 1.113, 1.0);
    ReleaseMP(hMP);
    hMP = old;
}

TEST_F(DrawingHelpers, GouraudEnlargement) {
    // The function takes the address of the pointer and may put an enlarged buffer there. The test
    // therefore uses malloc for the input and frees whatever the pointer holds afterwards.
    unsigned char* px = static_cast<unsigned char*>(std::malloc(4));
    unsigned char src[4] = {0, 30, 60, 90};
    std::copy(src, src + 4, px);
    int w = 2, h = 2;
    ASSERT_TRUE(mGraphicComponent::DoGouraudShading(&px, &w, &h, 1, 3));
    // Interpolation fills the gaps between pixels, so a side of n becomes (n - 1) * factor + 1: 1
    // * 3 + 1 = 4.
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 4);
    // Indices 0, 3, 12 and 15 are the corners of the 4 x 4 result and must keep the four source
    // values.
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 30);
    EXPECT_EQ(px[12], 60);
    EXPECT_EQ(px[15], 90);
    EXPECT_EQ(px[1], 10);  // a third of the way along the top row
    std::free(px);

    // A single row and a single pixel read only their own pixels.
    struct {
        int w, h, factor, W, H;
    } sizes[] = {{3, 1, 4, 9, 1}, {1, 3, 2, 1, 5}, {1, 1, 5, 1, 1}, {2, 2, 1, 2, 2}};
    // A side of 1 has no gap to fill and stays 1 whatever the factor, while 3 at factor 4 gives 2
    // * 4 + 1 = 9. Factor 1 leaves the size alone.
    for (auto& s : sizes) {
        size_t n = static_cast<size_t>(s.w) * s.h * 3;
        unsigned char* img = static_cast<unsigned char*>(std::malloc(n));
        // With the same value in all source bytes, any blend of them is again 200. A different
        // value in the result points to a read beyond the source or to a wrong rounding.
        for (size_t i = 0; i < n; ++i) img[i] = static_cast<unsigned char>(200);
        int W = s.w, H = s.h;
        ASSERT_TRUE(mGraphicComponent::DoGouraudShading(&img, &W, &H, 3, s.factor));
        EXPECT_EQ(W, s.W);
        EXPECT_EQ(H, s.H);
        for (int i = 0; i < W * H * 3; ++i)
            ASSERT_EQ(img[i], 200) << s.w << "x" << s.h << " pixel " << i / 3;
        std::free(img);
    }
}

TEST_F(DrawingHelpers, TriangulationRefusesDegeneratePolygons) {
    // The lists start with one and two entries so that the size checks below can show that a
    // refused polygon leaves them untouched.
    std::vector<tagTriangleNode> nodes(1);
    std::vector<tagTriangleElement> triangles(2);
    tag_mpoint two[2] = {{0, 0, 0}, {1, 1, 0}};
    EXPECT_FALSE(mGraphicComponent::triangulatePolygon(two, 2, nodes, triangles));
    tag_mpoint sliver[3] = {{0, 0, 0}, {0.04f, 0, 0}, {0, 0.02f, 0}};  // area 0.0004
    EXPECT_FALSE(mGraphicComponent::triangulatePolygon(sliver, 3, nodes, triangles));
    EXPECT_EQ(nodes.size(), 1u);
    EXPECT_EQ(triangles.size(), 2u);
    tag_mpoint square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    ASSERT_TRUE(mGraphicComponent::triangulatePolygon(square, 4, nodes, triangles));
    float area = 0;
    // The square has area 16 and no triangle may exceed 2, so a single diagonal cut is not enough:
    // at least eight triangles are needed. The summed area shows that they cover the square
    // without gaps or overlaps adding up.
    for (auto& t : triangles) {
        const tagTriangleNode &a = nodes[t.node[0]], &b = nodes[t.node[1]], &c = nodes[t.node[2]];
        // Half the cross product of two edges; the absolute value accepts either direction of
        // travel round the triangle.
        float tri = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        EXPECT_LE(tri, 2.0f + 1e-4);
        area += tri;
    }
    EXPECT_NEAR(area, 16, 1e-3);
}

}  // namespace
