// The triangulation is built with CGAL's constrained Delaunay triangulation
// and Delaunay mesher. This file is the only one that includes CGAL: it is
// slow to compile.
#include "util/mConstrainedTriangulation.h"

// CGAL's checks stay on in release builds too: near rounded crossing points
// the refinement can meet a degenerate triangle, and a failed check throws
// (we then refine less) where an unchecked build would crash.
#define CGAL_DEBUG

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_conformer_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <new>
#include <queue>
#include <vector>

namespace {

// The triangulation types. The refinement runs only on rings that do not
// cross: the crossing points that the rounding of an intersection makes
// leave near-degenerate triangles that the mesher trips over.
template <class Kernel, class IntersectionTag>
struct Meshing {
    typedef Kernel K;
    // The vertex info holds the vertex's number in the output point list.
    typedef CGAL::Triangulation_vertex_base_with_info_2<int, K,
                                                        CGAL::Delaunay_mesh_vertex_base_2<K>>
        Vb;
    typedef CGAL::Delaunay_mesh_face_base_2<K> Fb;
    typedef CGAL::Triangulation_data_structure_2<Vb, Fb> Tds;
    typedef CGAL::Constrained_Delaunay_triangulation_2<K, Tds, IntersectionTag> CDT;
    typedef CGAL::Delaunay_mesh_size_criteria_2<CDT> Criteria;
    typedef CGAL::Delaunay_mesher_2<CDT, Criteria> Mesher;
    typedef typename CDT::Vertex_handle Vertex;
    typedef typename CDT::Face_handle Face;
};
typedef CGAL::Exact_predicates_inexact_constructions_kernel Epick;
typedef Meshing<Epick, CGAL::No_constraint_intersection_requiring_constructions_tag> FastMeshing;

// Only used to find where the segments cross: it inserts the crossing points.
typedef CGAL::Triangulation_vertex_base_with_info_2<int, Epick> CrossingVb;
typedef CGAL::Triangulation_data_structure_2<CrossingVb,
                                             CGAL::Constrained_triangulation_face_base_2<Epick>>
    CrossingTds;
typedef CGAL::Constrained_Delaunay_triangulation_2<Epick, CrossingTds, CGAL::Exact_predicates_tag>
    CrossingCDT;

// Refinement stops after this many added points per input point, plus the
// triangles the area bound asks for, plus a margin: near very small input
// angles the angle bound cannot be met and the refinement would run on.
const double kPointsPerInputPoint = 40.0;
const double kPointsPerAreaBound = 6.0;
const double kPointMargin = 10000.0;
const double kMaxPoints = 2000000.0;

struct Switches {
    bool segments = false;
    bool convexHull = false;
    bool zeroBased = false;
    bool conforming = false;
    double minAngle = 0.0;  // degrees, 0: none
    double maxArea = 0.0;   // 0: none
};

// The number right after the switch letter at s (locale-free); s is left on
// its last character.
double numberAfter(const char*& s, double fallback) {
    const char* begin = s + 1;
    const char* end = begin + std::strlen(begin);
    double v = fallback;
    auto result = std::from_chars(begin, end, v);
    if (result.ec != std::errc() || result.ptr == begin) return fallback;
    s = result.ptr - 1;
    return v;
}

Switches parseSwitches(const char* text) {
    Switches sw;
    for (const char* s = text ? text : ""; *s; ++s) {
        switch (*s) {
            case 'p': sw.segments = true; break;
            case 'c': sw.convexHull = true; break;
            case 'z': sw.zeroBased = true; break;
            case 'D': sw.conforming = true; break;
            case 'q': sw.minAngle = numberAfter(s, 20.0); break;
            case 'a': sw.maxArea = numberAfter(s, 0.0); break;
            default: break;  // Q and switches without meaning here
        }
    }
    return sw;
}

template <typename T>
T* allocate(size_t count) {
    return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

// Marks faces inside the domain. With rings: faces reached from the outside
// across an odd number of constraints are inside (an inner ring is a hole).
template <class M>
void markNesting(typename M::CDT& cdt) {
    typedef typename M::CDT CDT;
    typedef typename M::Face Face;
    std::unordered_map<Face, int> level;
    std::queue<std::pair<Face, int>> borders;
    borders.push({cdt.infinite_face(), 0});
    while (!borders.empty()) {
        Face start = borders.front().first;
        int lvl = borders.front().second;
        borders.pop();
        if (level.count(start)) continue;
        std::queue<Face> same;
        same.push(start);
        level[start] = lvl;
        while (!same.empty()) {
            Face f = same.front();
            same.pop();
            f->set_in_domain(lvl % 2 == 1 && !cdt.is_infinite(f));
            for (int i = 0; i < 3; ++i) {
                Face n = f->neighbor(i);
                if (level.count(n)) continue;
                if (cdt.is_constrained(typename CDT::Edge(f, i))) {
                    borders.push({n, lvl + 1});
                } else {
                    level[n] = lvl;
                    same.push(n);
                }
            }
        }
    }
}

// Drops the region around each hole point, up to the constraints.
template <class M>
void eatHoles(typename M::CDT& cdt, const double* holes, int count) {
    typedef typename M::CDT CDT;
    typedef typename M::Face Face;
    for (int h = 0; holes && h < count; ++h) {
        Face f = cdt.locate(typename M::K::Point_2(holes[2 * h], holes[2 * h + 1]));
        if (f == Face() || cdt.is_infinite(f) || !f->is_in_domain()) continue;
        std::queue<Face> todo;
        f->set_in_domain(false);
        todo.push(f);
        while (!todo.empty()) {
            Face g = todo.front();
            todo.pop();
            for (int i = 0; i < 3; ++i) {
                Face n = g->neighbor(i);
                if (!cdt.is_constrained(typename CDT::Edge(g, i)) && n->is_in_domain()) {
                    n->set_in_domain(false);
                    todo.push(n);
                }
            }
        }
    }
}

bool validInput(const triangulateio* in, const Switches& sw) {
    if (!in || !in->pointlist || in->numberofpoints < 3) {
        std::fprintf(stderr, "triangulate(): at least three points are needed\n");
        return false;
    }
    for (int i = 0; i < 2 * in->numberofpoints; ++i)
        if (!std::isfinite(in->pointlist[i])) {
            std::fprintf(stderr, "triangulate(): point %d is not finite\n", i / 2);
            return false;
        }
    if (sw.segments && in->numberofsegments > 0) {
        if (!in->segmentlist) {
            std::fprintf(stderr, "triangulate(): segment list missing\n");
            return false;
        }
        int base = sw.zeroBased ? 0 : 1;
        for (int i = 0; i < 2 * in->numberofsegments; ++i) {
            int v = in->segmentlist[i] - base;
            if (v < 0 || v >= in->numberofpoints) {
                std::fprintf(stderr, "triangulate(): segment %d names no point\n", i / 2);
                return false;
            }
        }
    }
    return true;
}

template <class M>
int fillOutput(const typename M::CDT& cdt, const std::vector<typename M::Vertex>& inputVertices,
               const triangulateio* in, const Switches& sw, triangulateio* out) {
    typedef typename M::CDT CDT;
    typedef typename M::Face Face;
    const int base = sw.zeroBased ? 0 : 1;
    const int nIn = in->numberofpoints;
    // Input points keep their numbers (a repeated point maps to its first
    // copy); points added by the refinement follow.
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) v->info() = -1;
    for (int i = 0; i < nIn; ++i)
        if (inputVertices[i]->info() < 0) inputVertices[i]->info() = i;
    int next = nIn;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        if (v->info() < 0) v->info() = next++;

    const int nattr = in->pointattributelist ? in->numberofpointattributes : 0;
    out->numberofpoints = next;
    out->numberofpointattributes = nattr;
    out->pointlist = allocate<double>(2 * size_t(next));
    out->pointattributelist = nattr > 0 ? allocate<double>(size_t(next) * nattr) : nullptr;
    if (!out->pointlist || (nattr > 0 && !out->pointattributelist)) return -1;
    std::memcpy(out->pointlist, in->pointlist, sizeof(double) * 2 * nIn);
    if (nattr > 0)  // added points get 0: nothing here interpolates attributes
        std::memcpy(out->pointattributelist, in->pointattributelist, sizeof(double) * nIn * nattr);
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        if (v->info() >= nIn) {
            out->pointlist[2 * v->info()] = CGAL::to_double(v->point().x());
            out->pointlist[2 * v->info() + 1] = CGAL::to_double(v->point().y());
        }

    std::vector<int> corners;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        if (f->is_in_domain())
            for (int i = 0; i < 3; ++i) corners.push_back(f->vertex(i)->info() + base);
    out->numberofcorners = 3;
    out->numberoftriangles = static_cast<int>(corners.size() / 3);
    out->trianglelist = allocate<int>(corners.size());
    if (!out->trianglelist) return -1;
    std::copy(corners.begin(), corners.end(), out->trianglelist);

    if (sw.segments) {
        std::vector<int> ends;
        for (auto e = cdt.constrained_edges_begin(); e != cdt.constrained_edges_end(); ++e) {
            Face f = e->first;
            ends.push_back(f->vertex(CDT::cw(e->second))->info() + base);
            ends.push_back(f->vertex(CDT::ccw(e->second))->info() + base);
        }
        out->numberofsegments = static_cast<int>(ends.size() / 2);
        out->segmentlist = allocate<int>(ends.size());
        if (!out->segmentlist) return -1;
        std::copy(ends.begin(), ends.end(), out->segmentlist);
    }
    return 0;
}

template <class M>
double domainArea(const typename M::CDT& cdt) {
    double sum = 0.0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        if (f->is_in_domain()) sum += std::fabs(CGAL::to_double(cdt.triangle(f).area()));
    return sum;
}

template <class M>
int run(const Switches& sw, const triangulateio* in, triangulateio* out) {
    typedef typename M::CDT CDT;
    typedef typename M::Vertex Vertex;
    typedef typename M::Face Face;
    CDT cdt;
    std::vector<Vertex> vertices(in->numberofpoints);
    Face hint;
    for (int i = 0; i < in->numberofpoints; ++i) {
        // Ring points come in order: start the point location at the last one.
        vertices[i] = cdt.insert(
            typename M::K::Point_2(in->pointlist[2 * i], in->pointlist[2 * i + 1]), hint);
        hint = vertices[i]->face();
    }
    if (cdt.dimension() < 2) {
        std::fprintf(stderr, "triangulate(): the points are collinear\n");
        return -1;
    }
    const int base = sw.zeroBased ? 0 : 1;
    bool rings = false;
    if (sw.segments)
        for (int s = 0; s < in->numberofsegments; ++s) {
            Vertex a = vertices[in->segmentlist[2 * s] - base];
            Vertex b = vertices[in->segmentlist[2 * s + 1] - base];
            if (a != b) {
                cdt.insert_constraint(a, b);
                rings = true;
            }
        }
    const bool wholeHull = !rings || sw.convexHull;
    if (wholeHull) {
        // The hull as constraints, so the mesher keeps to it like to a ring.
        std::vector<std::pair<Vertex, Vertex>> hull;
        auto circ = cdt.incident_faces(cdt.infinite_vertex()), end = circ;
        do {
            int i = circ->index(cdt.infinite_vertex());
            hull.push_back({circ->vertex(CDT::ccw(i)), circ->vertex(CDT::cw(i))});
        } while (++circ != end);
        for (const auto& e : hull) cdt.insert_constraint(e.first, e.second);
    }

    const bool refine = sw.minAngle > 0.0 || sw.maxArea > 0.0;
    if (sw.conforming && !refine) CGAL::make_conforming_Delaunay_2(cdt);

    if (wholeHull) {
        for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
            f->set_in_domain(!cdt.is_infinite(f));
    } else {
        markNesting<M>(cdt);
    }
    eatHoles<M>(cdt, in->holelist, in->numberofholes);

    if (refine) {
        // Shape: the bound is the squared sine of the smallest angle.
        double angle = std::min(sw.minAngle, 60.0) * M_PI / 180.0;
        double shape = sw.minAngle > 0.0 ? std::sin(angle) * std::sin(angle) : 0.0;
        // Size: CGAL bounds the longest edge. A triangle whose edges are all at
        // most L has an area of at most sqrt(3)/4 L^2 (the equilateral one), so
        // L = sqrt(4 A / sqrt(3)) keeps every triangle within the area A.
        double size = sw.maxArea > 0.0 ? std::sqrt(4.0 * sw.maxArea / std::sqrt(3.0)) : 0.0;
        double budget = kPointMargin + kPointsPerInputPoint * in->numberofpoints;
        if (sw.maxArea > 0.0) budget += kPointsPerAreaBound * domainArea<M>(cdt) / sw.maxArea;
        const size_t maxPoints = static_cast<size_t>(std::min(budget, kMaxPoints));
        typename M::Mesher mesher(cdt, typename M::Criteria(shape, size));
        mesher.init(true);  // keep the domain marked above
        while (!mesher.is_refinement_done() && cdt.number_of_vertices() < maxPoints)
            mesher.step_by_step_refine_mesh();
        if (!mesher.is_refinement_done())
            std::fprintf(stderr, "triangulate(): refinement stopped at %zu points\n", maxPoints);
    }
    return fillOutput<M>(cdt, vertices, in, sw, out);
}

struct PlanarGraph {
    std::vector<double> points;      // the input points, then the crossing points
    std::vector<double> attributes;  // input attributes; 0 for crossing points
    std::vector<int> segments;       // zero-based, no two crossing
};

// The segments of `in`, cut at every crossing. The rounded crossing points
// come from a triangulation with exact predicates, and its constrained
// edges cannot cross, so they make a graph the fast triangulation accepts.
void splitAtCrossings(const triangulateio* in, const Switches& sw, PlanarGraph* graph) {
    const int n = in->numberofpoints;
    const int nattr = in->pointattributelist ? in->numberofpointattributes : 0;
    CrossingCDT cdt;
    std::vector<CrossingCDT::Vertex_handle> vertices(n);
    CrossingCDT::Face_handle hint;
    for (int i = 0; i < n; ++i) {
        vertices[i] =
            cdt.insert(Epick::Point_2(in->pointlist[2 * i], in->pointlist[2 * i + 1]), hint);
        hint = vertices[i]->face();
    }
    const int base = sw.zeroBased ? 0 : 1;
    for (int s = 0; s < in->numberofsegments; ++s) {
        auto a = vertices[in->segmentlist[2 * s] - base];
        auto b = vertices[in->segmentlist[2 * s + 1] - base];
        if (a != b) cdt.insert_constraint(a, b);
    }
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) v->info() = -1;
    for (int i = 0; i < n; ++i)
        if (vertices[i]->info() < 0) vertices[i]->info() = i;
    graph->points.assign(in->pointlist, in->pointlist + 2 * n);
    if (nattr > 0)
        graph->attributes.assign(in->pointattributelist, in->pointattributelist + n * nattr);
    int next = n;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        if (v->info() < 0) {
            v->info() = next++;
            graph->points.push_back(v->point().x());
            graph->points.push_back(v->point().y());
            graph->attributes.insert(graph->attributes.end(), nattr, 0.0);
        }
    for (auto e = cdt.constrained_edges_begin(); e != cdt.constrained_edges_end(); ++e) {
        graph->segments.push_back(e->first->vertex(CrossingCDT::cw(e->second))->info());
        graph->segments.push_back(e->first->vertex(CrossingCDT::ccw(e->second))->info());
    }
}

void shiftIndices(triangulateio* out, int by) {
    for (int i = 0; i < 3 * out->numberoftriangles; ++i) out->trianglelist[i] += by;
    for (int i = 0; i < 2 * out->numberofsegments; ++i) out->segmentlist[i] += by;
}

// The triangulation with every criterion; when CGAL's checks fail on the
// way, again with the area bound only, then with no refinement at all.
int refineAsFarAsPossible(const Switches& sw, const triangulateio* in, triangulateio* out) {
    Switches weaker = sw;
    for (int attempt = 0;; ++attempt) {
        try {
            if (run<FastMeshing>(weaker, in, out) != 0) throw std::bad_alloc();
            if (attempt > 0)
                std::fprintf(stderr,
                             "triangulate(): refinement failed near crossing or touching "
                             "segments; the triangles are left coarser\n");
            return 0;
        } catch (const CGAL::Failure_exception&) {
            if (weaker.minAngle <= 0.0 && weaker.maxArea <= 0.0 && !weaker.conforming) throw;
            if (weaker.minAngle > 0.0 || weaker.conforming) {
                weaker.minAngle = 0.0;
                weaker.conforming = false;
            } else {
                weaker.maxArea = 0.0;
            }
        }
    }
}

}  // namespace

int triangulate(const char* switches, const triangulateio* in, triangulateio* out) {
    if (!out) return -1;
    try {
        const Switches sw = parseSwitches(switches);
        if (!validInput(in, sw)) return -1;
        try {
            return refineAsFarAsPossible(sw, in, out);
        } catch (const FastMeshing::CDT::Intersection_of_constraints_exception&) {
            // Crossing segments: split them at their crossings and start again.
        }
        PlanarGraph graph;
        splitAtCrossings(in, sw, &graph);
        triangulateio split = *in;
        split.pointlist = graph.points.data();
        split.pointattributelist = graph.attributes.empty() ? nullptr : graph.attributes.data();
        split.numberofpoints = static_cast<int>(graph.points.size() / 2);
        split.segmentlist = graph.segments.data();
        split.numberofsegments = static_cast<int>(graph.segments.size() / 2);
        Switches zeroBased = sw;
        zeroBased.zeroBased = true;
        if (refineAsFarAsPossible(zeroBased, &split, out) == 0) {
            if (!sw.zeroBased) shiftIndices(out, 1);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "triangulate(): %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "triangulate(): triangulation failed\n");
    }
    std::free(out->pointlist);
    std::free(out->pointattributelist);
    std::free(out->trianglelist);
    std::free(out->segmentlist);
    out->pointlist = out->pointattributelist = nullptr;
    out->trianglelist = out->segmentlist = nullptr;
    out->numberofpoints = out->numberoftriangles = out->numberofsegments = 0;
    return -1;
}
