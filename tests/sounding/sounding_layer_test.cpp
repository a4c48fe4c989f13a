// The sounding map layer: station marks in the three views, the diagram it owns, carried
// settings and its session block.
#include <cstdio>
#include <sstream>

#include "data/micaps_datatype5.h"
#include "layers/station_fixture.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "sounding/mGraphicTlogp.h"
#include "support/ncarg_sounding.h"

namespace {

// The libncarg-data sounding at two stations.
tag_micaps_data5 two_stations() {
    tag_micaps_data5 d;
    // ADD_FAILURE is used because a fatal assertion cannot stand in a function that returns a
    // value; the caller still gets a block back.
    if (!ncarg_test_sounding(d, true, true) || d.stations.empty()) {
        ADD_FAILURE() << "libncarg-data is not installed";
        return d;
    }
    // A copy, not a reference: it keeps the sounding while the first station is changed and the
    // vector is resized and extended.
    tag_tlogp_station second = d.stations[0];
    second.id = 58238;
    second.lon = 118.8f;
    second.lat = 32.0f;
    d.stations[0].id = 54511;
    d.stations[0].lon = 116.47f;
    d.stations[0].lat = 39.8f;
    // Drops any further stations of the sample, so the layer has exactly two.
    d.stations.resize(1);
    d.stations.push_back(second);
    // The count is a field of its own and must be kept in step with the vector.
    d.station_count = 2;
    std::snprintf(d.description, sizeof d.description, "soundings 2016072108");
    return d;
}

}  // namespace

class SoundingLayer : public StationFixture {};

TEST_F(SoundingLayer, DotsAndNumbersInTheThreeViews) {
    mGraphicLayerTlogp layer("s.000", two_stations());
    EXPECT_EQ(layer.name(), "soundings 2016072108");
    float x, y;
    // The expected place of the first station in the plane, compared below with its number's
    // position.
    image_of(116.47f, 39.8f, &x, &y);
    struct View {
        GRAPHICS_DIMENSION kind;
        const char* text_call;
        const char* dot_call;
    } views[] = {{GRAPHICS_2D_PLANE, "drawString", "drawStationAsDot"},
                 {GRAPHICS_3D_CUBE, "drawString3", "drawStationAsDot3"},
                 {GRAPHICS_3D_SPHERE, "drawString3", "drawStationAsDot3"}};
    for (const View& v : views) {
        // The view kind is a static member shared by all components, so it is set before each
        // Draw().
        mGraphicComponent::dimension = v.kind;
        rec->clear();
        layer.Draw();
        std::vector<PlottedElement> e = plotted(*rec);
        int texts = 0, dots = 0;
        for (const PlottedElement& p : e) {
            if (p.name == v.text_call) ++texts;
            if (p.name == v.dot_call) ++dots;
            // Numbers and dots share one colour, and nothing of another colour may be plotted.
            EXPECT_EQ(p.rgb, 0xff8040u) << p.name;
        }
        EXPECT_EQ(texts, 2) << v.kind;
        EXPECT_EQ(dots, 2) << v.kind;
        // Fatal checks, since the pointer found for the first number is used right after.
        ASSERT_NE(find_text(e, "54511"), nullptr);
        ASSERT_NE(find_text(e, "58238"), nullptr);
        const PlottedElement* t = find_text(e, "54511");
        if (v.kind == GRAPHICS_2D_PLANE) {
            EXPECT_NEAR(t->args[0], x, 1e-3);
            EXPECT_NEAR(t->args[1], y, 1e-3);
            EXPECT_FLOAT_EQ(t->args[3], 1.2f);
        } else if (v.kind == GRAPHICS_3D_CUBE) {
            float bx = 0, by = 0;
            project_world2image(hMP3d, bx, by, 1, 116.47f, 39.8f);
            EXPECT_NEAR(t->args[0], bx, 1e-4);
            // The cube's vertical axis runs against the projected one, hence the sign.
            EXPECT_NEAR(t->args[1], -by, 1e-4);
        } else {
            const double r = std::sqrt(t->args[0] * t->args[0] + t->args[1] * t->args[1] +
                                       t->args[2] * t->args[2]);
            // On the globe only a position away from the centre is asked for, not the exact point.
            EXPECT_GT(r, 0);
        }
    }
    // A block without stations must draw nothing rather than fail.
    tag_micaps_data5 none;
    mGraphicLayerTlogp empty("e.000", none);
    rec->clear();
    empty.Draw();
    EXPECT_TRUE(plotted(*rec).empty());
}

TEST_F(SoundingLayer, ReplacingCarriesDiagramSettingsNotTheStation) {
    mGraphicLayerTlogp old_layer("a.000", two_stations());
    mGraphicTlogp& d = *old_layer.diagram;
    d.colorFigure = 0xff112233;
    d.colorBackground = 0xff445566;
    // The setters report whether they took the value; a refusal would make the later comparison
    // meaningless.
    ASSERT_TRUE(d.setMinTemp(-60));
    ASSERT_TRUE(d.setLowerPressure(1000));
    // Flipped rather than set, so it differs from what it was whatever the default is.
    d.foldOrdinate = !d.foldOrdinate;
    d.param.element[3].color = 0xff00ff00;
    d.setCurrentStationIndex(1);
    ASSERT_EQ(d.current_station, 58238);

    mGraphicLayerTlogp fresh("b.000", two_stations());
    // Read before the settings are carried, as the station the new layer must still show
    // afterwards.
    const int own_station = fresh.diagram->current_station;
    fresh.carry_settings_from(&old_layer, 5);
    const mGraphicTlogp& n = *fresh.diagram;
    EXPECT_EQ(n.colorFigure, 0xff112233u);
    EXPECT_EQ(n.colorBackground, 0xff445566u);
    EXPECT_FLOAT_EQ(n.t_min, -60);
    // Compared with the old diagram's own field, whatever value it holds after the setter.
    EXPECT_FLOAT_EQ(n.p_max_lower, d.p_max_lower);
    EXPECT_EQ(n.foldOrdinate, d.foldOrdinate);
    EXPECT_EQ(n.param.element[3].color, 0xff00ff00u);
    EXPECT_EQ(n.show_flag, d.show_flag);
    EXPECT_EQ(n.width, d.width);
    EXPECT_EQ(n.current_station, own_station);
    // Shows that the check above means something: the new layer's station is not the one chosen in
    // the old layer.
    EXPECT_NE(n.current_station, 58238);

    // The session block is the diagram's; it reads back into another layer.
    std::stringstream block;
    old_layer.write_session_blocks(block, 5);
    std::ostringstream diagram_block;
    diagram_block << d;
    // Equal text means that the layer adds nothing of its own around the diagram's block.
    EXPECT_EQ(block.str(), diagram_block.str());
    mGraphicLayerTlogp restored("c.000", two_stations());
    // str() did not move the read position, so the block is read from its start.
    block >> restored;
    EXPECT_FALSE(block.fail());
    EXPECT_EQ(restored.diagram->colorFigure, 0xff112233u);
}
