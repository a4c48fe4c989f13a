#pragma once
// The views' window adaptor over the canvas (a QGLWidget).
#include "app/mgui2/mguiAdaptor.h"

class QGLWidget;

class mguiQt4Adaptor : public mguiAdaptor {
  public:
    explicit mguiQt4Adaptor(QGLWidget* canvas) : canvas(canvas) {}

    void convert_coordinate_dev2gl(int x, int y, float* tx, float* ty) override;
    void convert_coordinate_dev2log(int, int, int*, int*) override {
    }                                 // no logical coordinates here
    void post_redraw(bool) override;  // an immediate repaint
    void post_message(const void*, unsigned, const void*) override {}
    void make_current() override;
    void swap_buffer() override;
    void draw_rubberband_rect(int, int, int, int, int, int) override {
    }  // the 2D view draws its own band
    int produce_textentry_dialog(const char* title, char* text) override;

    QGLWidget* canvas;
};
