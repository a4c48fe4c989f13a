/*
 * Routes input events to one of eight drawing states, chosen by a numeric tool code. handle turns
 * the pointer position into longitude and latitude, then either feeds an open stroke to the
 * current state or decides whether the event starts a new one. That decision depends on the code:
 * some tools need a suitable highlighted element, which motion keeps up to date while an edit tool
 * is chosen. changeDrawState must run before the first stroke, since it selects the state and lets
 * it set its gestures.
 */
#include "app/mgui2/mguiRubberbandView.h"

#include "app/mgui2/mDrawState.h"
#include "app/mgui2/mguiAdaptor.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/mguiRubberbandClient.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "util/mViewTransform.h"

#include <algorithm>
#include <cmath>

// Only the address of viewer is taken, so it does not matter which of the two globals is
// constructed first.
mguiRubberbandView rubberband(1, nullptr, nullptr, &viewer);

namespace {

// These values index states_, so a new one needs both room in that array and a state created in
// the constructor.
enum { kSingle, kVector, kMultipoint, kDeleteMove, kModifyLinestrip, kDual, kModifyVector, kNull };

bool in(int code, int lo, int hi) { return code >= lo && code <= hi; }

// The state index serving a tool code, or -1 for a code outside the table.
int state_of_code(int c) {
    // Ranges include both ends: 138 is still single, 139 goes to the vector state and 140 back to
    // the single one.
    if (c == 101 || in(c, 112, 138) || c == 140 || c == 152 || c == 155 || c == 212 || c == 223 ||
        c == 224 || c == 233)
        return kSingle;
    if (in(c, 102, 111) || c == 139 || c == 170 || c == 211 || c == 234) return kVector;
    if (in(c, 141, 151) || c == 156 || in(c, 201, 210) || in(c, 213, 222) || in(c, 225, 232) ||
        in(c, 235, 248))
        return kMultipoint;
    if (c == 153 || c == 154 || c == 158 || c == 250) return kDual;
    if (c == 157 || c == 249) return kModifyLinestrip;
    if (c == 159 || c == 251) return kDeleteMove;
    if (c == 171) return kModifyVector;
    if (c == 160 || c == 252) return kNull;
    return -1;
}

bool is_edit_code(int c) {
    // 153 and 154 share the dual state with 158 and 250 but are missing here, so under them motion
    // highlights nothing and the Delete key does nothing.
    return c == 157 || c == 158 || c == 159 || c == 249 || c == 250 || c == 251;
}

bool named_line(const mGraphicComponent* e, bool labels_only) {
    if (!e) return false;
    const std::string n = e->name();
    // With labels_only a plain linestrip is refused and only the three isoline names pass.
    return n == "isoline" || n == "closed_isoline" || n == "isolinex" ||
           (!labels_only && n == "linestrip");
}

}  // namespace

mguiRubberbandView::mguiRubberbandView(int toolkit, mguiAdaptor* adaptor,
                                       mguiRubberbandClient* client, mguiNavigateView* navigation)
    : mguiView(toolkit, adaptor, client), rb_client_(client), navigation_(navigation) {
    // The states live as long as the view and are reused when the tool changes. delete_move_ is a
    // second pointer to an object states_ owns, so the destructor must not delete it separately.
    states_[kSingle] = new mDrawSingleElement;
    states_[kVector] = new mDrawVector;
    states_[kMultipoint] = new mDrawMultipointElement;
    states_[kDeleteMove] = delete_move_ = new mDrawDeleteMoveObject;
    states_[kModifyLinestrip] = new mDrawModifyLinestrip;
    states_[kDual] = new mDrawDualElement;
    states_[kModifyVector] = new mDrawModifyVector;
    states_[kNull] = new mDrawNullOperation;
}

mguiRubberbandView::~mguiRubberbandView() {
    for (mDrawState* s : states_) delete s;
}

void mguiRubberbandView::set_rubberband_client(mguiRubberbandClient* c) {
    // The same client is kept twice, here with its full type and in the base class, so both have
    // to change together.
    rb_client_ = c;
    set_client(c);
}

void mguiRubberbandView::SubscribeRubberbandEvent(void* receiver, unsigned message, long number) {
    subscriber_ = receiver;
    subscriber_message_ = message;
    subscriber_number_ = number;
}

void mguiRubberbandView::post_to_subscriber(const void* element) const {
    if (subscriber_ && adaptor) adaptor->post_message(subscriber_, subscriber_message_, element);
}

void mguiRubberbandView::repaint() const {
    if (adaptor) adaptor->post_redraw(true);
}

bool mguiRubberbandView::event_position(const mgui_event& e, float* lon, float* lat) const {
    float ix = 0, iy = 0, tolerance = 1;
    if (toolkit == 1 && adaptor && navigation_) {
        float tx = 0, ty = 0;
        adaptor->convert_coordinate_dev2gl(e.wx, e.wy, &tx, &ty);
        convert_coordinate_gl2im(tx, ty, &ix, &iy, navigation_->offset_x, navigation_->offset_y,
                                 navigation_->scale);
        if (navigation_->scale > 0) tolerance = 1 / navigation_->scale;  // one pixel
    } else if (toolkit == 0 && adaptor) {
        int lx = 0, ly = 0;
        adaptor->convert_coordinate_dev2log(e.wx, e.wy, &lx, &ly);
        ix = float(lx);
        iy = float(ly);
    }
    // lon and lat come in as starting values for the projection. They stay unchanged if it fails,
    // but are overwritten when only the check below fails, so callers must look at the result.
    float x_lon = *lon, y_lat = *lat;
    const bool placed = image_to_world_hook
                            ? image_to_world_hook(ix, iy, &x_lon, &y_lat)
                            : project_image2world(hMP, x_lon, y_lat, 1, ix, iy) == 0;
    if (!placed || !std::isfinite(x_lon) || !std::isfinite(y_lat)) return false;
    *lon = x_lon;
    *lat = y_lat;
    // An inverse projection can give a valid place even for a point beside the chart. Projecting
    // that place back exposes it, because it lands away from ix, iy. At scale 4 the two may differ
    // by 0.25 image units.
    float bx = 0, by = 0;
    world_to_image(x_lon, y_lat, &bx, &by);
    return std::fabs(bx - ix) <= tolerance && std::fabs(by - iy) <= tolerance;
}

void mguiRubberbandView::world_to_image(float lon, float lat, float* x, float* y) const {
    if (world_to_image_hook) world_to_image_hook(lon, lat, x, y);
    else project_world2image(hMP, *x, *y, 1, lon, lat);
}

bool mguiRubberbandView::may_start(const mgui_event& e) const {
    // Compares the modifier but not the button of the event, so a press of another button with the
    // same modifier passes as well.
    return start_condition.on && start_condition.pressed &&
           start_condition.type == mgui_event_condition::mouse_button && e.type == BUTTON_DOWN &&
           e.modifier == start_condition.modifier;
}

bool mguiRubberbandView::over_highlighted_line(bool labels_only) const {
    return rb_client_ && named_line(rb_client_->get_highlighted(), labels_only);
}

// Degrees within a few pixels of the pointer, and never less than a tenth of a degree: zoomed
// out, a tenth of a degree is less than a pixel and no line could be hit.
double mguiRubberbandView::pointer_tolerance(const mgui_event& e, float lon, float lat) const {
    const int kPixels = 4;
    double degrees = 0.1;
    // Probes one point 4 pixels along x and one along y, and takes the largest change in either
    // coordinate. Changes of 0.5 and 0.3 degrees give 0.5; changes of 0.02 leave the floor of 0.1.
    for (int k = 0; k < 2; ++k) {
        mgui_event near = e;
        (k == 0 ? near.wx : near.wy) += kPixels;
        float near_lon = lon, near_lat = lat;
        // A probe that falls off the chart is skipped, leaving the other one or the floor.
        if (!event_position(near, &near_lon, &near_lat)) continue;
        degrees = std::max(degrees,
                           double(std::max(std::fabs(near_lon - lon), std::fabs(near_lat - lat))));
    }
    return degrees;
}

// Off the chart an open stroke takes nothing: its points never jump to the other side of the map.
bool mguiRubberbandView::handle_stroke(const mgui_event& e, float lon, float lat, bool on_chart) {
    // Motion is reported as unhandled, while other events count as handled without reaching the
    // state; the stroke stays open.
    if (!on_chart) return e.type != MOTION;
    if (e.type == MOTION) {
        current_lon = lon;
        current_lat = lat;
        // The state sees pointer motion as a DRAW event. The position travels in lon and lat and
        // is already stored in current_lon and current_lat.
        mgui_event draw_event(DRAW);
        return state_ && state_->handle(this, draw_event, lon, lat);
    }
    return code_ != 0 && state_ && state_->handle(this, e, lon, lat);
}

// The Delete key removes the highlighted element of the edit tools, as their right click does.
bool mguiRubberbandView::delete_key(const mgui_event& e) {
    if (e.type != KEY_PRESS || e.key != DELETE || !edit_mode || !rb_client_ ||
        !rb_client_->get_highlighted())
        return false;
    // Runs through a command, so the removal is added to the command list.
    rb_client_->remove_highlighted();
    repaint();
    return true;
}

bool mguiRubberbandView::handle(const mgui_event& e) {
    float lon = current_lon, lat = current_lat;
    const bool on_chart = event_position(e, &lon, &lat);
    // An open stroke takes all events first, so neither the Delete key nor highlighting can change
    // the elements in the middle of it.
    if (stroke_open) return handle_stroke(e, lon, lat, on_chart);
    // Tested before on_chart, because deleting needs no pointer position.
    if (e.type == KEY_PRESS) return delete_key(e);
    if (!on_chart) return false;
    if (e.type == MOTION && edit_mode && rb_client_) {
        // The tolerance must be renewed before the hit test that uses it.
        rb_client_->set_hit_tolerance(pointer_tolerance(e, lon, lat));
        rb_client_->update_highlighted(lon, lat);
        repaint();
    }
    if (!state_) return false;
    switch (code_) {
        case 0: return false;
        case 153:
        case 154:
            if (!may_start(e)) return false;
            break;
        case 157:
        case 249:
            if (!start_condition(e)) return false;
            if (!over_highlighted_line(false))
                return true;  // nothing to reshape; the press does not pan either
            break;
        case 158:
        case 250:
            // This tool works on isolines only: a highlighted linestrip does not start it, though
            // it can be reshaped with 157 or 249.
            if (!may_start(e) || !over_highlighted_line(true)) return false;
            break;
        case 159:
        case 251: {
            mGraphicComponent* highlighted = rb_client_ ? rb_client_->get_highlighted() : nullptr;
            if (!highlighted || !may_start(e)) return false;
            // This looks at the button the tool is set up for, not at the event's. The state needs
            // the element and the starting position before the stroke opens.
            if (start_condition.button == BUTTON_LEFT) delete_move_->begin(highlighted, lon, lat);
            break;
        }
        default:
            if (!start_condition(e)) return false;
    }
    return start_stroke(e, lon, lat);
}

bool mguiRubberbandView::start_stroke(const mgui_event&, float lon, float lat) {
    stroke_open = true;
    repaint();
    current_lon = lon;
    current_lat = lat;
    // Drops the points of the previous stroke and begins with the pressed position. The state is
    // not called here; it gets its first event with the next one.
    stroke_lons.assign(1, lon);
    stroke_lats.assign(1, lat);
    return true;
}

void mguiRubberbandView::changeDrawState(int code) {
    // Set before the early return, so choosing the same tool again still restores it. With 160 a
    // middle drag zooms the map, with other codes it pans.
    if (navigation_) navigation_->roam = code == 160;
    if (code == code_) return;
    stroke_open = false;
    code_ = code;
    stroke_lons.clear();
    stroke_lats.clear();
    if (rb_client_) {
        // No chart holds this position, so the hit test finds nothing there and the old highlight
        // goes.
        rb_client_->update_highlighted(99999, -99999);
        rb_client_->set_highlighted(nullptr);  // also where no chart takes the hit test
    }
    const int index = state_of_code(code);
    // A code without a state, such as 0, keeps the former state; handle turns code 0 away before
    // using it.
    if (index >= 0) state_ = states_[index];
    if (state_) {
        // Stored first, so that set_gestures can depend on the new code.
        state_->code = code;
        state_->set_gestures(this);
    }
    edit_mode = is_edit_code(code);
    repaint();
}
