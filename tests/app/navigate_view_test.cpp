// The navigation views driven by events, on the recording toolkit (whose view maths is the
// OpenGL backend's) with a fake adaptor; the globe is picked by a real ray-sphere test.
#include <gtest/gtest.h>

#include <cmath>

#include "app/mgui2/mguiAdaptor.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/trackball.h"
#include "graphics/mGraphicComponent.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// Feeds hand-made mouse events to the flat and globe navigation views and checks the scale,
// offsets, translation and quaternion they end up with, without opening a window. Events go
// through send() into the view's handle(), and drag() strings three of them together. On the globe
// each redraw request loads the view's new transform into the toolkit, so the next pick already
// meets the moved globe. The toolkit pointer and the flags of mGraphicComponent are shared by all
// tests, which is why each fixture sets up the toolkit afresh. W and H are the viewport of both
// fixtures.
const int W = 800, H = 600;

// Identity conversions; a repaint loads the 3D view's transform as the canvas does.
struct FakeAdaptor : mguiAdaptor {
    // Stays null in the flat tests, where a redraw is only counted. The globe fixture sets it
    // before its first load(), which uses the pointer without a check.
    mguiNavigateView3D* view3d = nullptr;
    int redraws = 0, swaps = 0, current = 0;
    void convert_coordinate_dev2gl(int x, int y, float* tx, float* ty) override {
        *tx = float(x);
        *ty = float(y);
    }
    void convert_coordinate_dev2log(int, int, int*, int*) override {}
    // Loads at once instead of queueing a paint, so a pick made straight after an event sees the
    // result of that event.
    void post_redraw(bool) override {
        ++redraws;
        if (view3d) load();
    }
    void load() {
        float s[3] = {view3d->scale, view3d->scale, view3d->scale};
        mgral::setupModelView3(view3d->quaternion, s, view3d->translation);
    }
    void post_message(const void*, unsigned, const void*) override {}
    void make_current() override { ++current; }
    void swap_buffer() override { ++swaps; }
    void draw_rubberband_rect(int, int, int, int, int, int) override {}
    int produce_textentry_dialog(const char*, char*) override { return 0; }
};

// Picks the unit globe in model coordinates along the eye ray, as the backend does.
struct GlobePicker : mgral_recording {
    // Takes the eye and the ray from view space to model space and solves |o + t d| = 1 there.
    // Moving the globe thus changes the ray and not the sphere. For an eye 3 from the centre
    // looking straight at it, b = -3, c = 8, disc = 1 and t = 2, so the hit is on the near side.
    int rayIntersectObject(float* ray, unsigned int, float* hit, float* distance) override {
        float o[4] = {0, 0, 0, 1}, d[4] = {ray[0], ray[1], ray[2], ray[3]};
        view.view2World(o);
        view.world2Model(o);
        view.view2World(d);
        view.world2Model(d);
        // The view's scale changes the length of the direction. It must be one again, because the
        // quadratic below leaves out the factor d·d.
        const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) d[i] /= n;
        const float b = o[0] * d[0] + o[1] * d[1] + o[2] * d[2];
        const float c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - 1;
        const float disc = b * b - c;
        if (disc < 0) return 0;
        const float t = -b - std::sqrt(disc);
        // The nearer crossing lies behind the eye. This also covers an eye inside the globe, where
        // c is negative and the root is larger than |b|, so such an eye picks nothing.
        if (t < 0) return 0;
        for (int i = 0; i < 3; ++i) hit[i] = o[i] + t * d[i];
        hit[3] = 1;
        if (distance) *distance = t;
        return 1;
    }
};

struct HitObject : mGraphicComponent {
    void Draw() override {}
    void OnProjChange() override {}
    // GlobePicker ignores this id and tests its own unit sphere, so the number has no effect on
    // where a ray hits.
    unsigned int getHitTestObject() const override { return 5; }
};

// Returns what the view's handle() answers, which tells the tests whether the view took the event.
bool send(mguiView& view, mgui_event_type type, mgui_button button, int x, int y,
          mgui_modifier modifier = MODIFIER_NULL) {
    mgui_event e(type);
    e.button = button;
    e.modifier = modifier;
    e.wx = x;
    e.wy = y;
    e.fy = float(y);
    return view.handle(e);
}

// The move carries neither button nor modifier, so the view has to remember from the press which
// kind of drag is going on. The whole distance is covered in a single move.
void drag(mguiView& view, mgui_button button, int x0, int y0, int x1, int y1,
          mgui_modifier modifier = MODIFIER_NULL) {
    send(view, BUTTON_DOWN, button, x0, y0, modifier);
    send(view, MOTION, BUTTON_NULL, x1, y1);
    send(view, BUTTON_UP, button, x1, y1, modifier);
}

class FlatView : public testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mgral::setDimension(0);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        view.viewport_width = W;
        view.viewport_height = H;
        view.scale = 2;
        view.offset_x = 30;
        view.offset_y = -40;
    }
    void TearDown() override { mgral::toolkit(0, nullptr); }
    // Image point under a window pixel.
    float image_x(float x) const { return (x - view.offset_x) / view.scale; }
    // Inverts window = image * scale + offset. With the values from SetUp the pixel (250, 410)
    // lies on image point (110, 225).
    float image_y(float y) const { return (y - view.offset_y) / view.scale; }

    mgral_recording* rec = nullptr;
    FakeAdaptor adaptor;
    // Declared after the adaptor whose address it takes, so the view is destroyed first.
    mguiNavigateView view{1, &adaptor, nullptr};
};

}  // namespace

TEST_F(FlatView, DoubleClicksZoomAboutThePointer) {
    const float ix = image_x(250), iy = image_y(410);
    EXPECT_TRUE(send(view, BUTTON_DOUBLE_DOWN, BUTTON_LEFT, 250, 410));
    // One step is a factor of 1.2. To keep image point (110, 225) under the pointer, the offsets
    // must become 250 - 110 * 2.4 = -14 and 410 - 225 * 2.4 = -130.
    EXPECT_FLOAT_EQ(view.scale, 2.4f);
    EXPECT_NEAR(image_x(250), ix, 1e-4f);
    EXPECT_NEAR(image_y(410), iy, 1e-4f);
    EXPECT_TRUE(send(view, BUTTON_DOUBLE_DOWN, BUTTON_RIGHT, 250, 410));
    EXPECT_NEAR(view.scale, 2.0f, 1e-5f);
    EXPECT_NEAR(image_x(250), ix, 1e-4f);
    EXPECT_EQ(adaptor.redraws, 2);
    // The wheel is the same double click.
    send(view, WHEEL_UP, BUTTON_NULL, 250, 410);
    EXPECT_NEAR(view.scale, 2.4f, 1e-5f);
    send(view, WHEEL_DOWN, BUTTON_NULL, 250, 410);
    EXPECT_NEAR(view.scale, 2.0f, 1e-5f);
    send(view, BUTTON_DOUBLE_DOWN, BUTTON_MIDDLE, 250, 410);
    EXPECT_NEAR(view.scale, 2.0f, 1e-5f);
}

TEST_F(FlatView, ZoomStopsAtTheLimits) {
    // Beyond a limit only the step leading further out of range is refused, and the scale is not
    // pulled back into range. At 0.04 zooming out does nothing while zooming in gives 0.048; at
    // 60000 zooming in does nothing while zooming out gives 50000.
    struct Case {
        float scale;
        mgui_button button;
        float want;
    } cases[] = {
        {0.04f, BUTTON_RIGHT, 0.04f},
        {0.04f, BUTTON_LEFT, 0.048f},
        {60000, BUTTON_LEFT, 60000},
        {60000, BUTTON_RIGHT, 50000},
    };
    for (const Case& c : cases) {
        view.scale = c.scale;
        send(view, BUTTON_DOUBLE_DOWN, c.button, 400, 300);
        EXPECT_NEAR(view.scale, c.want, c.want * 1e-5f) << c.scale << " button " << c.button;
    }
    // Dragging keeps to them too.
    view.scale = 0.05f;
    drag(view, BUTTON_MIDDLE, 400, 0, 400, 600);
    EXPECT_FLOAT_EQ(view.scale, 0.05f);
}

TEST_F(FlatView, BandZoom) {
    // 1/20 of the window wide: ignored.
    drag(view, BUTTON_RIGHT, 100, 100, 140, 130, MODIFIER_CTRL);
    EXPECT_FLOAT_EQ(view.scale, 2);
    EXPECT_FLOAT_EQ(view.offset_x, 30);
    EXPECT_FALSE(view.banding);
    // 1/4 wide: zooms by 4 and centres the band; the corner keeps the window's shape.
    const float cx = image_x(200), cy = image_y(175);
    send(view, BUTTON_DOWN, BUTTON_RIGHT, 100, 100, MODIFIER_CTRL);
    // Emptied after the press, so that the calls and counts checked below come from the one move.
    rec->clear();
    adaptor.swaps = adaptor.current = 0;
    EXPECT_TRUE(send(view, MOTION, BUTTON_NULL, 300, 240));
    EXPECT_EQ(view.band_corner_x, 300);
    // The pointer is at y = 240, but a band 200 wide in an 800 by 600 window must be 150 high,
    // which puts the corner at 250.
    EXPECT_EQ(view.band_corner_y, 250);
    // The preview: the frame, then a red loop through the band's corners in image coordinates.
    const mgral_recorded_call* loop = rec->last("drawGeometricObject");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->args[0], 2);
    ASSERT_EQ(loop->points.size(), 4u);
    // In image coordinates the band runs from x = 35 to x = 135 and its lower edge is at y = 145.
    EXPECT_FLOAT_EQ(loop->points[0].x, image_x(100));
    EXPECT_FLOAT_EQ(loop->points[1].y, image_y(250));
    EXPECT_FLOAT_EQ(loop->points[2].x, image_x(300));
    EXPECT_EQ(rec->color[0], 1);
    EXPECT_EQ(rec->color[1], 0);
    EXPECT_EQ(adaptor.swaps, 1);
    EXPECT_EQ(adaptor.current, 1);
    send(view, BUTTON_UP, BUTTON_RIGHT, 300, 240, MODIFIER_CTRL);
    // The window is 800 / 200 = 4 times as wide as the band, so the scale goes from 2 to 8. The
    // band's middle, pixel (200, 175) before the zoom, must then lie at the window's centre.
    EXPECT_FLOAT_EQ(view.scale, 8);
    EXPECT_NEAR(image_x(400), cx, 1e-4f);
    EXPECT_NEAR(image_y(300), cy, 1e-4f);
}

TEST_F(FlatView, MiddleDragZoomsInRoamModeAndPansOutsideIt) {
    // Taken at the release point, since the zoom keeps the image point under the moving pointer
    // and not the one under the press.
    const float ix = image_x(400), iy = image_y(0);
    drag(view, BUTTON_MIDDLE, 400, 600, 400, 0);
    // A drag up the full window height multiplies the scale by five.
    EXPECT_NEAR(view.scale, 10, 1e-4f);
    EXPECT_NEAR(image_x(400), ix, 1e-3f) << "about the pointer";
    EXPECT_NEAR(image_y(0), iy, 1e-3f);
    view.roam = false;
    view.scale = 2;
    view.offset_y = -40;
    drag(view, BUTTON_MIDDLE, 400, 600, 400, 0);
    EXPECT_FLOAT_EQ(view.scale, 2);
    // The same drag now shifts the map by its 600 pixels upwards, from -40 to -640.
    EXPECT_FLOAT_EQ(view.offset_y, -640);
}

TEST_F(FlatView, APanEndsOnTheReleaseOfItsButton) {
    // The left button pans in both modes. The middle one is listed only without roam, because in
    // roam mode it zooms.
    struct Case {
        bool roam;
        mgui_button button;
    } cases[] = {{true, BUTTON_LEFT}, {false, BUTTON_LEFT}, {false, BUTTON_MIDDLE}};
    for (const Case& c : cases) {
        view.roam = c.roam;
        view.offset_x = 30;
        view.offset_y = -40;
        send(view, BUTTON_DOWN, c.button, 100, 100);
        EXPECT_FALSE(mGraphicComponent::update_content)
            << "layers skip content updates while dragging";
        send(view, MOTION, BUTTON_NULL, 150, 120);
        EXPECT_FLOAT_EQ(view.offset_x, 80);
        EXPECT_FLOAT_EQ(view.offset_y, -20);
        // Another button's release leaves the pan going.
        send(view, BUTTON_UP, c.button == BUTTON_LEFT ? BUTTON_MIDDLE : BUTTON_LEFT, 150, 120);
        EXPECT_TRUE(view.panning);
        send(view, BUTTON_UP, c.button, 150, 120);
        EXPECT_FALSE(view.panning) << "roam " << c.roam << " button " << c.button;
        EXPECT_TRUE(mGraphicComponent::update_content);
        // Mouse tracking goes on sending moves: the map stays.
        EXPECT_FALSE(send(view, MOTION, BUTTON_NULL, 300, 300));
        EXPECT_FLOAT_EQ(view.offset_x, 80);
    }
}

namespace {

class GlobeView : public testing::Test {
  protected:
    void SetUp() override {
        rec = new GlobePicker;
        // Put in by hand instead of through install(), so that picks reach the override in
        // GlobePicker.
        mgral::_instance = rec;
        mgral::setDimension(2);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
        adaptor.view3d = &view;
        view.viewport_width = W;
        view.viewport_height = H;
        view.meridian_upright = false;
        view.set_hit_test_object(&globe);
        // Needed before the first event: until a redraw is asked for, nothing else loads the
        // view's transform for picking.
        adaptor.load();
    }
    void TearDown() override { mgral::toolkit(0, nullptr); }
    // Gives the surface point under a pixel in the globe's own coordinates, which turn with it, so
    // a grabbed point keeps its values through a drag. False means the pixel is off the globe.
    bool model_point(int x, int y, float* p) {
        return view.convert_coordinate_screen2viewspace(x, y, p, p + 1, p + 2, 0);
    }
    // Measured in model units, where the globe's radius is 1 at every scale, so a result above 1
    // means the eye is outside.
    float eye_distance() {
        float e[4];
        rec->view.eyeInModel(e);
        return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    }

    GlobePicker* rec = nullptr;
    FakeAdaptor adaptor;
    HitObject globe;
    mguiNavigateView3D view{1, &adaptor, nullptr};
};

float angle_between(const float* a, const float* b) {
    // Rounding can lift the cosine of two nearly equal directions just above 1, for which acos
    // gives NaN.
    return std::acos(std::min(1.0f, vdot(a, b) / (vlength(a) * vlength(b))));
}

}  // namespace

TEST_F(GlobeView, TheSurfaceFollowsThePointer) {
    // Start from a turned globe so that the test does not pass on the identity alone.
    float axis[3] = {0.3f, 1, 0.2f};
    axis_to_quat(axis, 0.6f, view.quaternion);
    adaptor.load();
    float grabbed[3], target[3];
    ASSERT_TRUE(model_point(380, 280, grabbed));
    ASSERT_TRUE(model_point(470, 350, target));
    float wa[3], wb[3];
    // Both points are picked before the drag, because the redraw it causes changes the transform
    // they are measured in.
    ASSERT_TRUE(view.convert_coordinate_screen2viewspace(380, 280, wa, wa + 1, wa + 2, 1));
    ASSERT_TRUE(view.convert_coordinate_screen2viewspace(470, 350, wb, wb + 1, wb + 2, 1));
    const float theta = angle_between(wa, wb);
    float before[4];
    std::copy(view.quaternion, view.quaternion + 4, before);

    send(view, BUTTON_DOWN, BUTTON_LEFT, 380, 280);
    EXPECT_TRUE(view.rotating);
    send(view, MOTION, BUTTON_NULL, 470, 350);
    float now[3];
    ASSERT_TRUE(model_point(470, 350, now));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(now[i], grabbed[i], 1e-3f) << "the grabbed point is under the pointer";
    // The turn between the two views is the angle between the two points.
    const float inverse_before[4] = {-before[0], -before[1], -before[2], before[3]};
    float change[4];
    add_quats(inverse_before, view.quaternion, change);
    // The last component of a unit quaternion is the cosine of half the turn, and q and -q are the
    // same turn, hence fabs. Theta is the smallest turn that carries one point to the other, so
    // any extra spin about the pointer would show as a larger angle.
    EXPECT_NEAR(2 * std::acos(std::min(1.0f, std::fabs(change[3]))), theta, 1e-3f);
    send(view, BUTTON_UP, BUTTON_LEFT, 470, 350);
    EXPECT_FALSE(view.rotating);
}

TEST_F(GlobeView, UprightHorizontalDragTurnsAboutThePolarAxisOnly) {
    view.meridian_upright = true;
    float x_axis[3] = {1, 0, 0};
    axis_to_quat(x_axis, 0.5f, view.quaternion);  // north tilted towards the viewer
    adaptor.load();
    // Gives the direction in which the current quaternion puts the y axis, the globe's polar axis;
    // an unturned globe gives (0, 1, 0). A turn about that axis leaves it where it is.
    auto polar = [&](float* p) {
        const float* q = view.quaternion;
        vset(p, 2 * (q[0] * q[1] + q[2] * q[3]), 1 - 2 * (q[0] * q[0] + q[2] * q[2]),
             2 * (q[1] * q[2] - q[0] * q[3]));
    };
    float axis_before[3], axis_after[3], q_before[4];
    polar(axis_before);
    std::copy(view.quaternion, view.quaternion + 4, q_before);
    for (bool on_globe : {true, false}) {
        // Row 300 grabs the surface and row 20 passes above it, so both ways of turning are held
        // to the upright rule.
        const int y = on_globe ? 300 : 20;
        send(view, BUTTON_DOWN, BUTTON_LEFT, 300, y);
        send(view, MOTION, BUTTON_NULL, 340, y);
        send(view, MOTION, BUTTON_NULL, 390, y);
        send(view, BUTTON_UP, BUTTON_LEFT, 390, y);
        polar(axis_after);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(axis_after[i], axis_before[i], 1e-4f) << "on globe " << on_globe;
        // The four-component dot product is the cosine of half the turn between the two views.
        // Below 0.9999 the globe has turned by more than about 0.028 radians.
        EXPECT_LT(std::fabs(vdot(view.quaternion, q_before) + view.quaternion[3] * q_before[3]),
                  0.9999f)
            << "the globe turned";
        std::copy(view.quaternion, view.quaternion + 4, q_before);
    }
}

TEST_F(GlobeView, ADragOffTheGlobeUsesTheTrackball) {
    send(view, BUTTON_DOWN, BUTTON_LEFT, 400, 300);
    send(view, MOTION, BUTTON_NULL, 10, 10);  // off the globe
    float q[4];
    // The trackball takes window positions from -1 to 1 with y pointing up: (400, 300) becomes (0,
    // 0) and (10, 10) becomes about (-0.975, 0.967).
    trackball(q, 400 * 2.0f / W - 1, (H - 300) * 2.0f / H - 1, 10 * 2.0f / W - 1,
              (H - 10) * 2.0f / H - 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(view.quaternion[i], q[i], 1e-5f);
}

TEST_F(GlobeView, WheelStepsZoomAboutThePointerAndStayOutsideTheGlobe) {
    // Off the globe a double click does nothing.
    send(view, BUTTON_DOUBLE_DOWN, BUTTON_LEFT, 5, 5);
    EXPECT_EQ(view.scale, 1);
    float grabbed[3];
    ASSERT_TRUE(model_point(430, 280, grabbed));
    for (int step = 0; step < 8; ++step) {
        send(view, BUTTON_DOUBLE_DOWN, BUTTON_LEFT, 430, 280);
        float now[3];
        ASSERT_TRUE(model_point(430, 280, now)) << step;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], grabbed[i], 2e-3f) << "step " << step;
        EXPECT_GT(eye_distance(), 1.0f) << "step " << step;
    }
    EXPECT_GT(view.scale, 1.5f);
    // Each step can multiply the scale by 1.1, which over a hundred steps would be more than ten
    // thousandfold, so only the stop at the surface keeps the eye outside.
    for (int step = 0; step < 100; ++step) send(view, WHEEL_UP, BUTTON_NULL, 430, 280);
    EXPECT_GT(eye_distance(), 1.0f);
    EXPECT_TRUE(std::isfinite(view.scale));
    const float in = view.scale;
    send(view, WHEEL_DOWN, BUTTON_NULL, 430, 280);
    // A step back has its full effect at once, so reaching the stop does not leave the zoom stuck.
    EXPECT_NEAR(view.scale, in / 1.1f, in * 1e-4f);
}

TEST_F(GlobeView, MiddleDragZoomsUntilTheCameraMeetsTheSurface) {
    drag(view, BUTTON_MIDDLE, 400, 600, 400, 0);
    EXPECT_GT(view.scale, 1.5f);
    // A drag of this length multiplies the flat map's scale by five; here the surface ends the
    // zoom earlier.
    EXPECT_LT(view.scale, 5.0f);
    EXPECT_GT(eye_distance(), 1.0f);
    const float zoomed = view.scale;
    drag(view, BUTTON_MIDDLE, 400, 0, 400, 600);
    EXPECT_LT(view.scale, zoomed);
}

TEST_F(GlobeView, RightDragPans) {
    float grabbed[3];
    ASSERT_TRUE(model_point(400, 300, grabbed));
    drag(view, BUTTON_RIGHT, 400, 300, 460, 300);
    EXPECT_GT(view.translation[0], 0.1f);
    EXPECT_NEAR(view.translation[1], 0, 1e-4f);
    float now[3];
    ASSERT_TRUE(model_point(460, 300, now));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(now[i], grabbed[i], 0.05f) << "the centre point moved with the pointer";
    // Off the globe the pan is proportional to the window.
    const float x0 = view.translation[0];
    drag(view, BUTTON_RIGHT, 10, 10, 50, 30);
    // The window's width counts as 2, so 40 of 800 pixels add 0.1. Window y grows downwards, so 20
    // of 600 pixels give about -0.067, counted from zero because the first drag was level.
    EXPECT_NEAR(view.translation[0], x0 + 2.0f * 40 / W, 1e-5f);
    EXPECT_NEAR(view.translation[1], -2.0f * 20 / H, 1e-5f);
    // Other buttons with modifiers start nothing.
    EXPECT_FALSE(send(view, BUTTON_DOWN, BUTTON_RIGHT, 10, 10, MODIFIER_SHIFT));
    // The refused press has started no drag, so the move after it is not taken either.
    EXPECT_FALSE(send(view, MOTION, BUTTON_NULL, 40, 40));
}
