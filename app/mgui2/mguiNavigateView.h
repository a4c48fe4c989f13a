#pragma once
// The navigation views: `viewer` pans and zooms the flat map, `viewer3d` turns, pans and
// zooms the box and the globe. Each keeps its view transform, which the canvas loads before
// every frame and the settings file saves.
#include "app/mgui2/mguiView.h"
#include "app/mgui2/mgui_event_condition.h"

class mGraphicComponent;

class mguiNavigateView : public mguiView {
  public:
    explicit mguiNavigateView(int toolkit = 1, mguiAdaptor* adaptor = nullptr,
                              mguiHostClient* client = nullptr);

    bool mouse_down(int x, int y, mgui_button button, mgui_modifier modifier) override;
    bool mouse_double_down(int x, int y, mgui_button button, mgui_modifier modifier) override;
    bool mouse_up(int x, int y, mgui_button button, mgui_modifier modifier) override;
    bool mouse_motion(int x, int y) override;
    bool mouse_wheel(int x, int y, mgui_event_type type) override;

    mgui_event_condition pan_condition;     // left, no modifier
    mgui_event_condition middle_condition;  // middle, no modifier
    float scale = 1;
    float zoom_step = 1.2f;
    float offset_x = 0, offset_y = 0;  // toolkit coordinates
    bool panning = false, zooming = false, banding = false;
    bool roam = true;  // the roam tool is chosen (set by the drawing tools)
    int last_x = 0, last_y = 0;
    int band_start_x = 0, band_start_y = 0, band_corner_x = 0, band_corner_y = 0;
    float last_fy = 0;
    mgui_button drag_button = BUTTON_NULL;  // the button whose release ends the pan

  private:
    void to_toolkit(int x, int y, float* tx, float* ty) const;
    void repaint() const;
    bool draws() const { return toolkit == 1 || toolkit == 2; }
    void follow_band(int x, int y);
    void draw_band_preview() const;
    void finish_band();
};

class mguiNavigateView3D : public mguiView {
  public:
    explicit mguiNavigateView3D(int toolkit = 1, mguiAdaptor* adaptor = nullptr,
                                mguiHostClient* client = nullptr);

    bool mouse_down(int x, int y, mgui_button button, mgui_modifier modifier) override;
    bool mouse_double_down(int x, int y, mgui_button button, mgui_modifier modifier) override;
    bool mouse_up(int x, int y, mgui_button button, mgui_modifier modifier) override;
    bool mouse_motion(int x, int y) override;
    bool mouse_wheel(int x, int y, mgui_event_type type) override;

    // The surface point under a window position: space 0 model, 1 world, 2 view coordinates.
    // False without hit-test object or when the pick misses.
    bool convert_coordinate_screen2viewspace(float x, float y, float* px, float* py, float* pz,
                                             int space);
    void set_hit_test_object(mGraphicComponent* object) { hit_test_object = object; }

    mgui_event_condition rotate_condition;  // left, no modifier
    mgui_event_condition pan_condition;     // right, no modifier
    mgui_event_condition zoom_condition;    // middle, no modifier
    float scale = 1;
    float zoom_step = 1.1f;
    float previous_quaternion[4] = {0, 0, 0, 1};
    float quaternion[4] = {0, 0, 0, 1};  // x, y, z, w
    float translation[3] = {0, 0, 0};
    bool meridian_upright = true;
    bool rotating = false, panning = false, zooming = false;
    int last_x = 0, last_y = 0;
    float last_fy = 0;
    mGraphicComponent* hit_test_object = nullptr;  // the base map; not owned

  private:
    bool pick(int x, int y, float* p, int space) const;
    void rotate_to(int x, int y);
    bool grab_globe(int x, int y, float* q);
    void trackball_step(int x, int y, float* q);
    void zoom_drag();
    void pan_to(int x, int y);
    void repaint() const;
};

extern mguiNavigateView viewer;
extern mguiNavigateView3D viewer3d;
