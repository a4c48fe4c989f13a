#ifndef GRAPHICS_TAGLAYOUTRECT_H
#define GRAPHICS_TAGLAYOUTRECT_H

// A rectangle in device pixels.
struct tagLayoutRect {
    int x, y, width, height;
};

#endif
