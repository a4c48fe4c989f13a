// Contours of global grids on charts whose projection has no place for some
// points: a pole (Mercator; the far pole of a polar stereographic or Lambert
// chart) or the far side of the globe (orthographic).
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "layer_fixture.h"
#include "layers/contour/CoordinateConverterMap.h"
#include "layers/contour/mGraphicContourMap.h"
#include "map/core/mMapProjection.h"

namespace {

using Node = std::pair<double, double>;

tag_isoline line_through(const std::vector<Node>& nodes) {
    tag_isoline l;
    l.value = 10;
    for (const Node& n : nodes) l.nodes.push_back({n.first, n.second, false});
    l.nodes.front().end_flag = l.nodes.back().end_flag = true;
    l.node_count = l.nodes.size();
    return l;
}

struct Chart {
    const char* name;
    int type;
    float lon, lat;
    std::vector<Node> nodes;     // along two meridians, over the point with no place
    std::vector<size_t> strips;  // vertex counts of the strips drawn
};

// Up one meridian to the pole (or over the far side) and down another.
const std::vector<Chart> kCharts = {
    {"Mercator, north pole",
     2,
     0,
     20,
     {{10, 80}, {10, 85}, {10, 90}, {20, 90}, {20, 85}, {20, 80}},
     {6}},
    {"Mercator, south pole", 2, 0, 20, {{10, -80}, {10, -90}, {20, -90}, {20, -80}}, {4}},
    {"web Mercator", 8, 0, 0, {{10, 80}, {10, 90}, {20, 90}, {20, 80}}, {4}},
    {"Lambert, south pole", 1, 110, 35, {{100, -80}, {100, -90}, {120, -90}, {120, -80}}, {4}},
    {"north polar, south pole", 3, 110, 70, {{100, -80}, {100, -90}, {120, -90}, {120, -80}}, {4}},
    {"south polar, north pole", 4, 110, -70, {{100, 80}, {100, 90}, {120, 90}, {120, 80}}, {4}},
    {"orthographic, far side",
     7,
     110,
     35,
     {{110, 0}, {110, -30}, {110, -60}, {110, -85}, {120, -85}, {120, -60}, {120, -30}, {120, 0}},
     {2, 2}},
};

class ContourPoles : public LayerFixture {
  protected:
    // Every vertex drawn goes back to a point between the line's meridians, inside
    // the globe: none stands in for a point with no place.
    void expect_from_the_line(const tag_mpoint& p, int handle, float west, float east, bool box,
                              const char* chart) {
        float lon = 999, lat = 999;
        ASSERT_EQ(project_image2world(handle, lon, lat, 1, p.x, box ? -p.y : p.y), 0) << chart;
        EXPECT_TRUE(lon >= west - 1e-2f && lon <= east + 1e-2f && std::fabs(lat) <= 90.0f)
            << chart << ": vertex at " << lon << ", " << lat;
    }
    tagGraphicContourParam lines{0, 0, 0, 2, 0, 0, true, false, false, true};
};

TEST_F(ContourPoles, LinesBreakOrStopAtTheChartsLatitudeLimitInsteadOfRunningToTheOrigin) {
    for (const Chart& chart : kCharts) {
        use_projection(chart.type, chart.lon, chart.lat);
        rec->clear();
        CoordinateConverterMap conv;
        micaps_data4 g, filled;
        tag_isoline_layer t;
        t.isolines = {line_through(chart.nodes)};
        mGraphicContourMap c(g, filled, t, lines, &conv);
        ASSERT_NE(c.isoline_list, 0u) << chart.name;
        float west = chart.nodes.front().first, east = chart.nodes.back().first;
        std::vector<size_t> strips;
        for (const mgral_recorded_call* call : rec->recordedInto(c.isoline_list)) {
            if (call->name != "drawGeometricObject") continue;
            strips.push_back(call->points.size());
            for (const tag_mpoint& p : call->points)
                expect_from_the_line(p, hMP, west, east, false, chart.name);
        }
        EXPECT_EQ(strips, chart.strips) << chart.name;
    }
}

TEST_F(ContourPoles, LabelsAndBandCornersWithNoPlaceAreLeftOut) {
    use_projection(7, 110, 35);  // (110, -70) and (120, -70) lie on the far side
    CoordinateConverterMap conv;
    micaps_data4 g, filled;
    tag_isoline_layer t;
    t.isolines = {line_through({{110, 0}, {110, -70}, {120, -70}, {120, 0}})};
    for (const Node& at : {Node{110, -30}, Node{110, -70}}) {
        tag_isoline_label lab;
        lab.x = at.first;
        lab.y = at.second;
        std::strcpy(lab.text, "10");
        t.isolines[0].labels.push_back(lab);
    }
    t.isolines[0].label_count = 2;
    tag_shade_isoline band;
    band.value = 10;
    for (const Node& n : {Node{110, 0}, Node{120, 0}, Node{120, -70}, Node{110, -70}})
        band.nodes.push_back({n.first, n.second, false});
    band.node_count = 4;
    t.shades = {band};
    tagGraphicContourParam shaded = lines;
    shaded.shade_scheme = 1;
    shaded.show_colorbar = false;

    mGraphicContourMap flat(g, filled, t, shaded, &conv);
    ASSERT_NE(flat.shade_list, 0u);
    int polygons = 0;
    for (const mgral_recorded_call* call : rec->recordedInto(flat.shade_list)) {
        if (call->name != "addTesselationPolygon") continue;
        ++polygons;
        for (const tag_mpoint& p : call->points)
            expect_from_the_line(p, hMP, 110, 120, false, "flat band");
    }
    EXPECT_EQ(polygons, 1);
    rec->clear();
    flat.Draw();
    // Labels are placed along the line where the projection places it, none on the far side.
    EXPECT_EQ(rec->count("drawString"), static_cast<int>(flat.placed_labels.size()));
    for (const tagPlacedIsolineLabel& lab : flat.placed_labels) {
        float x, y;
        EXPECT_EQ(
            project_world2image(hMP, x, y, 1, static_cast<float>(lab.x), static_cast<float>(lab.y)),
            0)
            << lab.x << " " << lab.y;
        EXPECT_GT(lab.y, -60) << "the label on the far side is not drawn";
    }

    // The box's band mesh keeps only the triangles it can place.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    conv.view = 1;
    mGraphicContourMap box(g, filled, t, shaded, &conv);
    ASSERT_EQ(box.shade_meshes.size(), 1u);
    for (unsigned int k : box.shade_meshes[0].triangles)
        expect_from_the_line(box.shade_meshes[0].nodes[k], hMP3d, 110, 120, true, "box band");
}

}  // namespace
