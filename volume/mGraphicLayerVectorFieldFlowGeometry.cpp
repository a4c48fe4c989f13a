// Geometry of transformed flow lines: points and line strips, hexagonal
// tubes, chains of arrows and diamonds where a line stopped in still air.
// Every builder records into one new batch list kept in flowList.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "mgral/mVertexData.h"
#include "mgral/mgral.h"
#include "volume/flow/FlowLineData.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

using OSUFlow::FlowLineData;

namespace {

struct V3 {
    float x, y, z;
};

V3 v3(const float* p) { return {p[0], p[1], p[2]}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(float s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(V3 a) { return std::sqrt(dot(a, a)); }

// a / |a|, or `keep` when a has no length.
V3 normalised(V3 a, V3 keep) {
    // A length of zero, infinity or NaN cannot be divided by, so the caller's fallback direction
    // is returned unchanged.
    const float n = length(a);
    return n > 0 && std::isfinite(n) ? (1.0f / n) * a : keep;
}

// The real points of one line within the slot range: slots in order, and
// whether a stationary marker came before them or ended them.
struct LineRun {
    std::vector<int> slots;
    bool stationaryBefore = false;
    bool stationaryAfter = false;
};

LineRun walk_line(const FlowLineData& lines, int line, int firstSlot, int lastSlot) {
    LineRun run;
    const int first = lines.firstSlots[line], count = lines.pointCounts[line];
    // Three limits are combined: the line's own slots, the requested range and the store's
    // capacity. A line with first slot 3 and 5 points, asked for 0 to 99, is walked from 3 to 7.
    const int from = std::max({first, firstSlot, 0});
    const int to = std::min({first + count - 1, lastSlot, lines.pointCapacity - 1});
    for (int s = from; s <= to; ++s) {
        const float x = lines.slotPoint(line, s)[0];
        if (x == OSUFlow::kEndMarker) break;
        if (x == OSUFlow::kStationaryMarker) {
            // Stationary markers ahead of the first real point are skipped and noted; one after a
            // real point ends the line. The collected slots are therefore consecutive, which
            // makeArrow relies on. A line of markers alone yields no slots, and the builders pass
            // over it.
            if (run.slots.empty()) {
                run.stationaryBefore = true;
                continue;
            }
            run.stationaryAfter = true;
            break;
        }
        run.slots.push_back(s);
    }
    return run;
}

// Four floats per slot; null when the store carries no colours, which set_vertex turns into white.
const float* slot_colour(const FlowLineData& lines, int line, int slot) {
    return lines.slotColours ? lines.slotColours[line] + 4 * slot : nullptr;
}

void set_vertex(mVertexData& v, V3 position, V3 normal, const float* colour) {
    v.position[0] = position.x, v.position[1] = position.y, v.position[2] = position.z;
    v.normal[0] = normal.x, v.normal[1] = normal.y, v.normal[2] = normal.z;
    for (int i = 0; i < 4; ++i) v.color[i] = colour ? colour[i] : 1.0f;
    v.texcoord[0] = v.texcoord[1] = v.texcoord[2] = 0;
}

int layout_of(bool lighting, bool constantColour) {
    return MVERTEX_POSITION | (lighting ? MVERTEX_NORMAL : 0) |
           (constantColour ? 0 : MVERTEX_COLOR);
}

// The side vector of a frame along `direction`, made from the previous one.
V3 frame_side(V3 previous, V3 direction) {
    // Removes the part of the old side that lies along the new direction, which must have unit
    // length, so the frame turns as little as possible and tubes do not twist. Side (1, 0, 0) with
    // direction (0.6, 0.8, 0) leaves (0.64, -0.48, 0), normalised to (0.8, -0.6, 0).
    return normalised(previous - dot(previous, direction) * direction, previous);
}

// Takes any unit vector perpendicular to d. A d along the x axis has no cross product with it, so
// the y axis is tried next: (1, 0, 0) gives (0, 0, 1). The fixed (1, 0, 0) remains for a d of zero
// length.
V3 first_side(V3 d) {
    V3 side = normalised(cross(d, V3{1, 0, 0}), V3{0, 0, 0});
    if (length(side) == 0) side = normalised(cross(d, V3{0, 1, 0}), V3{1, 0, 0});
    return side;
}

// The primitives of one builder call, recorded at its end grouped by kind
// (strips, polygons, fans, line strips, points, diamonds): consecutive
// primitives of one kind merge into one buffer and one draw.
class PrimitiveQueue {
  public:
    // Registers itself as the one active queue, so draw calls made in helpers such as
    // renderStationary land here without the queue being passed along. Two queues must not be
    // alive at the same time.
    PrimitiveQueue() { active = this; }
    ~PrimitiveQueue() {
        // The kind codes in the order of drawing, matching the list in the comment above the
        // class: 5 for strips, 9 polygons, 6 fans, 3 line strips, 0 points, 4 diamonds. A
        // primitive of a kind not listed here would never be drawn.
        static const int order[] = {5, 9, 6, 3, 0, 4};
        for (int kind : order)
            for (Primitive& p : queued)
                if (p.kind == kind)
                    mgral::drawGeometricObject(
                        p.kind, p.layout, p.vertices.data(), int(p.vertices.size()),
                        p.indices.empty() ? nullptr : p.indices.data(), int(p.indices.size()));
        active = nullptr;
    }
    static void draw(int kind, int layout, const mVertexData* v, int count, const unsigned* indices,
                     int n) {
        // With no queue alive the primitive is drawn at once.
        if (!active) {
            mgral::drawGeometricObject(kind, layout, const_cast<mVertexData*>(v), count,
                                       const_cast<unsigned*>(indices), n);
            return;
        }
        // The vertices and indices are copied because the builders reuse their buffers for the
        // next line or arrow before the queue is drawn. Without indices the list stays empty and
        // is passed on as null.
        Primitive p{kind, layout, std::vector<mVertexData>(v, v + count),
                    std::vector<unsigned>(indices, indices + (indices ? n : 0))};
        active->queued.push_back(std::move(p));
    }

  private:
    struct Primitive {
        int kind, layout;
        std::vector<mVertexData> vertices;
        std::vector<unsigned> indices;
    };
    std::vector<Primitive> queued;
    static PrimitiveQueue* active;
};

PrimitiveQueue* PrimitiveQueue::active = nullptr;

}  // namespace

// Appends six vertices at *count and advances it, so the array needs room for six more. They lie
// at 0, 60 and so on to 300 degrees, starting at side and turning towards up. side and up must be
// perpendicular unit vectors for the offsets to serve as normals.
void mGraphicLayerVectorFieldFlow::makeRing(mVertexData* vertices, unsigned* count,
                                            const float* colour, const float* centre,
                                            const float* up, const float* side, float radius,
                                            bool constantColour) {
    const V3 c = v3(centre), u = v3(up), s = v3(side);
    for (int k = 0; k < 6; ++k) {
        const float angle = float(M_PI) / 3.0f * float(k);
        const V3 n = std::cos(angle) * s + std::sin(angle) * u;
        set_vertex(vertices[(*count)++], c + radius * n, n, constantColour ? nullptr : colour);
    }
}

// Appends 19 vertices whose order the index tables in renderArrows depend on: 0 to 5 the ring at
// p0, 6 to 11 the ring at the front of the shaft, 12 the tip, 13 to 18 the rim of the head.
void mGraphicLayerVectorFieldFlow::makeArrow(mVertexData* vertices, unsigned* count,
                                             const float* colour, const float* p0, const float* p1,
                                             const float* direction, const float* up,
                                             const float* side, float radius, bool constantColour) {
    // Colours lie four floats apart and the slots of a run are consecutive, so four floats on is
    // the colour of p1. It is null for a constant colour, which is why makeRing can be called with
    // false below.
    const float* c = constantColour || !colour ? nullptr : colour + 4;  // the colour of p1
    // The shaft stops at nine tenths of the segment, which leaves room for the head: from 0 to 10
    // it ends at 9.
    const V3 a = v3(p0), b = 0.9f * v3(p1) + 0.1f * a, d = v3(direction);
    float base[3] = {b.x, b.y, b.z};
    makeRing(vertices, count, c, p0, up, side, radius, false);
    makeRing(vertices, count, c, base, up, side, radius, false);
    set_vertex(vertices[(*count)++], b + radius * d, d, c);
    const float head = arrowheadRadius;
    // The rim lies exactly head behind the tip, making the cone as long as its rim radius. With
    // radius 1 and head 2 the tip is 1 ahead of b and the rim 1 behind it. The cone's slope is
    // thus 45 degrees, and n + d is its true normal.
    const V3 h = b - (head - radius) * d, s = v3(side), u = v3(up);
    for (int k = 0; k < 6; ++k) {
        const float angle = float(M_PI) / 3.0f * float(k);
        const V3 n = std::cos(angle) * s + std::sin(angle) * u;
        set_vertex(vertices[(*count)++], h + head * n, normalised(n + d, n), c);
    }
}

// Draws an eight-sided diamond around a point, three vertices to a face and 24 in all, so that
// faces can have flat normals. Its colour has the opacity in the top byte; with a constant colour
// the vertices carry no colour and diamondColor has no effect.
void mGraphicLayerVectorFieldFlow::renderStationary(const float* point, bool lighting,
                                                    bool constantColour) {
    mVertexData v[24];
    float colour[4] = {float((flowParams.diamondColor >> 16) & 0xFF) / 255.0f,
                       float((flowParams.diamondColor >> 8) & 0xFF) / 255.0f,
                       float(flowParams.diamondColor & 0xFF) / 255.0f,
                       float((flowParams.diamondColor >> 24) & 0xFF) / 255.0f};
    const V3 p = v3(point);
    const float r = diamondRadius;
    int n = 0;
    for (int octant = 0; octant < 8; ++octant) {
        const float sx = octant & 1 ? -1.0f : 1.0f, sy = octant & 2 ? -1.0f : 1.0f,
                    sz = octant & 4 ? -1.0f : 1.0f;
        // The squares 0.25, 0.25 and 0.5 add up to 1, so the normal has unit length.
        const V3 normal{0.5f * sx, 0.5f * sy, 0.707f * sz};
        V3 corners[3] = {p + V3{sx * r, 0, 0}, p + V3{0, sy * r, 0}, p + V3{0, 0, sz * r}};
        // Mirroring one or three axes reverses the turning sense of the corners; swapping two of
        // them restores it.
        if (sx * sy * sz < 0) std::swap(corners[1], corners[2]);  // outward winding
        for (const V3& c : corners)
            set_vertex(v[n++], c, normal, constantColour ? nullptr : colour);
    }
    PrimitiveQueue::draw(4, layout_of(lighting, constantColour), v, 24, nullptr, 0);
}

void mGraphicLayerVectorFieldFlow::renderPoints(FlowLineData* lines, float, int firstSlot,
                                                int lastSlot, bool constantColour) {
    if (!lines) return;
    const unsigned list = mgral::newBatchList();
    if (!list) return;
    // Overwrites the handle without freeing the former list, so invalidateGeometry must have run
    // before a builder is called.
    flowList = list;
    // Room for slots 0 to lastSlot, the most a single line can yield; the buffer is reused from
    // line to line.
    std::vector<mVertexData> v(size_t(std::max(lastSlot + 1, 1)));
    // Shape 1 joins the points of a line into a strip (3); other shapes that come here are drawn
    // as separate points (0).
    const int kind = flowParams.flowShape == 1 ? 3 : 0;
    // Held by pointer so that it can be emptied before endBatchList. A plain local would draw its
    // primitives at the end of the function, after the list was closed.
    std::unique_ptr<PrimitiveQueue> queue(new PrimitiveQueue);
    for (int i = 0; i < lines->lineCount; ++i) {
        const LineRun run = walk_line(*lines, i, firstSlot, lastSlot);
        if (run.slots.empty()) continue;
        if (run.stationaryBefore)
            renderStationary(lines->slotPoint(i, run.slots[0]), false, constantColour);
        int n = 0;
        for (int s : run.slots)
            set_vertex(v[n++], v3(lines->slotPoint(i, s)), V3{0, 0, 1}, slot_colour(*lines, i, s));
        PrimitiveQueue::draw(kind, layout_of(false, constantColour), v.data(), n, nullptr, 0);
    }
    queue.reset();  // records the queued primitives
    mgral::endBatchList();
}

void mGraphicLayerVectorFieldFlow::renderCurves(FlowLineData* lines, float size, bool,
                                                int firstSlot, int lastSlot, bool constantColour) {
    renderPoints(lines, size, firstSlot, lastSlot, constantColour);
}

void mGraphicLayerVectorFieldFlow::renderTubes(FlowLineData* lines, float radius, bool lighting,
                                               int firstSlot, int lastSlot, bool constantColour) {
    if (!lines || firstSlot >= lastSlot) return;
    const unsigned list = mgral::newBatchList();
    if (!list) return;
    flowList = list;
    const int layout = layout_of(lighting, constantColour);
    // Six vertices per ring and 14 indices per pair of neighbouring rings: a line of three points
    // needs 18 vertices and 28 indices.
    std::vector<mVertexData> v(6 * size_t(lastSlot + 1));
    std::vector<unsigned> indices(14 * size_t(lastSlot));
    std::unique_ptr<PrimitiveQueue> queue(new PrimitiveQueue);
    for (int i = 0; i < lines->lineCount; ++i) {
        const LineRun run = walk_line(*lines, i, firstSlot, lastSlot);
        if (run.slots.empty()) continue;
        std::vector<V3> p;
        for (int s : run.slots) {
            float q[3];
            // Wrapped on a copy, as the stored lines must keep their coordinates.
            std::memcpy(q, lines->slotPoint(i, s), sizeof q);
            wrapPeriodic(q);
            p.push_back(v3(q));
        }
        if (run.stationaryBefore)
            renderStationary(lines->slotPoint(i, run.slots.front()), lighting, constantColour);
        // One point gives no direction for a tube, so at most a diamond is drawn. The second test
        // avoids a duplicate when markers stand on both sides.
        if (p.size() == 1) {
            if (run.stationaryAfter && !run.stationaryBefore)
                renderStationary(lines->slotPoint(i, run.slots.front()), lighting, constantColour);
            continue;
        }
        V3 d = normalised(p[1] - p[0], V3{0, 0, 1});
        const V3 firstDirection = d;
        V3 side = first_side(d), up = cross(side, d), joint = d;
        unsigned count = 0;
        auto ring = [&](size_t k, int colourSlot, V3 upv, V3 sidev) {
            const float c[3] = {p[k].x, p[k].y, p[k].z}, u[3] = {upv.x, upv.y, upv.z},
                        s[3] = {sidev.x, sidev.y, sidev.z};
            makeRing(v.data(), &count, slot_colour(*lines, i, colourSlot), c, u, s, radius,
                     constantColour);
        };
        // The first ring takes the colour of the second point, as the next ring does, so the first
        // segment has one even colour.
        ring(0, run.slots[1], up, side);
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            // Coinciding points have no direction of their own and keep that of the previous
            // segment.
            d = normalised(p[k + 1] - p[k], d);
            const V3 next = k + 2 < p.size() ? normalised(p[k + 2] - p[k + 1], d) : d;
            // The ring at a bend stands across the mean of both directions, so adjoining segments
            // share it without a gap: (1, 0, 0) followed by (0, 1, 0) gives (0.707, 0.707, 0). An
            // exact reversal sums to zero and falls back to d.
            joint = normalised(d + next, d);
            side = frame_side(side, joint);
            up = cross(side, joint);
            ring(k + 1, run.slots[k + 1], up, side);
        }
        const unsigned rings = count / 6;
        unsigned n = 0;
        // All segments form one strip. Each one zigzags between two rings and repeats its first
        // pair to close the seam. The next segment begins with the vertex just used, as in 0, 6,
        // 6, 12, which makes two triangles without area; 14 being even, the winding stays the
        // same.
        for (unsigned r = 0; r + 1 < rings; ++r) {
            for (unsigned k = 0; k < 6; ++k) {
                indices[n++] = 6 * r + k;
                indices[n++] = 6 * r + k + 6;
            }
            indices[n++] = 6 * r;
            indices[n++] = 6 * r + 6;
        }
        PrimitiveQueue::draw(5, layout, v.data(), int(count), indices.data(), int(n));
        // End caps are added from 12 rings (72 vertices) upwards; shorter tubes stay open.
        if (count >= 72) {
            mVertexData cap[6];
            // The caps need copies of the end rings because their normals point along the tube
            // instead of outwards from its side.
            std::memcpy(cap, v.data(), sizeof cap);
            for (mVertexData& c : cap)
                c.normal[0] = -firstDirection.x, c.normal[1] = -firstDirection.y,
                c.normal[2] = -firstDirection.z;
            PrimitiveQueue::draw(9, layout, cap, 6, nullptr, 0);
            std::memcpy(cap, v.data() + count - 6, sizeof cap);
            // At the last point no further segment follows, so joint equals the final direction
            // there.
            for (mVertexData& c : cap)
                c.normal[0] = joint.x, c.normal[1] = joint.y, c.normal[2] = joint.z;
            PrimitiveQueue::draw(9, layout, cap, 6, nullptr, 0);
        }
        if (run.stationaryAfter)
            renderStationary(lines->slotPoint(i, run.slots.back()), lighting, constantColour);
    }
    queue.reset();  // records the queued primitives
    mgral::endBatchList();
}

void mGraphicLayerVectorFieldFlow::renderArrows(FlowLineData* lines, float radius, bool lighting,
                                                int firstSlot, int lastSlot, bool constantColour) {
    if (!lines || firstSlot >= lastSlot) return;
    const unsigned list = mgral::newBatchList();
    if (!list) return;
    flowList = list;
    const int layout = layout_of(lighting, constantColour);
    // Zigzags between the two shaft rings and returns to 0, 6 to close the seam.
    static const unsigned shaft[14] = {0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11, 0, 6};
    // A fan around the tip, vertex 12, over the rim 13 to 18 and back to 13.
    static const unsigned head[8] = {12, 13, 14, 15, 16, 17, 18, 13};
    mVertexData v[19];
    std::unique_ptr<PrimitiveQueue> queue(new PrimitiveQueue);
    for (int i = 0; i < lines->lineCount; ++i) {
        const LineRun run = walk_line(*lines, i, firstSlot, lastSlot);
        if (run.slots.empty()) continue;
        if (run.stationaryBefore)
            renderStationary(lines->slotPoint(i, run.slots.front()), lighting, constantColour);
        if (run.slots.size() == 1) {
            if (run.stationaryAfter && !run.stationaryBefore)
                renderStationary(lines->slotPoint(i, run.slots.front()), lighting, constantColour);
            continue;
        }
        V3 d = normalised(
            v3(lines->slotPoint(i, run.slots[1])) - v3(lines->slotPoint(i, run.slots[0])),
            V3{0, 0, 1});
        V3 side = first_side(d);
        for (size_t k = 0; k + 1 < run.slots.size(); ++k) {
            float a[3], b[3];
            std::memcpy(a, lines->slotPoint(i, run.slots[k]), sizeof a);
            std::memcpy(b, lines->slotPoint(i, run.slots[k + 1]), sizeof b);
            const V3 segment = v3(b) - v3(a);
            const float len = length(segment);
            // Segments without length get no arrow, and neither do those with a NaN; d and side
            // keep their values for the next one.
            if (!(len > 1e-10f)) continue;
            d = (1.0f / len) * segment;
            side = frame_side(side, d);
            const V3 up = cross(side, d);
            const float before[3] = {a[0], a[1], a[2]};
            wrapPeriodic(a);  // the arrow moves whole into the period of its start
            // The end gets the same shift as the start: if wrapping takes a[0] from 12 to 2, b[0]
            // also drops by 10. Length and direction are unchanged, so d, side and up remain
            // valid.
            for (int c = 0; c < 3; ++c) b[c] += a[c] - before[c];
            const float dd[3] = {d.x, d.y, d.z}, uu[3] = {up.x, up.y, up.z},
                        ss[3] = {side.x, side.y, side.z};
            unsigned count = 0;
            makeArrow(v, &count, slot_colour(*lines, i, run.slots[k]), a, b, dd, uu, ss, radius,
                      constantColour);
            PrimitiveQueue::draw(5, layout, v, 12, shaft, 14);
            // The first six vertices close the tail of the shaft and keep their outward ring
            // normals.
            PrimitiveQueue::draw(9, layout, v, 6, nullptr, 0);
            // All 19 vertices are passed although the fan uses seven, because its indices count
            // from the start of the array.
            PrimitiveQueue::draw(6, layout, v, 19, head, 8);
        }
        if (run.stationaryAfter)
            renderStationary(lines->slotPoint(i, run.slots.back()), lighting, constantColour);
    }
    queue.reset();  // records the queued primitives
    mgral::endBatchList();
}
