#pragma once
// The drawing states of the rubber-band view: each serves a set of drawing tool codes, sets
// the gestures that start, extend and finish a stroke, draws the live preview and finishes
// the stroke with an edit through the rubber-band client.
#include <memory>

#include "app/mgui2/mgui_event.h"
#include "graphics/mGraphicComponent.h"

class mguiRubberbandView;

class mDrawState {
  public:
    virtual ~mDrawState() = default;
    virtual void set_gestures(mguiRubberbandView* view) = 0;
    virtual void draw(mguiRubberbandView*) {}
    // A DRAW event draws the preview and answers false; the rest by the state's gestures.
    virtual bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) = 0;

    int code = 0;  // the tool code served, written by changeDrawState
};

class mDrawSingleElement : public mDrawState {
  public:
    void set_gestures(mguiRubberbandView* view) override;
    bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) override;
    char annotation[80] = {0};  // keeps the last annotation typed
};

class mDrawVector : public mDrawState {
  public:
    void set_gestures(mguiRubberbandView* view) override;
    void draw(mguiRubberbandView* view) override;
    bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) override;
    char speed_text[80] = {0};
};

class mDrawMultipointElement : public mDrawState {
  public:
    void set_gestures(mguiRubberbandView* view) override;
    void draw(mguiRubberbandView* view) override;
    bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) override;
    // Whether the code's line takes the toolbox's colour, width and style.
    static bool carries_properties(int code);

  protected:
    // The steps every stroke of points shares: a DRAW draws the preview, a step adds the point.
    // True when e finishes a usable stroke; otherwise *answer is what handle answers.
    bool stroke_finishes(mguiRubberbandView* view, const mgui_event& e, float lon, float lat,
                         bool* answer);
};

class mDrawDeleteMoveObject : public mDrawState {
  public:
    void set_gestures(mguiRubberbandView* view) override;
    void draw(mguiRubberbandView* view) override;
    bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) override;
    void begin(mGraphicComponent* highlighted, float lon, float lat);

    std::unique_ptr<mGraphicComponent> clone;  // dragged over the frame
    float start_lon = 0, start_lat = 0, last_lon = 0, last_lat = 0;
    bool moving = false;
};

class mDrawModifyLinestrip : public mDrawMultipointElement {
  public:
    void set_gestures(mguiRubberbandView* view) override;
    void draw(mguiRubberbandView* view) override;
    bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) override;
};

class mDrawDualElement : public mDrawState {
  public:
    void set_gestures(mguiRubberbandView* view) override;
    bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) override;
    char label[80] = {0};  // the remembered isoline label
};

class mDrawModifyVector : public mDrawVector {
  public:
    bool handle(mguiRubberbandView* view, const mgui_event& e, float lon, float lat) override;
};

class mDrawNullOperation : public mDrawState {
  public:
    void set_gestures(mguiRubberbandView* view) override;
    bool handle(mguiRubberbandView*, const mgui_event&, float, float) override { return false; }
};
