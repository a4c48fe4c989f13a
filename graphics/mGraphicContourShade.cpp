// Shading of a contour component: flat polygons, 3D meshes, the raster image
// and the legend table the colour bar shows.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>

#include "graphics/mContourPalette.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mGraphicImage2D.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mGlobe.h"

// Class -1 marks a free entry. A new shading pass must start here, or insert_legend would merge
// its classes with those of the previous pass.
void mGraphicContour::reset_legend() {
    for (tagContourLegendEntry& e : legend) {
        e.color_class = -1;
        e.value = DBL_MAX;
    }
}

// Used entries stand together at the front, because insert_legend fills the first free slot or
// shifts the rest up. The first -1 therefore ends the count, and a full table gives LEGEND_SIZE.
int mGraphicContour::legend_count() const {
    int n = 0;
    while (n < LEGEND_SIZE && legend[n].color_class != -1) ++n;
    return n;
}

// Keeps the entries in ascending class order, one per class, each with the lowest value seen.
// Inserting (5, 30), (2, 10), (5, 25) leaves (2, 10), (5, 25). When the table is full, a class
// above all entries is dropped, and a new smaller one pushes the last entry out.
void mGraphicContour::insert_legend(int color_class, double value) {
    for (int i = 0; i < LEGEND_SIZE; ++i) {
        tagContourLegendEntry& e = legend[i];
        if (e.color_class == -1) {
            e.color_class = color_class;
            e.value = value;
            return;
        }
        if (e.color_class == color_class) {
            e.value = std::min(e.value, value);
            return;
        }
        if (e.color_class > color_class) {
            // Runs from the end downwards so that each entry is copied before it is overwritten.
            for (int k = LEGEND_SIZE - 1; k > i; --k) legend[k] = legend[k - 1];
            e.color_class = color_class;
            e.value = value;
            return;
        }
    }
}

// Counts distinct levels, not polygons: several areas of the same level share one colour. Shades
// beyond shown_shade_count are counted too.
int mGraphicContour::getShadeColorCount() const {
    std::set<int> classes;
    for (const tag_shade_isoline& s : clipped_shades) classes.insert(s.level_index);
    return static_cast<int>(classes.size());
}

namespace {

// Ranks 0..last_rank over palette entries 0..palette_size - 1, the ends at the ends.
int spread_shade_class(int rank, int last_rank, int palette_size) {
    // A single class or a palette of one colour would leave nothing to spread and, for one class,
    // divide by zero. Otherwise the 0.5 rounds to the nearest entry: five ranks over 11 colours
    // give 0, 3, 5, 8, 10.
    if (last_rank <= 0 || palette_size <= 1) return 0;
    return static_cast<int>(rank * static_cast<double>(palette_size - 1) / last_rank + 0.5);
}

}  // namespace

// Returns a palette index, not a colour; callers pass it on to contour_palette_color. With direct
// colours the class is already the index. Otherwise it is ranked from min_class first, so classes
// 3 to 7 become ranks 0 to 4.
unsigned int mGraphicContour::shade_class_color(int color_class, int min_class,
                                                int max_class) const {
    int n = 0;
    contour_palette(param.shade_scheme, &n);
    if (param.shade_direct_color) return static_cast<unsigned int>(color_class);
    return static_cast<unsigned int>(
        spread_shade_class(color_class - min_class, max_class - min_class, n));
}

namespace {

// An empty list gives 9999 here and 0 from max_shade_class. Neither reaches a colour then, as the
// drawing loops have nothing to run over.
int min_shade_class(const std::vector<tag_shade_isoline>& shades) {
    int m = 9999;
    for (const tag_shade_isoline& s : shades) m = std::min(m, s.level_index);
    return m;
}

int max_shade_class(const std::vector<tag_shade_isoline>& shades) {
    int m = 0;
    for (const tag_shade_isoline& s : shades) m = std::max(m, s.level_index);
    return m;
}

size_t max_nodes(const std::vector<tag_shade_isoline>& shades) {
    size_t m = 0;
    for (const tag_shade_isoline& s : shades) m = std::max(m, s.nodes.size());
    return m;
}

// Triangles with a corner the projection cannot place are left out of the mesh.
void drop_unplaced_triangles(tagContourShadeMesh& m, const std::vector<unsigned char>& placed) {
    // The nodes stay where they are and just the index list shrinks, so the indices of the kept
    // triangles remain valid. An index beyond the placed flags counts as unplaced.
    std::vector<unsigned int> kept;
    kept.reserve(m.triangles.size());
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const unsigned int* c = &m.triangles[t];
        bool all = true;
        for (int k = 0; k < 3; ++k) all = all && c[k] < placed.size() && placed[c[k]];
        if (all) kept.insert(kept.end(), c, c + 3);
    }
    m.triangles.swap(kept);
}

}  // namespace

// Draws the flat polygons in the current view and refills the legend on the way, which is why it
// has to run before the colour bar is drawn.
void mGraphicContour::drawShadedIsoline() {
    std::vector<tag_mpoint> pts;
    try {
        // One buffer sized for the longest outline serves each polygon in turn, so the writes to
        // pts[count] below stay within it.
        pts.resize(max_nodes(clipped_shades));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "In mGraphicContour::create_shade_isoline_list(): ");
        std::fprintf(stderr, "memory allocation error.\n");
        return;
    }
    reset_legend();
    int min_class = min_shade_class(clipped_shades);
    int max_class = max_shade_class(clipped_shades);
    mgral::newTesselation();
    for (size_t i = 0; i < clipped_shades.size(); ++i) {
        const tag_shade_isoline& s = clipped_shades[i];
        unsigned int index = shade_class_color(s.level_index, min_class, max_class);
        float r, g, b;
        mcolor_get_norm_component(
            contour_palette_color(param.shade_scheme, static_cast<int>(index)), r, g, b);
        mgral::foregroundColor3f(r, g, b);
        // Entered before the shown_shade_count test, so the colour bar lists the classes of hidden
        // shades too and does not change as fewer are shown.
        insert_legend(static_cast<int>(index), s.value);
        if (!s.nodes.empty() && i < shown_shade_count) {
            // Corners the projection cannot place are left out: the band ends on
            // the last placed ones.
            int count = 0;
            for (size_t k = 0; k < s.nodes.size(); ++k)
                if (place_point(s.nodes[k].x, s.nodes[k].y, false, &pts[count])) ++count;
            // Fewer than three placed corners enclose no area.
            if (count >= 3) mgral::addTesselationPolygon(pts.data(), count);
        }
    }
    mgral::endTesselation();
}

// Builds triangle meshes in the outlines' own coordinates. Nothing is projected or drawn here;
// create_shade_isoline_list does both afterwards.
void mGraphicContour::drawShadedIsolineAsMesh() {
    std::vector<tag_mpoint> pts;
    try {
        // Reserving up front lets a lack of memory show before the old meshes and legend are
        // cleared.
        pts.reserve(max_nodes(clipped_shades));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr,
                     "In mGraphicContour::drawShadedIsolineAsMesh(): memory allocation error.\n");
        return;
    }
    shade_meshes.clear();
    reset_legend();
    int min_class = min_shade_class(clipped_shades);
    int max_class = max_shade_class(clipped_shades);
    for (size_t i = 0; i < clipped_shades.size(); ++i) {
        const tag_shade_isoline& s = clipped_shades[i];
        unsigned int index = shade_class_color(s.level_index, min_class, max_class);
        tagContourShadeMesh mesh;
        mcolor_get_norm_component(
            contour_palette_color(param.shade_scheme, static_cast<int>(index)), mesh.rgb[0],
            mesh.rgb[1], mesh.rgb[2]);
        insert_legend(static_cast<int>(index), s.value);
        if (s.nodes.size() <= 2 || i >= shown_shade_count) continue;
        pts.clear();
        for (const tag_isoline_node& n : s.nodes) {
            float x = static_cast<float>(n.x), y = static_cast<float>(n.y);
            // Nodes that differ as doubles can fall together once cut to float, and repeated
            // corners are kept from the triangulation. Floats near 1 are already about 1e-7 apart,
            // so for ordinary coordinates this is a test for equality.
            if (!pts.empty() && std::fabs(x - pts.back().x) < 1e-9 &&
                std::fabs(y - pts.back().y) < 1e-9)
                continue;
            pts.push_back({x, y, 0.0f});
        }
        // An outline that closes on its first node loses the repeated end, so the triangulation
        // receives an open ring.
        if (pts.size() > 1 && std::fabs(pts.back().x - pts.front().x) < 1e-9 &&
            std::fabs(pts.back().y - pts.front().y) < 1e-9)
            pts.pop_back();
        std::vector<tagTriangleNode> nodes;
        std::vector<tagTriangleElement> triangles;
        if (!triangulatePolygon(pts.data(), static_cast<int>(pts.size()), nodes, triangles))
            continue;
        for (const tagTriangleNode& n : nodes) mesh.nodes.push_back({n.x, n.y, n.z});
        for (const tagTriangleElement& t : triangles)
            for (unsigned int k : t.node) mesh.triangles.push_back(k);
        shade_meshes.push_back(mesh);
    }
}

// The plane view records its polygons directly. The other views first build meshes, then move
// their nodes into the view, and record the list last, because the recorded geometry is a snapshot
// of those nodes.
void mGraphicContour::create_shade_isoline_list() {
    if (dimension == GRAPHICS_2D_PLANE) {
        shade_list = mgral::newBatchList();
        drawShadedIsoline();
        if (shade_list) mgral::endBatchList();
        return;
    }
    drawShadedIsolineAsMesh();
    // Nodes are placed just for converter kinds 1 and 3. With any other kind the meshes stay
    // unprojected and no list is recorded.
    if (!converter || (converter->kind != 1 && converter->kind != 3)) return;
    for (tagContourShadeMesh& m : shade_meshes) {
        std::vector<unsigned char> placed(m.nodes.size(), 1);
        for (size_t k = 0; k < m.nodes.size(); ++k) {
            tag_mpoint& p = m.nodes[k];
            // The source position is copied out because p is overwritten with the result. Kind 1
            // nodes are used as longitude and latitude directly; kind 3 nodes are first taken back
            // through the source projection.
            float lon = p.x, lat = p.y;
            if (converter->kind == 3 &&
                project_image2world(converter->source_handle(), lon, lat, 0, p.x, p.y) != 0)
                placed[k] = 0;
            if (dimension == GRAPHICS_3D_SPHERE) {
                geographic2cardisian(sphere_radius, lon, lat, &p.x, &p.y, &p.z);
            } else {
                float X = 0, Y = 0;
                if (project_world2image(converter->projection_handle(), X, Y, 1, lon, lat) != 0)
                    placed[k] = 0;
                // The y axis is turned over here, as it is for pictures placed in the box view.
                p = {X, -Y, 0.0f};
            }
        }
        drop_unplaced_triangles(m, placed);
    }
    shade_list = mgral::newBatchList();
    if (!shade_list) return;
    for (tagContourShadeMesh& m : shade_meshes) {
        mgral::foregroundColor4f(m.rgb[0], m.rgb[1], m.rgb[2], 1.0f);
        mgral::drawGeometricObject(4, m.nodes.data(), static_cast<int>(m.nodes.size()),
                                   m.triangles.data(), static_cast<int>(m.triangles.size()));
    }
    mgral::endBatchList();
}

// Paints one pixel per grid value by finding its level in the legend, then wraps the result in a
// georeferenced picture. An empty grid returns before the previous picture is deleted, so that one
// stays.
void mGraphicContour::createFilledContourImage() {
    const double* f = filled_grid.gridPtr();
    if (!f || filled_grid.nx <= 0 || filled_grid.ny <= 0) return;
    // Cleared together with the deletion, so a failed allocation further down leaves no dangling
    // pointer.
    delete shade_image;
    shade_image = nullptr;
    int n = 0;
    contour_palette(param.shade_scheme, &n);

    // Level classes from the received isolines: palette indices by the grid's interval when
    // they are the palette's own, else the order of the distinct levels, spread over the
    // palette from its first colour to its last.
    reset_legend();
    double first = filled_grid.contour_first, interval = filled_grid.contour_interval;
    bool stepped =
        param.shade_direct_color && interval > 0 && std::isfinite(interval) && std::isfinite(first);
    std::set<double> levels;
    for (const tag_isoline& l : isolines) levels.insert(l.value);
    for (const tag_isoline& l : isolines) {
        // With first 10 and interval 5 a line at 25 gets class 3. Without usable steps the class
        // is the rank among distinct values, so levels 10, 20 and 50 get 0, 1 and 2.
        int c = stepped ? static_cast<int>((l.value - first) / interval)
                        : static_cast<int>(std::distance(levels.begin(), levels.find(l.value)));
        insert_legend(c, l.value);
    }
    int j = legend_count();
    insert_legend(j, DBL_MAX);
    if (!param.shade_direct_color && j > 0)
        for (int k = 0; k < j && k < LEGEND_SIZE; ++k)
            legend[k].color_class = spread_shade_class(legend[k].color_class, j - 1, n);
    if (j >= LEGEND_SIZE) j = LEGEND_SIZE - 1;

    int w = filled_grid.nx, h = filled_grid.ny;
    // Widening before the multiplication keeps large grids from overflowing int. The buffer is
    // released with std::free below, so whatever replaces it on the way must be compatible with
    // that.
    unsigned char* rgba = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * h * 4));
    if (!rgba) {
        std::fprintf(stderr,
                     "mGraphicContour::createFilledContourImage(): memory allocation error.\n");
        return;
    }
    bool northward = filled_grid.lat_end > filled_grid.lat_start;
    for (int l = 0; l < h; ++l) {
        int row = northward ? l : h - 1 - l;  // image row 0 is the southernmost
        for (int c = 0; c < w; ++c) {
            double v = f[static_cast<size_t>(row) * w + c];
            // With no levels the lookup stays at entry 0, which the insertion of class j above has
            // filled with class 0.
            int k = 0;
            if (j > 0) {
                int lo = 0, hi = j - 1;
                while (lo < hi) {  // the last entry whose value is not above v
                    // Rounding up is needed: with hi one above lo, rounding down would give mid
                    // equal to lo and never finish. For values 10, 20, 30, 40 and v 25, mid 2
                    // lowers hi to 1, then mid 1 raises lo to 1. Values below the first level stay
                    // at entry 0.
                    int mid = (lo + hi + 1) / 2;
                    if (legend[mid].value <= v) lo = mid;
                    else hi = mid - 1;
                }
                k = lo;
            }
            int r, g, b;
            mcolor_get_component(contour_palette_color(param.shade_scheme, legend[k].color_class),
                                 r, g, b);
            unsigned char* px = rgba + (static_cast<size_t>(l) * w + c) * 4;
            px[0] = static_cast<unsigned char>(r);
            px[1] = static_cast<unsigned char>(g);
            px[2] = static_cast<unsigned char>(b);
            // Undefined grid points are fully transparent, so the map shows through them.
            px[3] = v == micaps_data4::undef ? 0 : 255;
        }
    }
    int factor = 1;
    double step = std::fabs(filled_grid.lon_step);
    // Coarse grids are enlarged until a pixel covers at most 0.125 degrees, up to a factor of 64.
    // A step of 1 degree is halved three times and gives factor 8.
    while (step > 0.125 && factor < 64) {
        step /= 2;
        factor *= 2;
    }
    if (factor > 1 && !DoGouraudShading(&rgba, &w, &h, 4, factor)) factor = 1;
    // The extent ascends whichever way the grid runs, matching the rows, which were written from
    // south to north above.
    float lon0 = static_cast<float>(std::min(filled_grid.lon_start, filled_grid.lon_end));
    float lon1 = static_cast<float>(std::max(filled_grid.lon_start, filled_grid.lon_end));
    float lat0 = static_cast<float>(std::min(filled_grid.lat_start, filled_grid.lat_end));
    float lat1 = static_cast<float>(std::max(filled_grid.lat_start, filled_grid.lat_end));
    // The picture copies the pixels, so the buffer can be freed right after. The last argument
    // says that columns lie on grid points, the first at lon0 and the last at lon1.
    shade_image = new mGraphicImage2D(1, w, h, rgba, lon0, lon1, lat0, lat1, false);
    std::free(rgba);
    legend[j].color_class = -1;
}
