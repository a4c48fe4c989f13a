// The shapefile and KML layers on the recording toolkit: lists, fills, restyling, session.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMapUtil.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mGraphicLayerGoogleKml.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "vector_fixture.h"

using namespace vector_fixture;

namespace {

// The toolkit is replaced by a recorder, so these tests check which calls a layer makes and into
// which list, with no window or GL context.
class VectorLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recorder goes in first because view() already calls the toolkit.
        rec = mgral_recording::install();
        view(GRAPHICS_2D_PLANE);
    }
    void TearDown() override {
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    }
    void view(GRAPHICS_DIMENSION d) {
        proj_param.ProjectionType = 1;
        proj_param.ProjectionCenterLon = 105;
        proj_param.ProjectionCenterLat = 5;
        // The map code and the toolkit each keep the dimension, and both must agree. Size and
        // centre are likewise given to the parameters and the projection handles alike.
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupProjectionViewport(800, 600);
        ASSERT_EQ(renew_projection_handles(1, 800, 600, 105, 5, 0.05f), 0);
    }
    // A 10-degree square with a 3-degree square hole, and an open line.
    micaps_map square_with_hole(int& kind) {
        // The file stays in the tests' folder as holed.shp, where the session test reads it a
        // second time by name.
        std::string p =
            write_shp("holed", SHPT_POLYGON,
                      {{SHPT_POLYGON, {ring(100, 0, 110, 10, true), ring(103, 3, 106, 6, false)}}});
        micaps_map m;
        EXPECT_EQ(read_shape(p.c_str(), m, kind), 0);
        return m;
    }
    // Counts the calls with this name recorded into one list, so outline and fill calls can be
    // told apart.
    int recorded(unsigned list, const std::string& name) const {
        int n = 0;
        for (auto* c : rec->recordedInto(list)) n += c->name == name;
        return n;
    }
    mgral_recording* rec = nullptr;
};

double area(const mGraphicMeshPatch& p) {
    double a = 0;
    for (const auto& t : p.elements) {
        const auto &u = p.nodes[t.node[0]], &v = p.nodes[t.node[1]], &w = p.nodes[t.node[2]];
        // Half the cross product of two edges. The absolute value keeps triangles of opposite
        // winding from cancelling, and triangles that overlap count twice, which is how a filled
        // hole shows up in the sum.
        a += std::fabs((v.x - u.x) * (w.y - u.y) - (w.x - u.x) * (v.y - u.y)) / 2;
    }
    return a;
}

TEST_F(VectorLayer, HolesStayOpenInTheMesh) {
    int kind = 0;
    micaps_map m = square_with_hole(kind);
    mGraphicMesh mesh;
    mGraphicMapUtil::triangulate_polygons(m, &mesh, false);
    ASSERT_EQ(mesh.patches.size(), 1u);
    EXPECT_NEAR(area(mesh.patches[0]), 100 - 9, 1e-3);
    // The base map's land triangulation fills every ring: 100 + 9.
    mGraphicMapUtil::triangulate_map(m, &mesh, false);
    double filled = 0;
    for (const auto& p : mesh.patches) filled += area(p);
    EXPECT_NEAR(filled, 109, 1e-3);
}

// Subtracting 360 from 1e30 changes nothing: the unwrapping of such a ring looped for ever. It
// ends, for every ring the readers could not have given too.
TEST_F(VectorLayer, FillOfRingsWithFarLongitudesEnds) {
    // Nothing is asserted in this loop: the test passes when each call returns. Only 5000 can be
    // brought near its neighbour by whole turns, as 5000 - 14 x 360 = -40 is within 180 of 112.
    // The others stay as they are when 360 is added or taken away.
    for (float far : {1e30f, -3e30f, INFINITY, NAN, 5000.f}) {
        micaps_map m;
        tag_mapline l;
        l.closed = true;
        l.points = {{110, 30, 0}, {112, 30, 0}, {far, 30, 0}, {110, 32, 0}, {110, 30, 0}};
        l.count = 5;
        m.raw_lines.push_back(l);
        mGraphicMesh mesh;
        mGraphicMapUtil::triangulate_polygons(m, &mesh, false);
    }
    // A ring across the date line is still carried past it, by whole turns.
    micaps_map m;
    tag_mapline l;
    l.closed = true;
    l.points = {{170, 0, 0}, {-170, 0, 0}, {-170, 10, 0}, {170, 10, 0}, {170, 0, 0}};
    l.count = 5;
    m.raw_lines.push_back(l);
    mGraphicMesh mesh;
    mGraphicMapUtil::triangulate_polygons(m, &mesh, false);
    ASSERT_FALSE(mesh.patches.empty());
    // From 170 to -170 is a step of -340, so a turn is added and the ring runs from 170 to 190.
    // Left alone it would hold nodes at -170 and cover 340 degrees.
    for (const auto& n : mesh.patches[0].nodes) EXPECT_GE(n.x, 169.9f);
}

TEST_F(VectorLayer, FlatMapRecordsOutlinesAndOneTessellation) {
    int kind = 0;
    micaps_map m = square_with_hole(kind);
    // Calls made while setting up the view are forgotten, so only the layer's own are seen.
    rec->clear();
    mGraphicLayerEsriShape layer("/some/dir/holed.shp", nullptr, m, kind);
    EXPECT_EQ(layer.name(), "holed.shp");
    ASSERT_NE(layer.line_batch_list(), 0u);
    ASSERT_NE(layer.polygon_batch_list(), 0u);
    // One outline for each ring, the hole included.
    EXPECT_EQ(recorded(layer.line_batch_list(), "drawGeometricObject"), 2);
    // The toolkit's tessellation fills every ring it gets: a ring with holes is
    // triangulated here, and its triangles cover the outer ring less the hole.
    EXPECT_EQ(recorded(layer.polygon_batch_list(), "addTesselationPolygon"), 0);
    const mgral_recorded_call* fill = nullptr;
    for (auto* c : rec->recordedInto(layer.polygon_batch_list()))
        if (c->name == "drawGeometricObject") fill = c;
    ASSERT_NE(fill, nullptr);
    // 4 is GL's number for separate triangles, so every three indices below make one.
    EXPECT_EQ(fill->args[0], 4);
    double covered = 0;
    for (size_t t = 0; t + 2 < fill->indices.size(); t += 3) {
        const tag_mpoint &u = fill->points[fill->indices[t]],
                         &v = fill->points[fill->indices[t + 1]],
                         &w = fill->points[fill->indices[t + 2]];
        covered += std::fabs((v.x - u.x) * (w.y - u.y) - (w.x - u.x) * (v.y - u.y)) / 2;
    }
    auto ring_area = [](const tag_mapline& l) {
        double a = 0;
        // The shoelace sum, with j one point behind i and starting at the last. The repeated
        // closing point adds nothing. The products are made as doubles so that large projected
        // coordinates do not lose digits in the subtraction.
        for (size_t i = 0, j = l.points.size() - 1; i < l.points.size(); j = i++)
            a += double(l.points[j].x) * l.points[i].y - double(l.points[i].x) * l.points[j].y;
        return std::fabs(a) / 2;
    };
    // The drawn lines are the projected ones, in the same units as the recorded triangles, so the
    // two areas can be compared.
    const auto& drawn = layer.map_lines().drawn_lines;
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(covered, ring_area(drawn[0]) - ring_area(drawn[1]), 1.0);
    EXPECT_GT(ring_area(drawn[1]), 100);  // the hole is no sliver
    // On the flat map the fill lives in its batch list, and the mesh is left for the box and the
    // globe.
    EXPECT_TRUE(layer.fill_mesh().empty());
    for (auto* c : rec->recordedInto(layer.line_batch_list())) EXPECT_EQ(c->args[0], 2);  // loops

    rec->clear();
    layer.Draw();
    // One list for the fill and one for the outlines.
    EXPECT_EQ(rec->count("executeBatchList"), 2);
    EXPECT_EQ(rec->count("setLineStyle"), 1);  // solid: only the end of the stipple
    // The last colour set is that of the outline, so the outline is drawn after the fill and stays
    // visible on it.
    const mgral_recorded_call* colour = rec->last("foregroundColor3f");
    ASSERT_NE(colour, nullptr);
    EXPECT_NEAR(colour->args[0], 1.0, 1e-6);  // 0xFFC000: the outline is orange
    EXPECT_NEAR(colour->args[1], 192 / 255.0, 1e-6);
}

TEST_F(VectorLayer, RestylingRecordsOnlyANewFill) {
    int kind = 0;
    micaps_map m = square_with_hole(kind);
    mGraphicLayerEsriShape layer("holed.shp", nullptr, m, kind);
    tagGraphicEsriShapeParam p = layer.get_shape_param();
    p.line_color = 0xFF00FF00;
    p.line_width = 3;
    p.line_style = 0xF0F0;
    rec->clear();
    layer.set_shape_param(p);
    // Colour, width and style of the line are set when drawing and are not part of the recorded
    // list, so changing them needs no new one.
    EXPECT_EQ(rec->count("newBatchList"), 0);
    EXPECT_EQ(rec->count("deleteBatchLists"), 0);
    EXPECT_EQ(layer.get_shape_param().line_width, 3);
    p.fill_color = 0x000000FF;
    unsigned lines = layer.line_batch_list();
    layer.set_shape_param(p);
    // The count runs on from the clear above, so both changes together made a single list, the one
    // for the new fill. The outline list keeps its number.
    EXPECT_EQ(rec->count("newBatchList"), 1);
    EXPECT_EQ(layer.line_batch_list(), lines);
    EXPECT_EQ(recorded(layer.polygon_batch_list(), "drawGeometricObject"), 1);
    rec->clear();
    layer.Draw();
    // A dashed style is switched on before the outline and ended after it, so that it does not
    // reach whatever is drawn next. The first of the two calls carries the pattern.
    EXPECT_EQ(rec->count("setLineStyle"), 2);
    EXPECT_EQ(rec->named("setLineStyle")[0]->args[1], 0xF0F0);
}

TEST_F(VectorLayer, BoxAndGlobeFillWithTheMesh) {
    int kind = 0;
    micaps_map m = square_with_hole(kind);
    for (GRAPHICS_DIMENSION d : {GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE}) {
        // The dimension is set before the layer is built, because the constructor chooses between
        // list and mesh by it.
        view(d);
        rec->clear();
        mGraphicLayerEsriShape layer("holed.shp", nullptr, m, kind);
        EXPECT_EQ(layer.polygon_batch_list(), 0u);
        ASSERT_FALSE(layer.fill_mesh().empty()) << d;
        EXPECT_NE(layer.fill_mesh().batch_list, 0u);
        EXPECT_EQ(rec->count("addTesselationPolygon"), 0);
        if (d == GRAPHICS_3D_SPHERE) {
            // Outline points lie on the globe, not flattened to z = 0.
            const tag_mappoint& q = layer.map_lines().drawn_lines[0].points[0];
            EXPECT_GT(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 0.5);
            // A single point of the globe may well lie at z = 0, so all recorded points are
            // searched and one off the plane is enough.
            bool off_plane = false;
            for (auto* c : rec->recordedInto(layer.line_batch_list()))
                for (const auto& pt : c->points) off_plane = off_plane || std::fabs(pt.z) > 1e-3;
            EXPECT_TRUE(off_plane);
        }
    }
}

TEST_F(VectorLayer, SessionLineRoundTrips) {
    int kind = 0;
    micaps_map m = square_with_hole(kind);
    mGraphicLayerEsriShape layer("holed.shp", nullptr, m, kind);
    std::ostringstream out;
    layer.write_session_blocks(out, 112);
    // The defaults: width 1, then 4294950912, which is 0xFFFFC000, the orange outline with full
    // alpha, then 12469316, which is 0xBE4444, and a fill that is switched on.
    EXPECT_EQ(out.str(), "1 0 4294950912 12469316 1\n");
    // Every value differs from the defaults, so one that was skipped in reading or writing would
    // show in the text.
    std::istringstream in("3 2 4278190335 255 0\n");
    in >> layer;
    std::ostringstream again;
    again << layer;
    EXPECT_EQ(again.str(), "3 2 4278190335 255 0\n");

    // The session's constructor reads the file and keeps the saved style; a missing file
    // gives an empty layer that draws nothing but keeps the style.
    tagGraphicEsriShapeParam saved;
    std::istringstream("2 1 16711680 65280 0") >> saved;
    std::string file = path("holed.shp");
    mGraphicLayerEsriShape restored(file.c_str(), nullptr, saved);
    EXPECT_EQ(restored.shape_kind(), SHAPE_KIND_POLYGON);
    EXPECT_EQ(restored.get_shape_param().fill_color, 65280u);
    EXPECT_EQ(restored.get_shape_param().fill_flag, 0);
    testing::internal::CaptureStderr();
    mGraphicLayerEsriShape gone(path("gone.shp").c_str(), nullptr, saved);
    testing::internal::GetCapturedStderr();
    // The missing file leaves the kind at none, while the style passed in survives and can be
    // saved again.
    EXPECT_EQ(gone.shape_kind(), SHAPE_KIND_NONE);
    EXPECT_EQ(gone.get_shape_param().line_width, 2);
    rec->clear();
    gone.Draw();
    // Not even a colour or line style may be set for an empty layer.
    EXPECT_TRUE(rec->calls.empty());
}

TEST_F(VectorLayer, KmlFillsOnlyClosedLines) {
    micaps_map m;
    m.name = "Untitled";
    auto line = [](std::vector<tag_mappoint> p, bool closed) {
        tag_mapline l;
        l.kind = MAPLINE_LAND;
        l.points = std::move(p);
        // The count is kept beside the points and has to be set by hand to match them.
        l.count = int(l.points.size());
        l.closed = closed;
        return l;
    };
    m.raw_lines.push_back(line({{100, 0, 0}, {110, 0, 0}, {110, 10, 0}, {100, 0, 0}}, true));
    m.raw_lines.push_back(line({{100, 20, 0}, {110, 20, 0}, {110, 25, 0}}, false));
    mGraphicLayerGoogleKml layer("doc.kml", m, nullptr);
    EXPECT_EQ(layer.name(), "Untitled");
    EXPECT_EQ(layer.get_kml_param().line_color, 0xFFFF0000u);
    // The closed line has no hole, so it goes to the toolkit's own tessellation, unlike the ring
    // with a hole. The open line adds no fill.
    EXPECT_EQ(recorded(layer.polygon_batch_list(), "addTesselationPolygon"), 1);
    auto lines = rec->recordedInto(layer.line_batch_list());
    ASSERT_EQ(lines.size(), 2u);
    // The primitives are GL's numbers: 2 is a loop, which joins the last point to the first, and 3
    // is a strip, which leaves the open line open.
    EXPECT_EQ(lines[0]->args[0], 2);
    EXPECT_EQ(lines[1]->args[0], 3);
    tagGraphicGoogleKmlParam p = layer.get_kml_param();
    p.line_color = 0xFF0000FF;
    rec->clear();
    layer.set_kml_param(p);
    EXPECT_EQ(rec->count("newBatchList"), 0);
    std::ostringstream out;
    out << layer;
    // The third value is 0xFF0000FF, the colour just set. The others are still the defaults, in
    // the same order as for the shapefile layer.
    EXPECT_EQ(out.str(), "1 0 4278190335 12469316 1\n");
}

}  // namespace
