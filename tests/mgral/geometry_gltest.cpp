// Geometric objects: kind conversions, tessellated fills, dashed lines.
#include <cmath>
#include <vector>

#include "backend_fixture.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListItem.h"

namespace {

// Reads the item's vertices back from its GL buffer, so the tests see what was stored there and
// not what was passed in. Needs a current GL context and leaves no array buffer bound.
std::vector<tag_mpoint> positions(const glBatchListItem& item) {
    std::vector<tag_mpoint> out(static_cast<size_t>(item.vertexCount));
    glBindBuffer(GL_ARRAY_BUFFER, *item.positionBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, out.size() * sizeof(tag_mpoint), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

bool same(const tag_mpoint& a, float x, float y) { return a.x == x && a.y == y; }

// Sums the cross products of neighbouring corners, the modulo joining the last corner to the
// first. The absolute value makes the direction of the outline irrelevant. For (0,0), (3,0), (0,3)
// the sum is 9 and the area 4.5.
double shoelace(const std::vector<tag_mpoint>& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const tag_mpoint& a = p[i];
        const tag_mpoint& b = p[(i + 1) % p.size()];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(s) / 2;
}

// Pixel centres of a W x H frame with a positive winding number: the area
// the positive winding rule fills, counted independently of GLU.
int positiveWindingPixels(const std::vector<tag_mpoint>& p, int w, int h) {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double px = x + 0.5, py = y + 0.5;
            int wn = 0;
            for (size_t i = 0; i < p.size(); ++i) {
                const tag_mpoint& a = p[i];
                const tag_mpoint& b = p[(i + 1) % p.size()];
                double cross = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
                // Counts the edges crossed by a ray from the pixel centre towards larger x: +1
                // where y grows along the edge, -1 where it falls. The half-open test on y keeps a
                // corner between two rising edges from counting twice and skips horizontal edges.
                if (a.y <= py && b.y > py && cross > 0) ++wn;
                if (a.y > py && b.y <= py && cross < 0) --wn;
            }
            // A simple outline running the other way round gives -1 inside and so counts no
            // pixels.
            if (wn > 0) ++n;
        }
    return n;
}

}  // namespace

class GeometryTest : public BackendTest {
  protected:
    // Records one call and returns the list's items.
    template <class F>
    std::vector<glBatchListItem> record(F draw) {
        // The calls made by draw land in the list because it is open around them. The list is not
        // deleted here, as positions() reads the buffers of the returned items later.
        unsigned int id = mgral::newBatchList();
        draw();
        mgral::endBatchList();
        return tk->batchListBuilder()->list(id)->items;
    }
};

TEST_F(GeometryTest, KindsWithoutCorePrimitivesBecomeTriangles) {
    tag_mpoint square[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 0}, {6, 6, 0}};
    // Corners 0 to 3 become the triangles 0-1-2 and 0-2-3, which share the diagonal from corner 0.
    auto quads = record([&] { mgral::drawGeometricObject(7, square, 6); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].mode, 4u);
    std::vector<tag_mpoint> q = positions(quads[0]);
    ASSERT_EQ(q.size(), 6u);  // the two leftover points are ignored
    EXPECT_TRUE(same(q[0], 0, 0) && same(q[1], 1, 0) && same(q[2], 1, 1));
    EXPECT_TRUE(same(q[3], 0, 0) && same(q[4], 1, 1) && same(q[5], 0, 1));

    tag_mpoint tri[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    // The fan starts at the average of the corners, (0 + 3 + 0) / 3 = 1 in x and y, and repeats
    // the first corner to close the shape: 1 + 3 + 1 = 5 vertices.
    auto fan = record([&] { mgral::drawGeometricObject(9, tri, 3); });
    EXPECT_EQ(fan[0].mode, 6u);
    std::vector<tag_mpoint> f = positions(fan[0]);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_TRUE(same(f[0], 1, 1) && same(f[1], 0, 0) && same(f[2], 3, 0) && same(f[3], 0, 3) &&
                same(f[4], 0, 0));

    tag_mpoint strip[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // Each pair of points comes out swapped, 1-0 and then 3-2. The four different x values make
    // the order visible.
    auto qs = record([&] { mgral::drawGeometricObject(8, strip, 4); });
    EXPECT_EQ(qs[0].mode, 5u);
    std::vector<tag_mpoint> s = positions(qs[0]);
    EXPECT_TRUE(same(s[0], 1, 0) && same(s[1], 0, 0) && same(s[2], 3, 0) && same(s[3], 2, 0));

    unsigned int idx[6] = {0, 1, 2, 0, 2, 3};
    // With indices the points are not expanded: the four vertices stay as given, and the six
    // indices already spell out two triangles.
    auto indexed = record([&] { mgral::drawGeometricObject(7, square, 4, idx, 6); });
    EXPECT_EQ(indexed[0].mode, 4u);
    EXPECT_EQ(indexed[0].vertexCount, 4);
    EXPECT_EQ(indexed[0].indexCount, 6);

    // Neither kind may add an item to the list, not even an empty one.
    auto none = record([&] {
        mgral::drawGeometricObject(10, square, 4);
        mgral::drawGeometricObject(-1, square, 4);
    });
    EXPECT_TRUE(none.empty());
}

TEST_F(GeometryTest, ImmediateDrawingKeepsTheFrontFace) {
    // GL_CW is not GL's default, so a draw call that reset the front face to the default would be
    // noticed.
    glFrontFace(GL_CW);
    tag_mpoint tri[3] = {{10, 10, 0}, {40, 10, 0}, {10, 40, 0}};
    mgral::foregroundColor3f(0, 0, 0);
    mgral::drawGeometricObject(4, tri, 3);
    GLint face = 0;
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CW);
    // Both legs are 30 pixels long, which gives an area of about 450; the limit of 400 leaves room
    // for edge pixels.
    EXPECT_GT(countColor(frame(), 0, 0, 0), 400);  // drawn at once
}

TEST_F(GeometryTest, TessellatedConvexFillKeepsItsColour) {
    std::vector<tag_mpoint> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.push_back(
            {float(60 + 30 * std::cos(i * M_PI / 3)), float(60 + 30 * std::sin(i * M_PI / 3)), 0});
    auto items = record([&] {
        mgral::newTesselation();
        mgral::foregroundColor3f(0, 0.5f, 0);
        mgral::addTesselationPolygon(hexagon.data(), 6);
        // The hexagon is already added in green, so this later change to red must not reach it.
        mgral::foregroundColor3f(1, 0, 0);
        tag_mpoint two[2] = {{0, 0, 0}, {1, 1, 0}};
        testing::internal::CaptureStderr();
        mgral::addTesselationPolygon(two, 2);  // no triangle, no message
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        mgral::endTesselation();
    });
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].vertexCount, 3 * 4);  // n - 2 triangles
    EXPECT_FLOAT_EQ(items[0].color.y, 0.5f);
    EXPECT_EQ(countColor(frame(), 255, 255, 255), W * H) << "recording draws nothing";
}

TEST_F(GeometryTest, ConcaveAndSelfIntersectingFillsCoverTheirArea) {
    // A concave "C" shape, counter-clockwise on screen.
    std::vector<tag_mpoint> c = {{20, 10, 0}, {140, 10, 0}, {140, 40, 0},  {60, 40, 0},
                                 {60, 80, 0}, {140, 80, 0}, {140, 110, 0}, {20, 110, 0}};
    // A five-pointed star drawn as one self-intersecting outline: every part,
    // the centre included, has a positive winding number.
    std::vector<tag_mpoint> star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees pass over one tip each time, which makes the five edges cross. The
        // first tip is at (80, 62 - 55) = (80, 7).
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({float(80 + 55 * std::cos(a)), float(62 + 55 * std::sin(a)), 0});
    }
    // The star's expected area comes from the pixel count because its outline winds twice round
    // the centre, which a shoelace sum would therefore count twice.
    struct {
        const char* name;
        std::vector<tag_mpoint> outline;
        double expected;
    } cases[] = {{"concave", c, shoelace(c)},
                 {"star", star, double(positiveWindingPixels(star, W, H))}};
    // Checks the two area measures against each other: 120 * 100 less the 80 * 40 notch is 8800.
    EXPECT_NEAR(shoelace(c), positiveWindingPixels(c, W, H), 1.0);
    for (auto& k : cases) {
        clear(1, 1, 1);
        mgral::foregroundColor3f(0, 0, 1);
        testing::internal::CaptureStderr();
        mgral::newTesselation();
        mgral::addTesselationPolygon(k.outline.data(), static_cast<int>(k.outline.size()));
        mgral::endTesselation();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << k.name;
        QImage img = frame();
        gltest_save_png(img, std::string("mgral_tessellation_") + k.name);
        int covered = countColor(img, 0, 0, 255, 0);
        EXPECT_NEAR(covered, k.expected, 0.02 * k.expected) << k.name;
    }
}

TEST_F(GeometryTest, DashedLineReadsBackWithGaps) {
    // 8 pixels on, 8 off, along a horizontal line through pixel centres.
    tag_mpoint line[3] = {{0, 30.5f, 0}, {64, 30.5f, 0}, {160, 30.5f, 0}};
    mgral::foregroundColor3f(0, 0, 0);
    mgral::setLineStyle(1, 0x00FF);
    mgral::drawGeometricObject(3, line, 3);
    // Solid again, and stretched: factor 2 makes 16-pixel dashes.
    mgral::setLineStyle(0, 0);
    tag_mpoint solid[2] = {{0, 60.5f, 0}, {160, 60.5f, 0}};
    mgral::drawGeometricObject(3, solid, 2);
    mgral::setLineStyle(2, 0x00FF);
    tag_mpoint wide[2] = {{0, 90.5f, 0}, {160, 90.5f, 0}};
    mgral::drawGeometricObject(1, wide, 2);
    mgral::setLineStyle(0, 0);
    QImage img = frame();
    gltest_save_png(img, "mgral_dashed_lines");
    auto dark = [&](int x, int y) { return qRed(img.pixel(x, y)) < 128; };
    int on = 0, runs = 0;
    for (int x = 0; x < W; ++x) {
        if (dark(x, 30)) ++on;
        // A run starts at a dark pixel whose left neighbour is light. Testing x == 0 first keeps
        // the lookup from reading column -1.
        if (dark(x, 30) && (x == 0 || !dark(x - 1, 30))) ++runs;
    }
    EXPECT_NEAR(on, W / 2, 4);
    EXPECT_EQ(runs, W / 16);  // the pattern runs on across the strip's inner vertex
    // Positions repeat every 16 pixels: 66 is 2 into its period and so in a dash, while 75 is 11
    // into its period and in a gap.
    for (int x : {2, 5, 66, 70, 130}) EXPECT_TRUE(dark(x, 30)) << x;
    for (int x : {10, 14, 75, 90}) EXPECT_FALSE(dark(x, 30)) << x;
    for (int x = 0; x < W; ++x) EXPECT_TRUE(dark(x, 60)) << x;
    // The first dash now covers x = 0 to 15 and the gap 16 to 31.
    EXPECT_TRUE(dark(4, 90) && dark(14, 90));
    EXPECT_FALSE(dark(20, 90) || dark(30, 90));
}

TEST_F(GeometryTest, DashesFollowTheZoom) {
    // Model units scaled by 4: a 2-unit dash becomes 8 pixels on screen.
    mgral::setupModelView(0, 0.5f, 4, 4);
    tag_mpoint line[2] = {{0, 10, 0}, {40, 10, 0}};
    mgral::foregroundColor3f(0, 0, 0);
    mgral::setLineStyle(1, 0x00FF);
    mgral::drawGeometricObject(1, line, 2);
    mgral::setLineStyle(0, 0);
    QImage img = frame();
    auto dark = [&](int x) { return qRed(img.pixel(x, 40)) < 128; };
    // Were the pattern measured in model units, the first dash would reach x = 32, and pixels 11
    // and 27 would be dark.
    EXPECT_TRUE(dark(3) && dark(20) && dark(36));
    EXPECT_FALSE(dark(11) || dark(27));
}

// The box clip: fills drawn directly and replayed from a list stop at the box's walls, which
// stay where they were set when the model matrix changes (as it does for a symbol's own
// transform); switched off, nothing is clipped.
TEST_F(GeometryTest, ClipToBoxKeepsDrawingInsideTheWalls) {
    // The quad covers the whole frame, so the walls alone decide how much of it turns red.
    tag_mpoint quad[4] = {{0, 0, 0}, {W, 0, 0}, {W, H, 0}, {0, H, 0}};
    auto inside = [](const QImage& img, int x, int y) {
        return img.pixel(x, y) == qRgb(255, 0, 0);
    };
    mgral::clipToBox(true, 40, 120, 30, 90);
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(7, quad, 4);
    QImage direct = frame();
    EXPECT_NEAR(countColor(direct, 255, 0, 0, 0), 80 * 60, 200);
    EXPECT_TRUE(inside(direct, 80, 60));
    EXPECT_FALSE(inside(direct, 20, 60));
    EXPECT_FALSE(inside(direct, 80, 100));

    unsigned int id = mgral::newBatchList();
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(7, quad, 4);
    mgral::endBatchList();
    clear(1, 1, 1);
    // The quad now spans x = -30 to W - 30 and still covers the box, so the red area stays the
    // same. Walls that moved along would lie at 10 and 90, making pixel 30 red and leaving 95
    // white.
    mgral::setupModelView(-30, 0, 1, 1);
    mgral::executeBatchList(id);
    QImage moved = frame();
    EXPECT_FALSE(inside(moved, 30, 60));
    EXPECT_TRUE(inside(moved, 95, 60));
    EXPECT_NEAR(countColor(moved, 255, 0, 0, 0), 80 * 60, 200);

    mgral::clipToBox(false);
    clear(1, 1, 1);
    mgral::executeBatchList(id);
    // The shift by -30 is still in force, so the last 30 columns stay white. The same list now
    // fills past the walls, which shows that the clip is applied at replay and not recorded.
    EXPECT_NEAR(countColor(frame(), 255, 0, 0, 0), (W - 30) * H, 200);
    mgral::deleteBatchLists(id, 1);
}
