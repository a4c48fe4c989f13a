#pragma once
// The drawing tools' view. The canvas offers it every mouse event before the navigation
// views; the drawing tool code (chosen by the toolbox through changeDrawState) picks one of
// eight drawing states, which decide the gestures that start, extend and finish a stroke, draw
// its preview and finish it with an undoable edit through the rubber-band client. Stroke
// points are longitude and latitude.
#include <functional>
#include <vector>

#include "app/mgui2/mguiView.h"
#include "app/mgui2/mgui_event_condition.h"

class mDrawState;
class mDrawDeleteMoveObject;
class mguiNavigateView;
struct mguiRubberbandClient;

class mguiRubberbandView : public mguiView {
  public:
    mguiRubberbandView(int toolkit = 1, mguiAdaptor* adaptor = nullptr,
                       mguiRubberbandClient* client = nullptr,
                       mguiNavigateView* navigation = nullptr);
    ~mguiRubberbandView();
    mguiRubberbandView(const mguiRubberbandView&) = delete;
    mguiRubberbandView& operator=(const mguiRubberbandView&) = delete;

    bool handle(const mgui_event& e) override;
    // Selects the drawing tool: the flat map roams for 160 (also when the code is unchanged);
    // a new code closes the stroke and drops the highlight; a code no state serves keeps the
    // current state.
    void changeDrawState(int code);
    int drawState() const { return code_; }
    bool has_state() const { return state_ != nullptr; }

    void set_rubberband_client(mguiRubberbandClient* c);
    mguiRubberbandClient* rubberband_client() const { return rb_client_; }
    void set_navigation_view(mguiNavigateView* v) { navigation_ = v; }
    mguiNavigateView* navigation_view() const { return navigation_; }
    void SubscribeRubberbandEvent(void* receiver, unsigned message, long number);

    // Longitude and latitude of a window position, through the 2D view and projection; false
    // when the position is off the chart (no place, or one that projects back elsewhere, as the
    // margin beyond a world chart's edge does).
    bool event_position(const mgui_event& e, float* lon, float* lat) const;
    // Image coordinates of a geographic point through the 2D projection (hMP).
    void world_to_image(float lon, float lat, float* x, float* y) const;
    // Stand-ins for the 2D projection (tests); empty: hMP. True when the point converts.
    std::function<bool(float x, float y, float* lon, float* lat)> image_to_world_hook;
    std::function<bool(float lon, float lat, float* x, float* y)> world_to_image_hook;
    void close_stroke() { stroke_open = false; }
    void repaint() const;
    void post_to_subscriber(const void* element) const;
    bool has_subscriber() const { return subscriber_ != nullptr; }
    long subscriber_number() const { return subscriber_number_; }

    bool stroke_open = false;
    unsigned int lineColor = 0;  // 0xAARRGGBB, the element colour of the tools that carry one
    int lineWidth = 0;           // the element size (line width in pixels)
    int lineStyle = 0;           // 0 solid, 1 dashed, 2 dotted
    float current_lon = 0, current_lat = 0;
    std::vector<float> stroke_lons, stroke_lats;  // always of equal length
    mgui_event_condition start_condition, step_condition, finish_condition;
    int isoline_preview = 0;                   // smooth the line previews with the spline
    unsigned int preview_colour = 0x00C00000;  // alpha 0, dark red
    bool edit_mode = false;  // highlight the element under the pointer while no stroke is open

  private:
    bool start_stroke(const mgui_event& e, float lon, float lat);
    bool handle_stroke(const mgui_event& e, float lon, float lat, bool on_chart);
    bool delete_key(const mgui_event& e);
    double pointer_tolerance(const mgui_event& e, float lon, float lat) const;
    bool may_start(const mgui_event& e) const;
    bool over_highlighted_line(bool labels_only) const;

    int code_ = 0;
    mDrawState* state_ = nullptr;
    mDrawState* states_[8];                         // owned
    mDrawDeleteMoveObject* delete_move_ = nullptr;  // states_[3]
    mguiRubberbandClient* rb_client_ = nullptr;     // not owned
    mguiNavigateView* navigation_ = nullptr;        // not owned
    void* subscriber_ = nullptr;
    unsigned subscriber_message_ = 0;
    long subscriber_number_ = 0;
};

extern mguiRubberbandView rubberband;
