// Chart element editing of the layer list: elements made from drawing tool
// codes into the drawing chart (made on demand), the highlight, moves, end
// point changes and removals. Ownership is said at each operation's header.
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "graphics/chart/mChartPick.h"
#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicImage2D.h"
#include "graphics/mGraphicLayer.h"
#include "graphics/mGraphicLinesegment.h"
#include "graphics/mLabelPlacer.h"
#include "util/mGeometry.h"
#include "util/mSpline.h"

namespace {

// Turns drawing tool codes into chart elements, places them in the drawing layer, and then
// highlights, reshapes, moves or deletes them. The add overloads test the code first, build the
// element and hand it to into_chart, which finds or makes the chart through drawing_chart and the
// table of registered makers. Edits work on the shared pointer highlighted, which does not own its
// element and so has to be cleared before that element is deleted. A maker must be registered for
// a layer type before an add can create such a layer.
std::map<int, drawing_layer_maker>& makers() {
    // Built at the first call, so a maker registered during the static initialisation of another
    // source file already finds the table.
    static std::map<int, drawing_layer_maker> table;
    return table;
}

// Null when no maker is registered for the type. The caller owns the new layer until it hands it
// to the list.
mGraphicLayer* make_layer(int type) {
    auto it = makers().find(type);
    return it == makers().end() ? nullptr : it->second();
}

bool in(int code, std::initializer_list<int> codes) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

// The three families of single-point and wind codes do not overlap: 138 and 140 are symbols, while
// 139 between them belongs to is_wind_code.
bool is_symbol_code(int code) {
    return code == 101 || (code >= 112 && code <= 138) || in(code, {140, 212, 223, 224});
}
// The label codes 158 and 250 must be listed here too, because the text overload rejects anything
// that fails this test before it looks for labels.
bool is_text_code(int code) { return in(code, {152, 161, 162, 163, 164, 233, 158, 250}); }
bool is_label_code(int code) { return code == 158 || code == 250; }
bool is_wind_code(int code) { return (code >= 102 && code <= 111) || code == 139 || code == 211; }
// The gaps at 147 and 150 are isoline codes, which is_isoline_code accepts.
bool is_linestrip_code(int code) {
    return (code >= 141 && code <= 146) ||
           in(code, {148, 149, 151, 207, 208, 210, 219, 220, 222}) || (code >= 229 && code <= 232);
}

// Direction the wind blows from, for a drag drawn along it.
float drag_direction(float x0, float y0, float x1, float y1) {
    // The result is brought into 0 to 360, both ends possible. A vector_dir of 0 gives 270; one of
    // 300 gives -30, which becomes 330.
    double d = 270 - vector_dir(x0, y0, x1, y1);
    while (d > 360) d -= 360;
    while (d < 0) d += 360;
    return float(d);
}

// The points smoothed by the spline (end condition 3); false when it fails.
bool smoothed(int n, const float* xs, const float* ys, std::vector<float>& ox,
              std::vector<float>& oy) {
    if (n < 2 || !xs || !ys) return false;
    std::vector<double> x(xs, xs + n), y(ys, ys + n);
    int count = 0;
    double* out = spline(x.data(), y.data(), n, 3, &count);
    // Fewer than two points count as failure. The buffer belongs to this function and is released
    // with free on both paths; free accepts null.
    if (!out || count < 2) {
        std::free(out);
        return false;
    }
    ox.resize(size_t(count));
    oy.resize(size_t(count));
    // The spline returns its points as x, y pairs in one array: point 1 is out[2] and out[3].
    for (int i = 0; i < count; ++i) {
        ox[size_t(i)] = float(out[2 * i]);
        oy[size_t(i)] = float(out[2 * i + 1]);
    }
    std::free(out);
    return true;
}

}  // namespace

// Registering a type again replaces its earlier maker.
void register_drawing_layer_maker(int type, drawing_layer_maker maker) {
    if (maker) makers()[type] = maker;
    else makers().erase(type);
}

bool graphicsLayerManager::is_isoline_code(int k) {
    // True for 147, 150 and 156.
    if (k <= 200) return k - 147 == 0 || k - 147 == 3 || k - 147 == 9;
    // Bit i of the mask stands for code 201 + i, giving 201 to 206, 209, 213 to 218 and 221. Code
    // 209 is bit 8, which is set; 207 is bit 6, which is not. The test against 20 comes first and
    // keeps the shift within the mask.
    if (k - 201 <= 20 && ((0x13F13F >> (k - 201)) & 1)) return true;
    return (k >= 225 && k <= 228) || (k >= 236 && k <= 248);
}

// Does not ask whether the chart is visible; update_highlight tests that for itself.
mGraphicLayer* graphicsLayerManager::drawing_chart(bool make) {
    if (valid(drawing_layer) && graphics_layers[drawing_layer].layer_type == kChartLayerType &&
        graphics_layers[drawing_layer].layer)
        return graphics_layers[drawing_layer].layer;
    // Callers that only work on existing elements pass false, so an edit never adds a layer as a
    // side effect.
    if (!make) return nullptr;
    mGraphicLayer* chart = make_layer(kChartLayerType);
    if (!chart) return nullptr;
    add_graphic_layer(kChartLayerType,
                      chart);  // editable and visible: the drawing and current layer
    return chart;
}

// Owned by the drawing chart when returned; deleted (null returned) when no chart can be had.
mGraphicComponent* graphicsLayerManager::into_chart(mGraphicComponent* element) {
    if (!element) return nullptr;
    mGraphicLayer* chart = drawing_chart(true);
    if (!chart) {
        delete element;
        return nullptr;
    }
    chart->Add(element);
    return element;
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int code, float x, float y) {
    // Tested before into_chart, so an unknown code does not leave a new, empty chart in the list.
    if (!is_symbol_code(code)) return nullptr;
    return into_chart(new mGraphicWhetherSymbol(code, x, y));
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int code, float x, float y,
                                                             const char* text) {
    // The negative size selects the constructor without a colour, so the 0 passed as colour is not
    // used.
    return add_graphic_element(code, x, y, text, 0, -1);
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int code, float x, float y,
                                                             const char* text, unsigned int colour,
                                                             int size) {
    if (!is_text_code(code)) return nullptr;
    // Construction is put off until the checks have passed, so the early return for a label
    // without an isoline has nothing to delete.
    auto make = [&]() {
        return size < 0 ? new mGraphicText(code, x, y, text)
                        : new mGraphicText(code, x, y, text, colour, unsigned(size),
                                           GRAPHICS_TEXT_ALIGN_CENTER);
    };
    if (!is_label_code(code)) return into_chart(make());
    // A label goes into the highlighted isoline of the drawing chart, owned by it.
    mGraphicLayer* chart = drawing_chart(false);
    if (!chart || !highlighted || !dynamic_cast<mGraphicIsoline*>(highlighted)) return nullptr;
    mGraphicComponent* label = make();
    // The overload taking a parent id leaves ownership with the caller when it returns null, for
    // instance when the highlighted isoline is not in this chart, so the label is deleted here.
    return add_graphic_element(highlighted->id, label) ? label : (delete label, nullptr);
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int code, float x0, float y0, float x1,
                                                             float y1) {
    // A drag gives a direction but no strength, so speed 0 is passed. Code 234 is not a wind code
    // here; it needs the overload that takes a speed.
    if (is_wind_code(code))
        return into_chart(new mGraphicWind(code, x0, y0, drag_direction(x0, y0, x1, y1), 0));
    if (code != mGraphicLinesegment::kCrossSectionCode) return nullptr;
    auto* line = new mGraphicLinesegment(code, x0, y0, x1, y1);
    // The drawing cross-section layer takes the new line; else a new layer holds it.
    if (valid(drawing_layer) &&
        graphics_layers[drawing_layer].layer_type == kCrossSectionLayerType &&
        graphics_layers[drawing_layer].layer &&
        graphics_layers[drawing_layer].layer->take_cross_line(line))
        return line;
    mGraphicLayer* section = make_layer(kCrossSectionLayerType);
    // Reached with a null section when no maker is registered; deleting null does nothing, so one
    // path cleans up both failures.
    if (!section || !section->take_cross_line(line)) {
        delete section;
        delete line;
        return nullptr;
    }
    add_graphic_layer(18, section);  // editable and visible: the drawing and current layer
    return line;
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int code, float x0, float y0, float x1,
                                                             float y1, float speed) {
    if (code != 234) return nullptr;
    return into_chart(new mGraphicWind(234, x0, y0, drag_direction(x0, y0, x1, y1), speed));
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int code, int n, const float* xs,
                                                             const float* ys) {
    return add_graphic_element(code, n, xs, ys, 0, -1, -1);
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int code, int n, const float* xs,
                                                             const float* ys, unsigned int colour,
                                                             int width, int style) {
    // Code 235 makes an isoline although is_isoline_code returns false for it, so it has to be
    // named here.
    const bool isoline = code == 235 || is_isoline_code(code);
    if (!isoline && !is_linestrip_code(code)) return nullptr;
    // One point is enough for 235 only; the other codes go through smoothed, which needs two.
    if (n < 1 || !xs || !ys) return nullptr;
    std::vector<float> px, py;
    if (code == 235) {
        px.assign(xs, xs + n);  // kept as drawn
        py.assign(ys, ys + n);
    } else if (!smoothed(n, xs, ys, px, py)) {
        return nullptr;
    }
    // The number of points after smoothing, which can differ from n.
    const int count = int(px.size());
    // One negative value is enough to drop all three settings: width 3 with style -1 also ignores
    // the colour.
    const bool defaults = width < 0 || style < 0;
    mGraphicComponent* element;
    if (isoline)
        element =
            defaults ? new mGraphicIsoline(code, count, px.data(), py.data())
                     : new mGraphicIsoline(code, count, px.data(), py.data(), colour, width, style);
    else
        element = defaults ? new mGraphicLinestrip(code, count, px.data(), py.data())
                           : new mGraphicLinestrip(code, count, px.data(), py.data(), colour, width,
                                                   style);
    return into_chart(element);
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(int width, int height,
                                                             unsigned char* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    // One page unit per pixel, starting at 100: a picture of 200 by 50 spans 100 to 300 and 100 to
    // 150.
    return into_chart(new mGraphicImage2D(4, width, height, pixels, 100, float(width + 100), 100,
                                          float(height + 100), false));
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(mGraphicComponent* element) {
    // No chart is made on demand here, and unlike into_chart nothing is deleted on failure, so the
    // caller can keep the element.
    mGraphicLayer* chart = drawing_chart(false);
    if (!chart || !element) return nullptr;
    chart->Add(element);
    return element;
}

mGraphicComponent* graphicsLayerManager::add_graphic_element(std::uint64_t parent_id,
                                                             mGraphicComponent* element) {
    // The cast of a null layer is null, so this one test covers both a missing chart and a layer
    // that is not composite.
    auto* chart = dynamic_cast<mGraphicCompositeComponent*>(drawing_chart(false));
    if (!chart || !element) return nullptr;
    // Only a composite child (an isoline) of that id can hold it.
    for (mGraphicComponent* child : chart->children)
        if (child && child->id == parent_id && dynamic_cast<mGraphicCompositeComponent*>(child)) {
            // The chart is asked to add by id only once a child able to hold the element has been
            // found, so a non-null return means it had a place to go.
            chart->Add(parent_id, element);
            return element;
        }
    return nullptr;
}

// The element drawn nearest the point on screen, within a few pixels. An element measured only by
// its own hit test (or any, where the point has no place on screen) counts as at the limit.
mGraphicComponent* graphicsLayerManager::element_at(const mGraphicCompositeComponent& chart,
                                                    float x, float y) const {
    float px, py;
    const bool on_screen = world_to_device(x, y, &px, &py);
    mGraphicComponent* nearest = nullptr;
    // Starts at the limit itself, so an element exactly at the limit can still be picked.
    float best = kChartPickPixels;
    for (mGraphicComponent* child : chart.children) {
        if (!child) continue;
        float d = on_screen ? chart_element_screen_distance(*child, px, py) : -1.0f;
        // A negative distance means not measured. A hit then counts as exactly the limit, and a
        // miss as one more, which the next test always rejects.
        if (d < 0)
            d = child->PointOnObject(x, y, float(hit_tolerance)) ? kChartPickPixels
                                                                 : kChartPickPixels + 1;
        // On a tie the earlier child stays: with distances 3, 2 and 2, all within the limit, the
        // second child is returned.
        if (d > best || (nearest && d == best)) continue;
        nearest = child;
        best = d;
    }
    return nearest;
}

bool graphicsLayerManager::update_highlight(float x, float y) {
    if (!valid(drawing_layer) || graphics_layers[drawing_layer].layer_type != kChartLayerType ||
        !graphics_layers[drawing_layer].visible)
        return false;
    auto* chart = dynamic_cast<mGraphicCompositeComponent*>(graphics_layers[drawing_layer].layer);
    if (!chart) return false;
    if (mGraphicComponent* child = element_at(*chart, x, y)) {
        // The old highlight is cleared before the new one is set because both may be the same
        // element; in the other order it would end up unlit.
        if (highlighted) highlighted->set_highlight_status(false);
        highlighted = child;
        child->set_highlight_status(true);
        return true;
    }
    // Nothing was hit: the result is true only if there was a highlight to clear.
    if (!highlighted) return false;
    highlighted->set_highlight_status(false);
    highlighted = nullptr;
    return true;
}

void graphicsLayerManager::set_highlight(mGraphicComponent* element) {
    if (element) {
        highlighted = element;
        element->highlight_status = true;
    } else {
        if (highlighted) highlighted->highlight_status = false;
        highlighted = nullptr;
    }
}

bool graphicsLayerManager::move_graphic_element(float dx, float dy) {
    if (!highlighted) return false;
    highlighted->OffsetPosition(dx, dy, 0);
    // The move itself does not depend on a chart; only the change mark does, and it is skipped
    // when the drawing layer is of another type.
    if (mGraphicLayer* chart = drawing_chart(false)) chart->mark_changed();
    return true;
}

bool graphicsLayerManager::modify_graphic_element(float x0, float y0, float x1, float y1) {
    // Null when nothing is highlighted as well as when the element is not a line segment.
    auto* line = dynamic_cast<mGraphicLinesegment*>(highlighted);
    if (!line) return false;
    line->x0 = x0, line->y0 = y0, line->x1 = x1, line->y1 = y1;
    // Called after the new ends are stored, so that it works from them.
    line->recreate_symbol_list();
    if (mGraphicLayer* chart = drawing_chart(false)) chart->mark_changed();
    return true;
}

bool graphicsLayerManager::modify_graphic_element(int n, const float* xs, const float* ys) {
    if (!highlighted || n < 2 || !xs || !ys) return false;
    // A refused stroke returns before the chart is marked as changed.
    if (!reshape(highlighted, n, xs, ys)) return false;
    if (mGraphicLayer* chart = drawing_chart(false)) chart->mark_changed();
    return true;
}

void graphicsLayerManager::remove_highlighted_element() {
    mGraphicLayer* chart = drawing_chart(false);
    if (!chart || !highlighted) return;
    mGraphicComponent* element = highlighted;
    // Cleared before Remove deletes the element, so the member does not point at freed memory
    // during or after the call.
    highlighted = nullptr;
    chart->Remove(element);
}

long long graphicsLayerManager::remove_graphic_element(std::uint64_t id) {
    // Accepts a drawing layer of any type, whereas remove_highlighted_element works only on a
    // chart.
    if (!valid(drawing_layer) || !graphics_layers[drawing_layer].layer) return -1;
    if (highlighted && highlighted->id == id) highlighted = nullptr;  // about to be deleted
    return static_cast<long long>(graphics_layers[drawing_layer].layer->Remove(id));
}

mGraphicComponent* graphicsLayerManager::replace_graphic_element(std::uint64_t id,
                                                                 mGraphicComponent* element) {
    mGraphicLayer* chart = drawing_chart(false);
    if (!chart || !element) return nullptr;
    if (highlighted && highlighted->id == id) highlighted = nullptr;
    // Removal comes before the add because a kept clone may carry the same id, and removing
    // afterwards could then delete the clone. The result is not tested: the new element is added
    // even when no element had that id.
    chart->Remove(id);
    chart->Add(element);
    return element;
}
