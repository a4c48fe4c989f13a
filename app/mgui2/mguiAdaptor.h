#pragma once
// What a view needs of its window: coordinate conversions, repaints, the drawing context and
// a one-line text prompt.

class mguiAdaptor {
  public:
    virtual ~mguiAdaptor() = default;
    virtual void convert_coordinate_dev2gl(int x, int y, float* tx,
                                           float* ty) = 0;  // window pixel to toolkit
    virtual void convert_coordinate_dev2log(int x, int y, int* lx, int* ly) = 0;
    virtual void post_redraw(bool) = 0;
    virtual void post_message(const void* receiver, unsigned message, const void* data) = 0;
    virtual void make_current() = 0;
    virtual void swap_buffer() = 0;
    virtual void draw_rubberband_rect(int x0, int y0, int oldx1, int oldy1, int x1, int y1) = 0;
    // Asks for one line of text into the caller's 80-byte buffer: 1 accepted, 0 cancelled.
    virtual int produce_textentry_dialog(const char* title, char* text) = 0;
};
