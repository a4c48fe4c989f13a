/*
 * Tests a line between two geographic points: its text form, hit test, drawing and copying. The
 * line keeps its points in a toolkit batch list, made with the projection and view in force at
 * that moment, so a change to either, or to the end points, requires a new recording. The fixture
 * supplies the shared projection handles hMP and hMP3d and a recording toolkit. Most tests read
 * the recorded points back and compare them with positions they project themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "graphics/mGraphicLinesegment.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "util/mGlobe.h"

namespace {

// A recording toolkit on an 800 x 600 flat view over a Lambert projection of China.
class Linesegment : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        // Must come before any line is constructed, as the constructor already projects and
        // records its points.
        use_projection(1, 110, 35);
        mGraphicComponent::scale = 1.0f;
        use_view(GRAPHICS_2D_PLANE);
    }
    void TearDown() override {
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        // use_projection() releases the current handles before it makes new ones, so stale numbers
        // left here would be released a second time by the next test.
        hMP = hMP3d = -1;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    }
    void use_projection(int type, float lon, float lat) {
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        // The flat projection is centred at (400, 300), the middle of the 800 x 600 view. The one
        // for the 3D box is centred on the origin and uses a much smaller scale.
        hMP = GetMP(type, 400, 300, lon, lat, 0.1f);
        hMP3d = GetMP(type, 0, 0, lon, lat, 0.0001f);
        ASSERT_GE(hMP, 0);
    }
    // Changes the view without telling existing lines, so a test can choose whether to call
    // OnDimensionChanged().
    void use_view(GRAPHICS_DIMENSION d) {
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupProjectionViewport(800, 600);
        rec->clear();
    }
    // The points recorded into the element's batch list (one line strip).
    std::vector<tag_mpoint> recorded(const mGraphicLinesegment& l) const {
        // Stays empty when the list holds no strip, which expect_along() then reports as a wrong
        // size.
        std::vector<tag_mpoint> out;
        for (const mgral_recorded_call* c : rec->recordedInto(l.batch_list))
            if (c->name == "drawGeometricObject" && c->args.at(0) == 3) out = c->points;
        return out;
    }
    static tag_mpoint flat(float lon, float lat) {
        tag_mpoint p{0, 0, 0};
        project_world2image(hMP, p.x, p.y, 1, lon, lat);
        return p;
    }
    // The points lie on the line in longitude and latitude, at most a degree apart.
    static void expect_along(const std::vector<tag_mpoint>& points, float x0, float y0, float x1,
                             float y1, tag_mpoint (*place)(float, float) = flat) {
        // From (100, 30) to (120, 35) the length is about 20.6 degrees, which gives 21 steps and
        // 22 points. The small subtraction keeps a whole-number length from being rounded up to an
        // extra step, and the minimum of 1 covers very short lines.
        const int steps = std::max(1, int(std::ceil(std::hypot(x1 - x0, y1 - y0) - 1e-6)));
        ASSERT_EQ(points.size(), size_t(steps) + 1);
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / steps;
            SCOPED_TRACE(i);
            // Interpolation happens in degrees and projection afterwards, so the expected path
            // bends with the projection instead of being a straight chord on the screen.
            expect_at(points[size_t(i)], place(x0 + t * (x1 - x0), y0 + t * (y1 - y0)));
        }
    }
    static tag_mpoint box(float lon, float lat) {
        float x = 0, y = 0;
        project_world2image(hMP3d, x, y, 1, lon, lat);
        return {x, -y, 0.01f};
    }
    static void expect_at(const tag_mpoint& got, const tag_mpoint& want) {
        EXPECT_NEAR(got.x, want.x, 1e-3);
        EXPECT_NEAR(got.y, want.y, 1e-3);
        EXPECT_NEAR(got.z, want.z, 1e-3);
    }
    mgral_recording* rec = nullptr;
};

TEST_F(Linesegment, TextFormRoundTripsWithDefaultsAndOwnStyles) {
    mGraphicLinesegment line(170, 100, 30, 120, 35);
    EXPECT_EQ(line.colour, 0xffff0000u);
    EXPECT_EQ(line.line_width, 4);
    EXPECT_EQ(line.line_style, 0);
    std::ostringstream out;
    out << line;
    // The colour is written as a decimal number: 0xffff0000 is 4294901760.
    EXPECT_EQ(out.str(), "linesegment 170 100 30 120 35 4294901760 4 0\n");

    std::istringstream in("linesegment 171 -170.5 -20.25 10 60 4278190335 2 3855\n");
    in >> line;
    ASSERT_TRUE(in);
    EXPECT_EQ(line.code, 171);
    EXPECT_FLOAT_EQ(line.x0, -170.5f);
    EXPECT_FLOAT_EQ(line.y0, -20.25f);
    EXPECT_FLOAT_EQ(line.x1, 10);
    EXPECT_FLOAT_EQ(line.y1, 60);
    // 4278190335 read back in hexadecimal is 0xff0000ff, and the style 3855 is 0x0f0f.
    EXPECT_EQ(line.colour, 0xff0000ffu);
    EXPECT_EQ(line.line_width, 2);
    EXPECT_EQ(line.line_style, 3855);

    // Another leading word or a short line leaves the element as it was.
    for (const char* bad : {"linestrip 170 1 2 3 4 5 6 7\n", "linesegment 170 1 2 3\n",
                            "linesegment 170 nan 2 3 4 5 6 7\n"}) {
        std::istringstream b(bad);
        // A failed read must set the stream's fail state and change no field, so values may be
        // stored only once the whole line has been accepted.
        b >> line;
        EXPECT_FALSE(b) << bad;
        EXPECT_EQ(line.code, 171) << bad;
        EXPECT_FLOAT_EQ(line.x0, -170.5f) << bad;
    }
}

TEST_F(Linesegment, HitsOnlyAlongTheSegment) {
    // The line runs along latitude 30, so between its ends the distance is simply the difference
    // in latitude: 0.09 is within the tolerance of 0.1 and 0.2 is not. The points at 99.5, 121 and
    // 125 lie on its extension, beyond the ends.
    mGraphicLinesegment line(170, 100, 30, 120, 30);
    struct Case {
        float lon, lat;
        bool hit;
    } cases[] = {{110, 30, true},    {110, 30.09f, true}, {110, 30.2f, false}, {100, 30, true},
                 {99.5f, 30, false}, {121, 30, false},    {125, 30, false}};
    for (const Case& c : cases)
        EXPECT_EQ(line.PointOnObject(c.lon, c.lat, 0.1f), c.hit) << c.lon << ", " << c.lat;
}

TEST_F(Linesegment, RecordsOnceAndDrawsInItsStyleWithEndLabels) {
    mGraphicLinesegment line(170, 100, 30, 120, 35, 0x8000ff00u, 3, 0x0f0f);
    ASSERT_NE(line.batch_list, 0u);
    expect_along(recorded(line), 100, 30, 120, 35);

    // An unusual width set beforehand, so the check further down can tell that Draw() put it back.
    mgral::setLineWidth(1.5f);
    rec->clear();
    line.Draw();
    EXPECT_EQ(rec->count("newBatchList"), 0);
    ASSERT_EQ(rec->count("executeBatchList"), 1);
    EXPECT_EQ(rec->last("executeBatchList")->args[0], line.batch_list);
    const mgral_recorded_call* colour = rec->last("foregroundColor4f");
    ASSERT_NE(colour, nullptr);
    EXPECT_FLOAT_EQ(colour->args[1], 1.0f);  // green, drawn opaque
    EXPECT_FLOAT_EQ(colour->args[3], 1.0f);
    // The first call is the line's own width; a later one restores the previous width, so last()
    // would give 1.5.
    EXPECT_EQ(rec->named("setLineWidth").front()->args[0], 3);
    EXPECT_EQ(rec->named("setLineStyle").front()->args[1], 0x0f0f);
    EXPECT_FLOAT_EQ(mgral::getLineWidth(), 1.5f);  // restored
    EXPECT_EQ(rec->lineStylePattern, 0);
    std::vector<const mgral_recorded_call*> labels = rec->named("drawString");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "(100.0, 30.0)");
    EXPECT_EQ(labels[1]->text, "(120.0, 35.0)");
    EXPECT_NEAR(labels[1]->args[0], flat(120, 35).x, 1e-3);
    EXPECT_NEAR(labels[1]->args[1], flat(120, 35).y, 1e-3);

    // Highlighted, in the highlight colour; back in its own colour after.
    line.set_highlight_status(true);
    rec->clear();
    line.Draw();
    float r, g, b;
    r = float(rec->last("foregroundColor4f")->args[0]);
    g = float(rec->last("foregroundColor4f")->args[1]);
    b = float(rec->last("foregroundColor4f")->args[2]);
    // The highlight colour is split the same way as the line's own, with red in bits 16 to 23,
    // green in 8 to 15 and blue in the lowest byte.
    EXPECT_FLOAT_EQ(r, ((mGraphicComponent::highlight_color >> 16) & 0xff) / 255.0f);
    EXPECT_FLOAT_EQ(g, ((mGraphicComponent::highlight_color >> 8) & 0xff) / 255.0f);
    EXPECT_FLOAT_EQ(b, (mGraphicComponent::highlight_color & 0xff) / 255.0f);
    line.set_highlight_status(false);
    rec->clear();
    line.Draw();
    EXPECT_FLOAT_EQ(float(rec->last("foregroundColor4f")->args[1]), 1.0f);

    // Only the cross-section code is labelled.
    mGraphicLinesegment other(171, 100, 30, 120, 35);
    rec->clear();
    other.Draw();
    EXPECT_EQ(rec->count("drawString"), 0);
}

TEST_F(Linesegment, DrawsAtOnceWithoutABatchList) {
    mgral::uninit();  // no toolkit: no list can be made
    testing::internal::CaptureStderr();
    mGraphicLinesegment line(170, 100, 30, 120, 35);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(line.batch_list, 0u);
    rec = mgral_recording::install();
    use_view(GRAPHICS_2D_PLANE);
    // The toolkit is back by now, but the line still has no list. Draw() sends the strip directly,
    // recorded with list 0, meaning outside any list.
    line.Draw();
    EXPECT_EQ(rec->count("executeBatchList"), 0);
    const mgral_recorded_call* strip = rec->last("drawGeometricObject");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->list, 0u);
    expect_along(strip->points, 100, 30, 120, 35);
    EXPECT_EQ(rec->count("drawString"), 2);
}

TEST_F(Linesegment, RecordedPointsFollowProjectionViewAndSessionChanges) {
    mGraphicLinesegment line(170, 100, 30, 120, 35);
    // The new handles must be in place before OnProjChange(), which records the points again
    // through them.
    use_projection(3, 110, 60);  // polar stereographic
    line.OnProjChange();
    expect_along(recorded(line), 100, 30, 120, 35);

    // A session read moves the recording with the line.
    std::istringstream in("linesegment 170 90 20 95 25 4294901760 4 0\n");
    in >> line;
    expect_along(recorded(line), 90, 20, 95, 25);

    // The box: its own handle, y turned up, just above the floor.
    use_view(GRAPHICS_3D_CUBE);
    line.OnDimensionChanged();
    expect_along(recorded(line), 90, 20, 95, 25, box);

    // The globe, told or not: laid along the line above the surface.
    use_view(GRAPHICS_3D_SPHERE);
    // OnDimensionChanged() is not called here: Draw() has to notice by itself that its list was
    // made for another view.
    line.Draw();
    std::vector<tag_mpoint> points = recorded(line);
    // From (90, 20) to (95, 25) is about 7.07 degrees, hence 8 steps and 9 points.
    ASSERT_EQ(points.size(), 9u);
    for (const tag_mpoint& p : points)
        EXPECT_GT(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z),
                  mGraphicComponent::sphere_radius / 6371110.0f);
    float gx, gy, gz;
    // The line lies at 1.01 times the sphere radius, one percent above the surface, so the globe
    // does not cover it.
    geographic2cardisian(mGraphicComponent::sphere_radius * 1.01f, 90, 20, &gx, &gy, &gz);
    expect_at(points.front(), {gx, gy, gz});
    EXPECT_EQ(rec->count("drawString3"), 2);
}

TEST_F(Linesegment, MovesClonesAndAssignsWithTheirOwnLists) {
    mGraphicLinesegment line(170, 100, 30, 120, 35);
    // Longitude moves by 2 and latitude by -1; the third offset has no effect on the four
    // coordinates. The recording follows without a separate notification.
    line.OffsetPosition(2, -1, 5);
    EXPECT_FLOAT_EQ(line.x0, 102);
    EXPECT_FLOAT_EQ(line.y0, 29);
    EXPECT_FLOAT_EQ(line.x1, 122);
    EXPECT_FLOAT_EQ(line.y1, 34);
    expect_along(recorded(line), 102, 29, 122, 34);

    std::unique_ptr<mGraphicComponent> copy(line.Clone());
    auto* clone = dynamic_cast<mGraphicLinesegment*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->id, line.id);
    // The clone shares the id but not the batch list, so deleting one line leaves the other's
    // recording in place.
    EXPECT_NE(clone->batch_list, line.batch_list);
    expect_along(recorded(*clone), 102, 29, 122, 34);

    mGraphicLinesegment other(171, 0, 0, 1, 1);
    const unsigned int old = other.batch_list;
    other = line;
    EXPECT_EQ(other.code, 170);
    // The toolkit may give the freed number to the new list, so an equal number is accepted; a
    // different one requires that the old list is no longer live.
    EXPECT_TRUE(old == other.batch_list || !rec->isLiveList(old));  // the old list went
    EXPECT_TRUE(rec->isLiveList(other.batch_list));
}

}  // namespace
