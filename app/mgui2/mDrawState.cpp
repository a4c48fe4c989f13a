/*
 * Turns mouse events on the rubber-band view into chart edits, one state class per kind of tool.
 * set_gestures tells the view which events start, extend and finish a stroke; handle then receives
 * the events, with DRAW events leading to a preview and the closing gesture to a call on the
 * rubber-band client. The points of the stroke and the pointer position live in the view, while a
 * state keeps just what its tool needs between events, such as the last text typed or the dragged
 * clone. Previews are bracketed by begin_preview and end_preview, and edits are followed by
 * closing the stroke.
 */
#include "app/mgui2/mDrawState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/mgui2/mguiAdaptor.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/mguiRubberbandClient.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mSpline.h"
#include "util/tag_mpoint.h"

namespace {

const mgui_modifier kNone = MODIFIER_NULL;
const int kSectionCode = 170;

bool is_step(const mguiRubberbandView* v, const mgui_event& e) { return v->step_condition(e); }
bool is_finish(const mguiRubberbandView* v, const mgui_event& e) { return v->finish_condition(e); }

// A release of any button with the step condition's modifier (the dual and delete/move tools).
bool is_any_release(const mguiRubberbandView* v, const mgui_event& e) {
    // The button is not tested here, so the handlers read e.button to tell the actions apart.
    return e.type == BUTTON_UP && e.modifier == v->step_condition.modifier;
}

bool stroke_usable(const mguiRubberbandView* v) {
    // Handlers index the first point and pair the two lists, so an empty stroke or lists of
    // unequal length must be turned away first.
    return !v->stroke_lons.empty() && v->stroke_lons.size() == v->stroke_lats.size();
}

// Ends a stroke that changed the chart.
bool finish(mguiRubberbandView* v) {
    v->close_stroke();
    v->repaint();
    // The result doubles as the handler's answer, which lets handlers end with return finish(v).
    return true;
}

// The frame under the preview, in the 2D view, with the preview colour.
bool begin_preview(mguiRubberbandView* v) {
    const mguiNavigateView* nav = v->navigation_view();
    // On false nothing has been drawn, and the caller must skip end_preview, which uses the
    // adaptor unchecked.
    if (!v->adaptor || !nav) return false;
    v->adaptor->make_current();
    // The frame is drawn before the preview so that the preview lies on top. Without a client the
    // preview is still drawn, with no frame under it.
    if (v->rubberband_client())
        v->rubberband_client()->draw(nav->scale, nav->offset_x, nav->offset_y);
    // The preview gets the same scale and offsets as the frame, so both line up.
    mgral::setupModelView(nav->offset_x, nav->offset_y, nav->scale, nav->scale);
    float r, g, b;
    mcolor_get_norm_component(v->preview_colour, r, g, b);
    mgral::foregroundColor3f(r, g, b);
    return true;
}

void end_preview(mguiRubberbandView* v) { v->adaptor->swap_buffer(); }

tag_mpoint image_point(const mguiRubberbandView* v, float lon, float lat) {
    tag_mpoint p{0, 0, 0};
    v->world_to_image(lon, lat, &p.x, &p.y);
    return p;
}

void draw_strip(const mguiRubberbandView* v, const std::vector<float>& lons,
                const std::vector<float>& lats) {
    std::vector<tag_mpoint> points;
    for (std::size_t i = 0; i < lons.size(); ++i)
        points.push_back(image_point(v, lons[i], lats[i]));
    // A single point makes no line, so nothing is drawn for it.
    if (points.size() >= 2) mgral::drawGeometricObject(3, points.data(), int(points.size()));
}

// The stroke and the current position, smoothed when the view asks for isoline previews.
void stroke_preview_points(const mguiRubberbandView* v, std::vector<float>* lons,
                           std::vector<float>* lats) {
    *lons = v->stroke_lons;
    *lats = v->stroke_lats;
    // The pointer position joins the copies and not the stroke itself, so the preview follows the
    // mouse without adding points. Three placed points give a preview through four.
    lons->push_back(v->current_lon);
    lats->push_back(v->current_lat);
    if (!v->isoline_preview) return;
    std::vector<double> x(lons->begin(), lons->end()), y(lats->begin(), lats->end());
    int count = 0;
    // The result holds count pairs in one array: longitude i is at 2 * i and latitude i at 2 * i +
    // 1. The lists are resized to count, which need not equal the number of points passed in.
    double* smooth = spline(x.data(), y.data(), int(x.size()), 3, &count);
    if (!smooth) return;  // the raw points are drawn
    lons->resize(count);
    lats->resize(count);
    for (int i = 0; i < count; ++i) {
        (*lons)[i] = float(smooth[2 * i]);
        (*lats)[i] = float(smooth[2 * i + 1]);
    }
    // The array from spline is owned here and is released once both lists are filled.
    std::free(smooth);
}

}  // namespace

// ---- single element

void mDrawSingleElement::set_gestures(mguiRubberbandView* v) {
    // The tool works as a click: the press starts the stroke and the release places the element.
    v->start_condition = mgui_event_condition(BUTTON_LEFT, kNone, true);
    v->step_condition = mgui_event_condition(BUTTON_LEFT, kNone, false);
}

// Codes 152 and 233 place a text, other codes a weather symbol. If the annotation dialog is
// refused or leaves the text empty, nothing is added, but the stroke still ends.
bool mDrawSingleElement::handle(mguiRubberbandView* v, const mgui_event& e, float lon, float lat) {
    if (e.type == DRAW) return false;
    if (!is_step(v, e)) return false;
    mguiRubberbandClient* client = v->rubberband_client();
    if (client && code == 152) {
        if (v->adaptor && v->adaptor->produce_textentry_dialog("Add Annotation:", annotation) &&
            annotation[0])
            client->add_text_symbol(152, lon, lat, annotation);
    } else if (client && code == 233) {
        client->add_text_symbol(233, lon, lat, "K", v->lineColor, v->lineWidth);
    } else if (client) {
        client->add_weather_symbol(code, lon, lat);
    }
    return finish(v);
}

// ---- vector

// A section line is dragged: it ends where the button is let go.
void mDrawVector::set_gestures(mguiRubberbandView* v) {
    v->start_condition = mgui_event_condition(BUTTON_LEFT, kNone, true);
    // For code 170 the last argument is false, so the release ends the line; for other codes it is
    // true and a second press ends it.
    v->step_condition = mgui_event_condition(BUTTON_LEFT, kNone, code != kSectionCode);
}

void mDrawVector::draw(mguiRubberbandView* v) {
    if (!stroke_usable(v) || !begin_preview(v)) return;
    // The preview is a straight line from the first stroke point to the pointer.
    draw_strip(v, {v->stroke_lons[0], v->current_lon}, {v->stroke_lats[0], v->current_lat});
    end_preview(v);
}

bool mDrawVector::handle(mguiRubberbandView* v, const mgui_event& e, float lon, float lat) {
    if (e.type == DRAW) {
        draw(v);
        return false;
    }
    if (!is_step(v, e) || !stroke_usable(v)) return false;
    mguiRubberbandClient* client = v->rubberband_client();
    const float lon0 = v->stroke_lons[0], lat0 = v->stroke_lats[0];
    mGraphicComponent* made = nullptr;
    // The comparison is exact, so any movement at all between press and release makes a section.
    if (code == kSectionCode && lon == lon0 && lat == lat0) {
        // let go where it was pressed: no section
    } else if (client && code == 234) {
        if (v->adaptor &&
            v->adaptor->produce_textentry_dialog("Enter wind velocity:", speed_text)) {
            // atof answers 0 for text without a leading number, so "calm" or "0" adds no vector,
            // while "25 kt" gives a speed of 25.
            const float speed = float(std::atof(speed_text));
            if (speed != 0) made = client->add_vector(234, lon0, lat0, lon, lat, speed);
        }
    } else if (client) {
        made = client->add_vector(code, lon0, lat0, lon, lat);
    }
    finish(v);
    // The subscriber is told after the stroke has been closed and the view repainted, and only
    // when a vector was made.
    if (made) v->post_to_subscriber(made);
    return true;
}

// ---- multipoint element

void mDrawMultipointElement::set_gestures(mguiRubberbandView* v) {
    // A left press places each point and a right press finishes the line.
    v->start_condition = mgui_event_condition(BUTTON_LEFT, kNone, true);
    v->step_condition = mgui_event_condition(BUTTON_LEFT, kNone, true);
    v->finish_condition = mgui_event_condition(BUTTON_RIGHT, kNone, true);
}

bool mDrawMultipointElement::carries_properties(int c) {
    // Codes outside these ranges are added without colour, width and style. For example 151
    // carries them and 152 does not; 248 does and 250 does not.
    return (c >= 146 && c <= 151) || c == 156 || (c >= 201 && c <= 206) || c == 209 ||
           (c >= 213 && c <= 218) || c == 221 || (c >= 226 && c <= 232) || (c >= 235 && c <= 248);
}

void mDrawMultipointElement::draw(mguiRubberbandView* v) {
    if (!stroke_usable(v) || !begin_preview(v)) return;
    std::vector<float> lons, lats;
    stroke_preview_points(v, &lons, &lats);
    draw_strip(v, lons, lats);
    end_preview(v);
}

bool mDrawMultipointElement::stroke_finishes(mguiRubberbandView* v, const mgui_event& e, float lon,
                                             float lat, bool* answer) {
    *answer = false;
    if (e.type == DRAW) {
        draw(v);
        return false;
    }
    // Without a started stroke, both step and finish events are refused with answer false.
    if (!stroke_usable(v)) return false;
    if (is_step(v, e)) {
        // Longitude and latitude are added together, keeping the equal lengths that stroke_usable
        // demands.
        v->stroke_lons.push_back(lon);
        v->stroke_lats.push_back(lat);
        *answer = true;
        return false;
    }
    // The finishing press adds no point of its own, so the line ends at the last point placed by a
    // step.
    return is_finish(v, e);
}

bool mDrawMultipointElement::handle(mguiRubberbandView* v, const mgui_event& e, float lon,
                                    float lat) {
    bool answer = false;
    if (!stroke_finishes(v, e, lon, lat, &answer)) return answer;
    mguiRubberbandClient* client = v->rubberband_client();
    const int n = int(v->stroke_lons.size());
    // These pointers look into the view's stroke and must be used before finish closes it.
    const float* lons = v->stroke_lons.data();
    const float* lats = v->stroke_lats.data();
    mGraphicComponent* made = nullptr;
    if (client && carries_properties(code))
        made = client->add_linestrip(code, n, lons, lats, v->lineColor, v->lineWidth, v->lineStyle);
    else if (client) made = client->add_linestrip(code, n, lons, lats);
    // With a subscriber present, a new line also gets a label of code 250 at its first point,
    // showing the subscriber's number. This happens after the line is added, and not at all if no
    // line was made.
    if (made && client && v->has_subscriber()) {
        char text[32];
        std::snprintf(text, sizeof text, "%d", int(v->subscriber_number()));
        client->add_text_symbol(250, lons[0], lats[0], text);
    }
    return finish(v);
}

// ---- modify line strip

void mDrawModifyLinestrip::set_gestures(mguiRubberbandView* v) {
    mDrawMultipointElement::set_gestures(v);
}

// Draws the new course like any multipoint stroke, then marks the points that touch the
// highlighted line, so the user sees where the stroke meets it.
void mDrawModifyLinestrip::draw(mguiRubberbandView* v) {
    if (!stroke_usable(v) || !begin_preview(v)) return;
    std::vector<float> lons, lats;
    stroke_preview_points(v, &lons, &lats);
    draw_strip(v, lons, lats);
    const mGraphicComponent* line =
        v->rubberband_client() ? v->rubberband_client()->get_highlighted() : nullptr;
    const float scale = v->navigation_view()->scale;
    auto mark = [&](float lon, float lat) {
        // With nothing highlighted no point is marked, but the strip is still drawn.
        if (!line || !line->PointOnObject(lon, lat, 0.1f)) return;
        const tag_mpoint p = image_point(v, lon, lat);
        mgral::drawGeometricShape(1, p.x, p.y, 0, 0.2f, scale);
    };
    // The marks go on the placed points and the pointer, not on the extra points the smoothing may
    // produce.
    for (std::size_t i = 0; i < v->stroke_lons.size(); ++i)
        mark(v->stroke_lons[i], v->stroke_lats[i]);
    mark(v->current_lon, v->current_lat);
    end_preview(v);
}

bool mDrawModifyLinestrip::handle(mguiRubberbandView* v, const mgui_event& e, float lon,
                                  float lat) {
    bool answer = false;
    if (!stroke_finishes(v, e, lon, lat, &answer)) return answer;
    const int n = int(v->stroke_lons.size());
    // The line is reshaped only by three or more placed points. With two, the right press closes
    // the stroke and the line stays as it was.
    if (n > 2 && v->rubberband_client()) {
        v->rubberband_client()->modify_linestrip(n, v->stroke_lons.data(), v->stroke_lats.data());
        v->repaint();
    }
    v->close_stroke();
    return true;
}

// ---- dual element

void mDrawDualElement::set_gestures(mguiRubberbandView* v) {
    v->start_condition = mgui_event_condition(BUTTON_LEFT, kNone, true);
    v->step_condition = mgui_event_condition(BUTTON_LEFT, kNone, false);
}

// One tool serves two elements, chosen by the button released: with code 153 a right release adds
// code 162 with "D", another button code 161 with "G". Code 154 works the same way with 164 and
// 163.
bool mDrawDualElement::handle(mguiRubberbandView* v, const mgui_event& e, float lon, float lat) {
    if (e.type == DRAW) return false;
    if (!is_any_release(v, e)) return false;
    mguiRubberbandClient* client = v->rubberband_client();
    const bool right = e.button == BUTTON_RIGHT;
    if (client && code == 153) {
        client->add_text_symbol(right ? 162 : 161, lon, lat, right ? "D" : "G");
    } else if (client && code == 154) {
        client->add_text_symbol(right ? 164 : 163, lon, lat, right ? "L" : "N");
    } else if (client && (code == 158 || code == 250)) {
        const bool remembered = label[0] != 0;
        // A right release repeats the remembered label without asking. While none is remembered,
        // it opens the dialog just as a left release does.
        if (right && remembered) {
            client->add_text_symbol(code, lon, lat, label);
        } else if (v->adaptor &&
                   v->adaptor->produce_textentry_dialog("Add isoline label:", label)) {
            client->add_text_symbol(code, lon, lat, label);
        } else if (label[0]) {
            client->add_text_symbol(code, lon, lat, label);
        }
    }
    return finish(v);
}

// ---- delete and move

void mDrawDeleteMoveObject::set_gestures(mguiRubberbandView* v) {
    v->start_condition = mgui_event_condition(BUTTON_LEFT, kNone, true);
    v->step_condition = mgui_event_condition(BUTTON_LEFT, kNone, false);
}

void mDrawDeleteMoveObject::begin(mGraphicComponent* highlighted, float lon, float lat) {
    // The drag moves this clone, so the chart's own element stays untouched until the release. The
    // clone is null when nothing is highlighted.
    clone.reset(highlighted ? highlighted->Clone() : nullptr);
    start_lon = last_lon = lon;
    start_lat = last_lat = lat;
    moving = true;
}

void mDrawDeleteMoveObject::draw(mguiRubberbandView* v) {
    if (!moving || !clone || !begin_preview(v)) return;
    // The clone is shifted by the step since the last preview, not by the whole distance, because
    // earlier shifts are already in it. Started at longitude 10, with previews at 12 and 15, it
    // moves by 2 and then by 3, and last_lon ends at 15.
    clone->OffsetPosition(v->current_lon - last_lon, v->current_lat - last_lat, 0);
    last_lon = v->current_lon;
    last_lat = v->current_lat;
    clone->Draw();
    end_preview(v);
}

// The position of the release is ignored; the move uses the last position followed by a DRAW
// event.
bool mDrawDeleteMoveObject::handle(mguiRubberbandView* v, const mgui_event& e, float, float) {
    if (e.type == DRAW) {
        if (moving && !clone) {  // no picture to drag: only follow the pointer
            last_lon = v->current_lon;
            last_lat = v->current_lat;
        }
        draw(v);
        return false;
    }
    if (!is_any_release(v, e)) return false;
    mguiRubberbandClient* client = v->rubberband_client();
    // A right release deletes the highlighted element and a left one moves it by the total drag,
    // 15 - 10 = 5 in the example above. Another button changes nothing but still ends the stroke.
    if (client && e.button == BUTTON_RIGHT) client->remove_highlighted();
    else if (client && e.button == BUTTON_LEFT)
        client->move_highlighted(last_lon - start_lon, last_lat - start_lat);
    // The state object outlives the stroke, so the clone and the flag are cleared; otherwise the
    // next DRAW would still show the old picture.
    clone.reset();
    moving = false;
    return finish(v);
}

// ---- modify vector

bool mDrawModifyVector::handle(mguiRubberbandView* v, const mgui_event& e, float lon, float lat) {
    if (e.type == DRAW) {
        draw(v);
        return false;
    }
    // Gestures and preview come from mDrawVector. The first stroke point and the closing position
    // become the new ends of the vector, whose element is posted to the subscriber if the client
    // returns one.
    if (!is_step(v, e) || !stroke_usable(v)) return false;
    mGraphicComponent* made = nullptr;
    if (v->rubberband_client())
        made =
            v->rubberband_client()->modify_vector(v->stroke_lons[0], v->stroke_lats[0], lon, lat);
    finish(v);
    if (made) v->post_to_subscriber(made);
    return true;
}

// ---- null operation: no real button starts a stroke

void mDrawNullOperation::set_gestures(mguiRubberbandView* v) {
    v->start_condition = mgui_event_condition(BUTTON_NULL, kNone, true);
    v->step_condition = mgui_event_condition(BUTTON_NULL, kNone, true);
}
