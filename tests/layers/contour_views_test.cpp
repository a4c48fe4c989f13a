// A geographic contour in the 3D box and on the globe.
#include <cmath>
#include <cstring>

#include "layer_fixture.h"
#include "layers/contour/CoordinateConverterMap.h"
#include "layers/contour/mGraphicContourMap.h"
#include "util/mGlobe.h"

namespace {

// Builds a geographic contour from one hand-made line and one band, then compares the recorded
// drawing calls with what the projection or the sphere formula gives for the same points. A test
// sets the static dimension first, because the camera helper reads it, and has the camera ready
// before the contour is built and drawn. The empty grids are members, so they outlive the contours
// made from them.
class ContourViews : public LayerFixture {
  protected:
    // The line rises 10 degrees of latitude over 30 of longitude. The given label at (101, 30.5)
    // lies slightly off it, as the line passes 30.33 there, so a label found on the line was
    // placed anew. The counts are set by hand and must match the vectors.
    tag_isoline_layer traced() {
        tag_isoline_layer t;
        tag_isoline l;
        l.value = 8;
        for (auto p : {std::make_pair(100.0, 30.0), std::make_pair(130.0, 40.0)})
            l.nodes.push_back({p.first, p.second, false});
        l.node_count = 2;
        tag_isoline_label lab;
        lab.x = 101;
        lab.y = 30.5;
        std::strcpy(lab.text, "8");
        l.labels = {lab};
        l.label_count = 1;
        t.isolines = {l};
        tag_shade_isoline s;
        s.level_index = 0;
        s.value = 8;
        for (auto p : {std::make_pair(100.0, 30.0), std::make_pair(104.0, 30.0),
                       std::make_pair(104.0, 34.0), std::make_pair(100.0, 34.0)})
            s.nodes.push_back({p.first, p.second, false});
        s.node_count = 4;
        t.shades = {s};
        return t;
    }
    // The toolkit's camera on the view kind, so that labels find their place on screen.
    void view_from_the_camera() {
        mgral::setDimension(mGraphicComponent::dimension);
        mgral::setupProjectionViewport(800, 600);
        mgral::resetCameraPosition();
        if (mGraphicComponent::dimension != GRAPHICS_3D_SPHERE) return;
        // The globe turned to look at 115 E, 35 N.
        const double a = 115 * M_PI / 360, b = -35 * M_PI / 360;
        // A turn of -35 degrees about x followed by 115 about y, as a unit quaternion with the
        // scalar part last. Quaternions take half angles, hence the division by 360 instead of
        // 180.
        float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                      float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
        // Unit scale and no shift, so only the rotation changes the view.
        float s[3] = {1, 1, 1}, t[3] = {0, 0, 0};
        mgral::setupModelView3(q, s, t);
    }
    tagGraphicContourParam shaded() { return {0, 0, 0, 2, 0, 1, true, false, false, true}; }
    micaps_data4 g, filled;
};

TEST_F(ContourViews, BoxShadingIsAMeshOnTheBoxProjectionDrawnWithoutDepthTest) {
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    view_from_the_camera();
    CoordinateConverterMap conv;
    conv.view = 1;
    mGraphicContourMap c(g, filled, traced(), shaded(), &conv);
    ASSERT_EQ(c.shade_meshes.size(), 1u);
    ASSERT_NE(c.shade_list, 0u);
    auto recorded = rec->recordedInto(c.shade_list);
    const mgral_recorded_call* mesh = nullptr;
    for (auto* call : recorded)
        if (call->name == "drawGeometricObject") mesh = call;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->args[0], 4);  // triangles
    // A square needs at least two triangles, which makes six indices; a finer mesh is accepted
    // too.
    EXPECT_GE(mesh->indices.size(), 6u);
    // Every vertex lies on the box plane of the square's projection.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Two opposite corners bound the whole square only while the projection keeps meridians and
    // parallels parallel to the axes. On a chart with curved parallels these limits would not
    // hold.
    project_world2image(hMP3d, x0, y0, 1, 100, 30);
    project_world2image(hMP3d, x1, y1, 1, 104, 34);
    for (const tag_mpoint& p : mesh->points) {
        EXPECT_EQ(p.z, 0);
        EXPECT_GE(p.x, std::min(x0, x1) - 1e-4f);
        EXPECT_LE(p.x, std::max(x0, x1) + 1e-4f);
        EXPECT_GE(-p.y, std::min(y0, y1) - 1e-4f);  // y negated in the box
        EXPECT_LE(-p.y, std::max(y0, y1) + 1e-4f);
    }
    rec->clear();
    c.Draw();
    ASSERT_GE(rec->calls.size(), 3u);
    // The order matters: the depth test is off just for the shading list and on again before
    // anything else is drawn.
    EXPECT_EQ(rec->calls[0].line(), "enableDepthTest(0)");
    EXPECT_EQ(rec->calls[1].name, "executeBatchList");
    EXPECT_EQ(rec->calls[1].args[0], c.shade_list);
    EXPECT_EQ(rec->calls[2].line(), "enableDepthTest(1)");
    // The label faces the viewer on the box's floor, on its line.
    const mgral_recorded_call* label = rec->last("drawString3ti");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(c.placed_labels.size(), 1u);
    const tagPlacedIsolineLabel& placed = c.placed_labels[0];
    // The equation of the traced line: at 115 E it gives 35 N.
    EXPECT_NEAR(placed.y, 30 + (placed.x - 100) / 3, 1e-4);
    float lx = 0, ly = 0;
    project_world2image(hMP3d, lx, ly, 1, static_cast<float>(placed.x),
                        static_cast<float>(placed.y));
    EXPECT_NEAR(label->args[0], lx, 1e-4);
    EXPECT_NEAR(label->args[1], -ly, 1e-4);
    // The shading lies at height 0, so the label stands 0.01 above it.
    EXPECT_NEAR(label->args[2], 0.01, 1e-6);
}

TEST_F(ContourViews, OnTheGlobeLinesSitOnTheSphereAndLabelsJustAbove) {
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    view_from_the_camera();
    CoordinateConverterMap conv;
    mGraphicContourMap c(g, filled, traced(), shaded(), &conv);
    ASSERT_EQ(c.clipped_isolines.size(), 1u);
    auto recorded = rec->recordedInto(c.isoline_list);
    ASSERT_EQ(recorded.size(), 1u);
    float x, y, z;
    geographic2cardisian(mGraphicComponent::sphere_radius, 130, 40, &x, &y, &z);
    // The second recorded point is the line's second node, (130, 40), put on the sphere at its
    // plain radius.
    EXPECT_NEAR(recorded[0]->points[1].x, x, 1e-5);
    EXPECT_NEAR(recorded[0]->points[1].z, z, 1e-5);
    rec->clear();
    c.Draw();
    const mgral_recorded_call* label = rec->last("drawString3ti");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(c.placed_labels.size(), 1u);
    const tagPlacedIsolineLabel& placed = c.placed_labels[0];
    EXPECT_NEAR(placed.y, 30 + (placed.x - 100) / 3, 1e-4);
    // Labels use a radius one percent larger than the lines, at the longitude and latitude where
    // the label was placed.
    geographic2cardisian(1.01f * mGraphicComponent::sphere_radius, static_cast<float>(placed.x),
                         static_cast<float>(placed.y), &x, &y, &z);
    EXPECT_NEAR(label->args[0], x, 1e-5);
    EXPECT_NEAR(label->args[1], y, 1e-5);
    EXPECT_NEAR(label->args[2], z, 1e-5);
}

}  // namespace
