#pragma once
// The base of the views: the window size, the toolkit kind, the adaptor and client it refers
// to, the last event, and the dispatch of an event to the operation of its type. Every
// operation answers true when it used the event.
#include "app/mgui2/mgui_event.h"

class mguiAdaptor;
struct mguiHostClient;

class mguiView {
  public:
    mguiView(int toolkit, mguiAdaptor* adaptor, mguiHostClient* client)
        : toolkit(toolkit), adaptor(adaptor), client(client) {}

    void set_adaptor(mguiAdaptor* a) { adaptor = a; }
    void set_client(mguiHostClient* c) { client = c; }

    virtual bool handle(const mgui_event& e);
    virtual bool draw() { return false; }
    virtual bool resize() { return false; }
    virtual bool mouse_down(int, int, mgui_button, mgui_modifier) { return false; }
    virtual bool mouse_double_down(int, int, mgui_button, mgui_modifier) { return false; }
    virtual bool mouse_up(int, int, mgui_button, mgui_modifier) { return false; }
    virtual bool mouse_motion(int, int) { return false; }
    virtual bool mouse_wheel(int, int, mgui_event_type) { return false; }
    virtual bool key_press(int, int, mgui_key, mgui_modifier) { return false; }
    virtual bool key_release(int, int, mgui_key, mgui_modifier) { return false; }

    int viewport_width = 0, viewport_height = 0;  // window pixels, set by the canvas
    int toolkit;                                  // 1: the OpenGL toolkit
    mguiAdaptor* adaptor;                         // not owned
    mguiHostClient* client;                       // not owned
    mgui_event last_event;                        // copy of the event being handled
};
