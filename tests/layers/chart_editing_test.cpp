// Chart element editing as the drawing states and undo commands use it:
// scripted sequences of adds, highlights, moves, reshapes and removals
// through the layer list, with the chart and cross-section layers made by
// the registered makers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicImage2D.h"
#include "graphics/mGraphicLinesegment.h"
#include "layer_fixture.h"
#include "layers/chart/mDrawingLayerMakers.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "util/mSpline.h"

namespace {

class ChartEditing : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        register_drawing_layer_makers();
        list.reset(new graphicsLayerManager);
    }
    void TearDown() override {
        list.reset();
        LayerFixture::TearDown();
    }
    mGraphicSynopticChart* chart(int position) {
        return dynamic_cast<mGraphicSynopticChart*>(list->graphics_layers.at(position).layer);
    }
    // A chart holding one unsmoothed line strip along 30 N from 100 to 120 E, one point a degree.
    mGraphicLinestrip* straight_line(int points = 21) {
        std::vector<float> x, y;
        for (int i = 0; i < points; ++i) x.push_back(100.0f + i), y.push_back(30.0f);
        auto* line = new mGraphicLinestrip(142, points, x.data(), y.data());
        list->add_graphic_element(101, 0.0f,
                                  0.0f);  // makes the chart (floats: (int, int, 0) is a picture)
        chart(0)->Remove(chart(0)->children.back());
        EXPECT_EQ(list->add_graphic_element(line), line);
        return line;
    }
    // Saves the chart so that it counts as unchanged.
    void save(mGraphicSynopticChart* c) {
        ASSERT_TRUE(c->synchronize_data((testing::TempDir() + "chart_editing.000").c_str()));
        ASSERT_FALSE(c->is_unsaved());
        ASSERT_FALSE(c->needs_autosave());
    }
    static std::vector<float> xs(std::initializer_list<float> v) { return v; }
    std::unique_ptr<graphicsLayerManager> list;
};

TEST_F(ChartEditing, ScriptedSequenceBuildsTheChartByCode) {
    // The first symbol makes the chart at position 0, current and drawing layer.
    mGraphicComponent* symbol = list->add_graphic_element(101, 120, 30);
    ASSERT_NE(symbol, nullptr);
    ASSERT_EQ(list->layer_count(), 1);
    EXPECT_EQ(list->graphics_layers[0].layer_type, 14);
    EXPECT_TRUE(list->graphics_layers[0].editable);
    EXPECT_TRUE(list->graphics_layers[0].visible);
    EXPECT_FALSE(list->graphics_layers[0].selected);
    EXPECT_EQ(list->drawing_layer, 0);
    EXPECT_EQ(list->current_layer, 0);
    ASSERT_EQ(chart(0)->children.size(), 1u);
    EXPECT_EQ(chart(0)->children[0], symbol);
    EXPECT_EQ(symbol->name(), "symbol");
    EXPECT_TRUE(chart(0)->is_unsaved());

    // Texts: the code's style, or the one given, centred.
    auto* plain = dynamic_cast<mGraphicText*>(list->add_graphic_element(152, 121, 31, "Beijing"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->colour, 0xffff0000u);
    EXPECT_EQ(plain->size, 16u);
    auto* styled =
        dynamic_cast<mGraphicText*>(list->add_graphic_element(161, 122, 32, "H", 0xff00ff00u, 24));
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->colour, 0xff00ff00u);
    EXPECT_EQ(styled->size, 24u);
    EXPECT_EQ(styled->alignment, GRAPHICS_TEXT_ALIGN_CENTER);

    // Winds from drags: east gives 270, north 180; 234 keeps its speed.
    auto* east = dynamic_cast<mGraphicWind*>(list->add_graphic_element(102, 110, 30, 115, 30));
    auto* north = dynamic_cast<mGraphicWind*>(list->add_graphic_element(139, 110, 30, 110, 35));
    auto* barb = dynamic_cast<mGraphicWind*>(list->add_graphic_element(234, 110, 30, 109, 29, 12));
    ASSERT_TRUE(east && north && barb);
    EXPECT_FLOAT_EQ(east->direction, 270);
    EXPECT_FLOAT_EQ(north->direction, 180);
    EXPECT_FLOAT_EQ(barb->direction, 45);
    EXPECT_FLOAT_EQ(barb->speed, 12);
    EXPECT_FLOAT_EQ(east->x, 110);

    // Lines: smoothed by the spline, 235 as drawn.
    const std::vector<float> lx = xs({100, 104, 108, 112}), ly = xs({30, 33, 31, 34});
    auto* isoline =
        dynamic_cast<mGraphicIsoline*>(list->add_graphic_element(147, 4, lx.data(), ly.data()));
    auto* front =
        dynamic_cast<mGraphicLinestrip*>(list->add_graphic_element(142, 4, lx.data(), ly.data()));
    auto* kept =
        dynamic_cast<mGraphicIsoline*>(list->add_graphic_element(235, 4, lx.data(), ly.data()));
    auto* coloured = dynamic_cast<mGraphicLinestrip*>(
        list->add_graphic_element(144, 4, lx.data(), ly.data(), 0xff123456u, 5, 0x0f0f));
    ASSERT_TRUE(isoline && front && kept && coloured);
    std::vector<double> dx(lx.begin(), lx.end()), dy(ly.begin(), ly.end());
    int count = 0;
    double* smooth = spline(dx.data(), dy.data(), 4, 3, &count);
    ASSERT_NE(smooth, nullptr);
    ASSERT_EQ(front->point_count, count);
    for (int i = 0; i < count; ++i) {
        EXPECT_FLOAT_EQ(front->longitudes[size_t(i)], float(smooth[2 * i]));
        EXPECT_FLOAT_EQ(front->latitudes[size_t(i)], float(smooth[2 * i + 1]));
    }
    std::free(smooth);
    auto* kept_line = dynamic_cast<mGraphicLinestrip*>(kept->children.at(0));
    ASSERT_NE(kept_line, nullptr);
    EXPECT_EQ(kept_line->longitudes, lx);
    EXPECT_EQ(kept_line->latitudes, ly);
    EXPECT_EQ(coloured->colour, 0xff123456u);
    EXPECT_EQ(coloured->line_width, 5);
    EXPECT_EQ(coloured->line_style, 0x0f0f);

    // A label goes into the highlighted isoline; with nothing highlighted nothing is made.
    EXPECT_EQ(list->add_graphic_element(158, 104, 33, "5880"), nullptr);
    list->set_highlight(isoline);
    mGraphicComponent* label = list->add_graphic_element(158, 104, 33, "5880");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(isoline->children.back(), label);
    list->set_highlight(symbol);  // not an isoline: no label
    EXPECT_EQ(list->add_graphic_element(250, 104, 33, "12"), nullptr);
    list->set_highlight(nullptr);

    // A pasted picture on the page.
    unsigned char pixels[2 * 3 * 4] = {0};
    auto* picture = dynamic_cast<mGraphicImage2D*>(list->add_graphic_element(2, 3, pixels));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->placement(), 4);
    EXPECT_FLOAT_EQ(picture->x0, 100);
    EXPECT_FLOAT_EQ(picture->x1, 102);
    EXPECT_FLOAT_EQ(picture->y1, 103);

    // 170 makes a cross-section layer, which then takes the next line.
    auto* line =
        dynamic_cast<mGraphicLinesegment*>(list->add_graphic_element(170, 100, 30, 120, 35));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(list->layer_count(), 2);
    EXPECT_EQ(list->graphics_layers[1].layer_type, 18);
    EXPECT_TRUE(list->graphics_layers[1].editable);
    EXPECT_EQ(list->drawing_layer, 1);
    EXPECT_EQ(list->current_layer, 1);
    auto* section = dynamic_cast<mGraphicLayerCrossSection*>(list->graphics_layers[1].layer);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->cross_line(), line);
    auto* second = list->add_graphic_element(170, 90, 20, 95, 25);
    EXPECT_EQ(list->layer_count(), 2);
    EXPECT_EQ(section->cross_line(), second);
    // After it, a symbol appends a new chart.
    ASSERT_NE(list->add_graphic_element(120, 100, 20), nullptr);
    ASSERT_EQ(list->layer_count(), 3);
    EXPECT_EQ(list->graphics_layers[2].layer_type, 14);
    EXPECT_EQ(list->drawing_layer, 2);
    EXPECT_EQ(chart(2)->children.size(), 1u);

    // Codes without an element: null, nothing added.
    const size_t before = chart(2)->children.size();
    EXPECT_EQ(list->add_graphic_element(100, 1, 1), nullptr);
    EXPECT_EQ(list->add_graphic_element(102, 1, 1), nullptr);  // a wind code is no symbol
    EXPECT_EQ(list->add_graphic_element(153, 1, 1, "x"), nullptr);
    EXPECT_EQ(list->add_graphic_element(300, 1, 1, 2, 2), nullptr);
    EXPECT_EQ(list->add_graphic_element(102, 1, 1, 2, 2, 5), nullptr);
    EXPECT_EQ(list->add_graphic_element(249, 4, lx.data(), ly.data()), nullptr);
    EXPECT_EQ(list->add_graphic_element(147, 1, lx.data(), ly.data()),
              nullptr);  // no spline of one point
    EXPECT_EQ(chart(2)->children.size(), before);
    EXPECT_EQ(list->layer_count(), 3);

    // Every element has its own id.
    std::set<std::uint64_t> ids;
    for (mGraphicComponent* c : chart(0)->children) ids.insert(c->id);
    EXPECT_EQ(ids.size(), chart(0)->children.size());
}

TEST_F(ChartEditing, IsolineCodesAreExactlyTheTablesOnes) {
    const std::set<int> isolines = {147, 150, 156, 201, 202, 203, 204, 205, 206, 209, 213, 214,
                                    215, 216, 217, 218, 221, 225, 226, 227, 228, 236, 237, 238,
                                    239, 240, 241, 242, 243, 244, 245, 246, 247, 248};
    for (int k = 101; k <= 255; ++k)
        EXPECT_EQ(graphicsLayerManager::is_isoline_code(k), isolines.count(k) == 1) << k;
}

TEST_F(ChartEditing, PutBackElementsAreTakenOnlyWhereTheyCanBeOwned) {
    // No drawing chart: the caller keeps what it offered.
    std::unique_ptr<mGraphicComponent> spare(new mGraphicWhetherSymbol(101, 110, 30));
    EXPECT_EQ(list->add_graphic_element(spare.get()), nullptr);
    EXPECT_EQ(list->add_graphic_element(spare->id, spare.get()), nullptr);
    EXPECT_EQ(list->remove_graphic_element(spare->id), -1);
    EXPECT_EQ(list->replace_graphic_element(spare->id, spare.get()), nullptr);
    list->remove_highlighted_element();  // nothing to remove, no chart: nothing happens
    EXPECT_EQ(list->layer_count(), 0);

    const std::vector<float> lx = xs({100, 104, 108}), ly = xs({30, 33, 31});
    mGraphicComponent* isoline = list->add_graphic_element(156, 3, lx.data(), ly.data());
    ASSERT_NE(isoline, nullptr);
    // A label for a parent that is not there, or is no isoline, stays the caller's.
    std::unique_ptr<mGraphicComponent> label(new mGraphicText(158, 104, 33, "1"));
    EXPECT_EQ(list->add_graphic_element(isoline->id + 1000, label.get()), nullptr);
    mGraphicComponent* symbol = list->add_graphic_element(101, 120, 30);
    EXPECT_EQ(list->add_graphic_element(symbol->id, label.get()), nullptr);
    EXPECT_EQ(list->add_graphic_element(isoline->id, label.get()), label.get());
    mGraphicComponent* owned = label.release();  // the isoline owns it now
    EXPECT_EQ(dynamic_cast<mGraphicIsoline*>(isoline)->children.back(), owned);
    EXPECT_EQ(list->add_graphic_element(spare.get()), spare.get());
    spare.release();

    // Undo of a move: the kept clone goes back by id, at the end of the list.
    std::unique_ptr<mGraphicComponent> clone(symbol->Clone());
    list->set_highlight(symbol);
    ASSERT_TRUE(list->move_graphic_element(1, 1));
    mGraphicComponent* back = list->replace_graphic_element(clone->id, clone.get());
    ASSERT_EQ(back, clone.get());
    clone.release();
    EXPECT_EQ(list->highlighted, nullptr);  // the moved one is gone
    EXPECT_EQ(chart(0)->children.back(), back);
    EXPECT_FLOAT_EQ(dynamic_cast<mGraphicWhetherSymbol*>(back)->x, 120);
    const std::uint64_t label_id = owned->id;
    EXPECT_EQ(list->remove_graphic_element(label_id),
              static_cast<long long>(label_id));  // at any depth
    EXPECT_EQ(list->remove_graphic_element(label_id), 0);
    list->set_highlight(back);
    list->remove_highlighted_element();
    EXPECT_EQ(list->highlighted, nullptr);
    EXPECT_EQ(chart(0)->children.size(), 2u);  // the isoline and the put-back symbol
}

TEST_F(ChartEditing, HighlightMovesAndSegmentEnds) {
    mGraphicComponent* symbol = list->add_graphic_element(101, 110, 30);
    mGraphicComponent* other = list->add_graphic_element(112, 115, 35);
    EXPECT_TRUE(list->update_highlight(110, 30));
    EXPECT_EQ(list->highlighted, symbol);
    EXPECT_TRUE(symbol->highlight_status);
    EXPECT_TRUE(list->update_highlight(110, 30));  // the same one again
    EXPECT_TRUE(list->update_highlight(115, 35));
    EXPECT_EQ(list->highlighted, other);
    EXPECT_FALSE(symbol->highlight_status);
    EXPECT_TRUE(list->update_highlight(140, 10));  // a miss clears it
    EXPECT_EQ(list->highlighted, nullptr);
    EXPECT_FALSE(list->update_highlight(140, 10));
    list->hide_layer(0);
    EXPECT_FALSE(list->update_highlight(110, 30));
    list->show_layer(0);

    save(chart(0));
    EXPECT_FALSE(list->move_graphic_element(1, 1));  // nothing highlighted
    ASSERT_TRUE(list->update_highlight(110, 30));
    ASSERT_TRUE(list->move_graphic_element(2, -1));
    EXPECT_FLOAT_EQ(dynamic_cast<mGraphicWhetherSymbol*>(symbol)->x, 112);
    EXPECT_FLOAT_EQ(dynamic_cast<mGraphicWhetherSymbol*>(symbol)->y, 29);
    EXPECT_TRUE(chart(0)->is_unsaved());
    EXPECT_TRUE(chart(0)->needs_autosave());

    // New ends only for a highlighted line segment.
    EXPECT_FALSE(list->modify_graphic_element(1.0f, 2.0f, 3.0f, 4.0f));
    mGraphicLinesegment segment(170, 100, 30, 120, 35);
    list->set_highlight(&segment);
    EXPECT_TRUE(list->modify_graphic_element(101.0f, 31.0f, 121.0f, 36.0f));
    EXPECT_FLOAT_EQ(segment.x0, 101);
    EXPECT_FLOAT_EQ(segment.y1, 36);
    list->set_highlight(nullptr);
    EXPECT_FALSE(segment.highlight_status);
}

TEST_F(ChartEditing, ReshapeOfAnOpenLineAlongItsDirectionKeepsBothEnds) {
    mGraphicLinestrip* line = straight_line();
    save(chart(0));
    list->set_highlight(line);
    const std::vector<float> sx = xs({100.5f, 101, 102, 103, 103.5f}),
                             sy = xs({30.05f, 31, 31.5f, 31, 30.02f});
    ASSERT_TRUE(list->modify_graphic_element(5, sx.data(), sy.data()));
    EXPECT_TRUE(chart(0)->is_unsaved());
    EXPECT_FLOAT_EQ(line->longitudes.front(), 100);
    EXPECT_FLOAT_EQ(line->latitudes.front(), 30);
    EXPECT_FLOAT_EQ(line->longitudes.back(), 120);  // the end of the front stays
    EXPECT_FLOAT_EQ(line->latitudes.back(), 30);
    float top = 0;
    for (float y : line->latitudes) top = std::max(top, y);
    EXPECT_NEAR(top, 31.5f, 0.1f);
    EXPECT_EQ(line->point_count, int(line->longitudes.size()));

    // A stroke that starts off the line changes nothing.
    const std::vector<float> before = line->latitudes;
    const std::vector<float> fx = xs({110, 111, 112}), fy = xs({30.3f, 31, 30.5f});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(list->modify_graphic_element(3, fx.data(), fy.data()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Strange error: the first stroke is not on the line.\n");
    EXPECT_EQ(line->latitudes, before);
}

TEST_F(ChartEditing, ReshapeAgainstTheLineDirection) {
    mGraphicLinestrip* line = straight_line();
    list->set_highlight(line);
    const std::vector<float> sx = xs({104.5f, 104, 103, 102, 101.5f}),
                             sy = xs({30.05f, 31, 32, 31, 30.04f});
    ASSERT_TRUE(list->modify_graphic_element(5, sx.data(), sy.data()));
    // Walked from the far end back to the start.
    EXPECT_FLOAT_EQ(line->longitudes.front(), 120);
    EXPECT_FLOAT_EQ(line->longitudes.back(), 100);
    float top = 0;
    for (float y : line->latitudes) top = std::max(top, y);
    EXPECT_NEAR(top, 32, 0.1f);
}

TEST_F(ChartEditing, ReshapedIsolineDropsTheLabelsOfTheRemovedPart) {
    std::vector<float> x, y;
    for (int i = 0; i < 21; ++i) x.push_back(100.0f + i), y.push_back(30.0f);
    mGraphicComponent* isoline = list->add_graphic_element(235, 21, x.data(), y.data());
    ASSERT_NE(isoline, nullptr);
    list->set_highlight(isoline);
    mGraphicComponent* gone = list->add_graphic_element(158, 102, 30, "588");
    mGraphicComponent* stays = list->add_graphic_element(158, 112, 30.2f, "588");
    ASSERT_TRUE(gone && stays);
    const std::vector<float> sx = xs({100.5f, 101, 102, 103, 103.5f}),
                             sy = xs({30.05f, 32, 33.5f, 32, 30.02f});
    ASSERT_TRUE(list->modify_graphic_element(5, sx.data(), sy.data()));
    auto* iso = dynamic_cast<mGraphicIsoline*>(isoline);
    ASSERT_EQ(iso->children.size(), 2u);  // the line and the label on the kept part
    EXPECT_EQ(iso->children[1], stays);
}

TEST_F(ChartEditing, ClosedIsolineReshapedAcrossItsStart) {
    // A circle of radius 5 about 110 E, 30 N, closed, drawn counter-clockwise from the east.
    std::vector<float> x, y;
    for (int i = 0; i <= 24; ++i) {
        const double a = 2 * M_PI * i / 24;
        x.push_back(float(110 + 5 * std::cos(a)));
        y.push_back(float(30 + 5 * std::sin(a)));
    }
    mGraphicComponent* isoline = list->add_graphic_element(235, 25, x.data(), y.data());
    list->set_highlight(isoline);
    // From just below the east point outwards round it to just above: across the start.
    std::vector<float> sx, sy;
    for (int i = -2; i <= 2; ++i) {
        const double a = 2 * M_PI * (i * 0.9) / 24;
        const double r = 5 + (2 - std::abs(i)) * 1.0;
        sx.push_back(float(110 + r * std::cos(a)));
        sy.push_back(float(30 + r * std::sin(a)));
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(list->modify_graphic_element(int(sx.size()), sx.data(), sy.data()));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "");
    auto* line =
        dynamic_cast<mGraphicLinestrip*>(dynamic_cast<mGraphicIsoline*>(isoline)->children[0]);
    // The far side of the circle is kept, the east bulges out to 7 degrees from the centre.
    float east = 0, west = 200;
    for (float v : line->longitudes) east = std::max(east, v), west = std::min(west, v);
    EXPECT_NEAR(east, 117, 0.2f);
    EXPECT_NEAR(west, 105, 0.1f);
}

TEST_F(ChartEditing, ShortLinesReshapeWithoutReadingOutsideThem) {
    for (int points : {2, 3}) {
        SCOPED_TRACE(points);
        list.reset(new graphicsLayerManager);
        mGraphicLinestrip* line = straight_line(points);
        list->set_highlight(line);
        const std::vector<float> sx = xs({100.2f, 100.6f, 101, 101.5f}),
                                 sy = xs({30.02f, 30.6f, 30.7f, 30.03f});
        testing::internal::CaptureStderr();
        list->modify_graphic_element(4, sx.data(), sy.data());
        testing::internal::GetCapturedStderr();
        EXPECT_GE(line->point_count, 2);
        EXPECT_EQ(line->point_count, int(line->longitudes.size()));
    }
}

}  // namespace
