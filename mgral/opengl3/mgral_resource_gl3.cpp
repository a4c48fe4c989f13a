/*
 * Builds symbol shapes as batch lists and deletes them again. Point sets are computed around the
 * origin and passed to a ListRecorder, which opens a list, adds items to it and hands back its
 * number, or noList. create_symbol_list files its numbers with store, while the wind and cloud
 * functions return theirs to the caller. release_resource deletes by slot from m_lists, and the
 * builder must outlive this object because the destructor still uses it.
 */
#include "mgral/opengl3/mgral_resource_gl3.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glPrimitiveBatch.h"
#include "mgral/opengl3/mgralSymbolInterpreterGL3.h"

namespace {

// The values equal OpenGL's own, from GL_LINES to GL_TRIANGLE_FAN, so they can stand for primitive
// modes without a GL header.
enum { kLines = 1, kLineLoop = 2, kLineStrip = 3, kTriangles = 4, kTriangleStrip = 5, kFan = 6 };

const float kDegree = 3.1415927f / 180.0f;

typedef std::vector<tag_mpoint> Points;

tag_mpoint pt(float x, float y) { return tag_mpoint{x, y, 0.0f}; }

// Points of radius r at a0, a0 + step, ... up to a1 degrees.
void ring(Points& p, float r, int a0, int a1, int step) {
    // The end angle is included: -90 to 270 in steps of 6 gives 61 points, the last falling on the
    // first again, which closes a strip or fan.
    for (int a = a0; a <= a1; a += step)
        p.push_back(pt(r * std::cos(a * kDegree), r * std::sin(a * kDegree)));
}

// The centre comes first, as a triangle fan needs: 62 points make 60 triangles.
Points disc(float r) {
    Points p{pt(0, 0)};
    ring(p, r, -90, 270, 6);
    return p;
}

// A point on a circle of radius r about (cx, cy) at angle a (radians).
tag_mpoint onCircle(double cx, double cy, double r, double a) {
    return pt(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
}

// Pairs (p, q) of a comma-shaped arm of the tropical-cyclone mark: p runs on
// its own circle throughout, q first on the ring's outer circle, then on a
// second circle.
struct ArmRun {
    // Centre, radius, starting angle in radians and the change of angle from one pair to the next.
    double qx, qy, qr, qa, qstep;
};
// Writes 2 * pairs pairs in triangle strip order, so 20 gives 80 points. k runs on through both
// halves to keep p moving evenly, while j starts again at 0, so a2.qa is the angle of the first
// point on the second circle.
void arm(Points& out, double px, double py, double pa, double pstep, int pairs, ArmRun a1,
         ArmRun a2) {
    for (int k = 0; k < 2 * pairs; ++k) {
        const ArmRun& q = k < pairs ? a1 : a2;
        const int j = k < pairs ? k : k - pairs;
        out.push_back(onCircle(px, py, 8.55, pa + pstep * k));
        out.push_back(onCircle(q.qx, q.qy, q.qr, q.qa + q.qstep * j));
    }
}

}  // namespace

mgral_resource_gl3::mgral_resource_gl3(glBatchListBuilder* builder) : m_builder(builder) {
    m_interpreter = new mgralSymbolInterpreterGL3(builder);
    // The object is already of this class here, so virtual calls made under init_resource reach
    // the overrides below; from the base constructor they would not.
    init_resource();
}

mgral_resource_gl3::~mgral_resource_gl3() {
    release_resource();
    delete m_interpreter;
    m_interpreter = nullptr;
}

// Drops the copies kept by ListRecorder::item as well, even without a builder. Otherwise
// glPrimitiveBatch would still hold shapes for list numbers that are gone.
void mgral_resource_gl3::deleteRange(unsigned int first, int count) {
    if (m_builder && first != noList) m_builder->glDeleteLists(first, count);
    if (first != noList) glPrimitiveBatch::forgetLists(first, count);
}

void mgral_resource_gl3::release_resource() {
    // Only the first slot of a range is read, so the lists of a range must have consecutive
    // numbers. Stock lists are generated singly and are therefore deleted one by one.
    deleteRange(m_lists[kWindSpeedSlot], kWindSpeeds);
    deleteRange(m_lists[kWeatherTableSlot], kWeatherTables);
    deleteRange(m_lists[kCloudAmountSlot], kCloudAmounts);
    for (int k = 0; k < 3; ++k) deleteRange(m_lists[kCloudFormSlot + 9 * k], 9);
    for (int k = 0; k < kStockLists; ++k) deleteRange(m_lists[kStockSlot + k], 1);
    deleteRange(m_lists[kCycloneSlot], 1);
    deleteRange(m_lists[kSpecialSlot + kWindCalm], kSpecialLists);
    zero_resource();
}

// One list of position-only items; the lists are drawn in the caller's colour.
class ListRecorder {
  public:
    // Without a builder, or when no list can be had, m_id is 0: item then does nothing and end
    // returns noList, so callers need no checks of their own.
    explicit ListRecorder(glBatchListBuilder* b) : m_builder(b), m_id(b ? b->glGenLists(1) : 0) {
        if (m_id) m_builder->glNewList(m_id, 0);
    }
    void item(int mode, Points& p) {
        if (!m_id) return;
        m_builder->glNewListItem(mode, p.data(), static_cast<int>(p.size()), nullptr, 0);
        glPrimitiveBatch::rememberList(m_id, mode, p.data(), static_cast<int>(p.size()));
    }
    // Has to be called once after the last item, as it closes the list; the destructor does not.
    unsigned int end() {
        if (m_id) m_builder->glEndList();
        return m_id ? m_id : mgral_resource::noList;
    }

  private:
    glBatchListBuilder* m_builder;
    unsigned int m_id;
};

// A block per shape, each with its own recorder, closed by end before the next one opens. The
// slots are not filled in order: kStockSlot + 1 + 6 comes before kStockSlot + 1 + 1.
void mgral_resource_gl3::create_symbol_list() {
    {
        ListRecorder r(m_builder);
        Points p = disc(12);
        r.item(kFan, p);
        store(kStockSlot, r.end());
    }
    {
        ListRecorder r(m_builder);
        Points p = disc(30);
        r.item(kFan, p);
        store(kStockSlot + 1, r.end());
    }
    {
        ListRecorder r(m_builder);
        Points p;
        ring(p, 30, -90, 270, 6);
        r.item(kLineStrip, p);
        store(kStockSlot + 1 + 6, r.end());
    }
    {
        ListRecorder r(m_builder);
        // Strip order zigzags from left to right. Listing the corners around the square would make
        // the two triangles overlap and leave part of it empty.
        Points p{pt(-32, 32), pt(-32, -32), pt(32, 32), pt(32, -32)};
        r.item(kTriangleStrip, p);
        store(kStockSlot + 1 + 1, r.end());
    }
    {
        ListRecorder r(m_builder);
        Points p;
        for (int k = 0; k < 3; ++k) {
            // Corners at -90, 30 and 150 degrees, so the first is (0, -45) and the triangle points
            // to negative y.
            const float a = (-90 + 120 * k) * kDegree;
            p.push_back(pt(45 * std::cos(a), 45 * std::sin(a)));
        }
        r.item(kTriangles, p);
        store(kStockSlot + 1 + 2, r.end());
    }
    {
        ListRecorder r(m_builder);
        Points p{pt(-20, 60), pt(-20, -60), pt(20, 60), pt(20, -60)};
        r.item(kTriangleStrip, p);
        store(kStockSlot + 1 + 3, r.end());
    }
    {
        ListRecorder r(m_builder);
        Points p{pt(-32, 0), pt(32, 0), pt(0, -32), pt(0, 32)};
        r.item(kLines, p);
        store(kStockSlot + 1 + 4, r.end());
    }
    {
        ListRecorder r(m_builder);
        Points outline{pt(-20, -60), pt(-20, 60), pt(20, 60), pt(20, -60)};
        Points middle{pt(-20, 0), pt(20, 0)};
        r.item(kLineLoop, outline);
        r.item(kLines, middle);
        store(kStockSlot + 1 + 5, r.end());
    }
    {
        ListRecorder r(m_builder);
        Points p{pt(0, 0)};
        // Five tips, the first at -270 degrees, that is (0, 30). Around a tip go two inner points
        // 36 degrees to either side; the last, at 18 + 36 = 54, meets the first, at -306, and
        // closes the fan.
        for (int t = -270; t <= 18; t += 72) {
            const float a = t * kDegree, d = 36 * kDegree;
            p.push_back(pt(10.8f * std::cos(a - d), 10.8f * std::sin(a - d)));
            p.push_back(pt(30 * std::cos(a), 30 * std::sin(a)));
            p.push_back(pt(10.8f * std::cos(a + d), 10.8f * std::sin(a + d)));
        }
        r.item(kFan, p);
        store(kStockSlot + 1 + 7, r.end());
    }
    {
        // The tropical-cyclone mark, computed in tenths and scaled by 10.
        ListRecorder r(m_builder);
        Points ringPoints;
        for (int j = 0; j <= 72; ++j) {
            // The last pair uses angle 0 itself, because 72 rounded steps do not add up to exactly
            // a full turn and could leave a hairline gap.
            const double a = j < 72 ? 0.0872664675 * j : 0.0;
            ringPoints.push_back(onCircle(0, 0, 2.6, a));
            ringPoints.push_back(onCircle(-0.04, 0.04, 6.8, a));
        }
        Points first, second;
        arm(first, 1.85, 0.06, 2.8089, -0.07185, 20, {-0.04, 0.04, 6.8, 2.7152, -0.082365},
            {3.4, -1.0, 7.0, 1.594, -0.0761});
        arm(second, -1.85, -0.05, -0.184, -0.075722, 21, {-0.04, 0.04, 6.8, -0.2458, -0.09182},
            {-3.4, 1.11, 7.0, -1.5662, -0.07483});
        for (Points* p : {&ringPoints, &first, &second}) {
            for (tag_mpoint& q : *p) {
                q.x *= 10;
                q.y *= 10;
            }
            r.item(kTriangleStrip, *p);
        }
        store(kCycloneSlot, r.end());
    }
}

unsigned int mgral_resource_gl3::create_one_wind_list(int pennants, int barbs, int half_barbs) {
    pennants = std::max(pennants, 0);
    barbs = std::max(barbs, 0);
    half_barbs = std::max(half_barbs, 0);
    // The staff is 100 long; feathers that would run past the station
    // lengthen it instead, so that they all stay on the staff.
    const int feathers = barbs + half_barbs;
    // Height of the lowest foot on a staff of 100. One pennant and five feathers give 100 - 40 -
    // 80 = -20, so top becomes 120 and the feet stand at 80, 60, 40, 20 and 0.
    const float lowest =
        feathers > 0 ? 100 - (pennants > 0 ? 20.0f * pennants + 20 : 0.0f) - 20.0f * (feathers - 1)
                     : 100 - 20.0f * pennants;
    const float top = 100 + std::max(0.0f, -lowest);
    ListRecorder r(m_builder);
    Points staff{pt(0, 0), pt(0, top)};
    r.item(kLines, staff);
    float y = top;
    if (pennants > 0) {
        Points outline{pt(0, y)};
        Points fill;
        for (int k = 0; k < pennants; ++k) {
            outline.push_back(pt(36, y - 20 * k));
            outline.push_back(pt(0, y - 20 * (k + 1)));
            // Filled as on the charts, the outline keeping the edges crisp; in
            // both windings, so that face culling in 3D leaves one of them.
            const tag_mpoint a = pt(0, y - 20 * k), b = pt(36, y - 20 * k),
                             c = pt(0, y - 20 * (k + 1));
            fill.insert(fill.end(), {a, b, c, a, c, b});
        }
        r.item(kLineStrip, outline);
        r.item(kTriangles, fill);
        // The extra 20 matches the one in lowest; change both together. With one pennant from 100
        // to 80, the first barb runs from (0, 60) up to (36, 80), level with the pennant's foot.
        y = top - 20.0f * pennants - 20;
    }
    if (barbs > 0) {
        Points p;
        for (int k = 0; k < barbs; ++k, y -= 20) {
            p.push_back(pt(0, y));
            p.push_back(pt(36, y + 20));
        }
        r.item(kLines, p);
    }
    if (half_barbs > 0) {
        Points p;
        // y carries on from the full barbs, so half barbs sit below them, or start at the top when
        // there is nothing else.
        for (int k = 0; k < half_barbs; ++k, y -= 20) {
            p.push_back(pt(0, y));
            p.push_back(pt(20, y + 10));
        }
        r.item(kLines, p);
    }
    return r.end();
}

unsigned int mgral_resource_gl3::create_one_cloud_amount_list(int amount) {
    ListRecorder r(m_builder);
    Points sector{pt(0, 0)};
    // 36 degrees per unit of amount, a multiple of the step 3, so the sector ends exactly on its
    // edge: 5 fills -90 to 90, half the disc. For 0 the fan has two points and draws nothing,
    // leaving the outline alone.
    ring(sector, 30, -90, 36 * amount - 90, 3);
    r.item(kFan, sector);
    Points outline;
    ring(outline, 30, -90, 270, 3);
    r.item(kLineStrip, outline);
    return r.end();
}
