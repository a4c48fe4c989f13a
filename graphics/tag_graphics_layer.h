#ifndef GRAPHICS_TAG_GRAPHICS_LAYER_H
#define GRAPHICS_TAG_GRAPHICS_LAYER_H

class mGraphicLayer;

// One entry of a layer list. An empty slot has no layer and all flags false.
struct tag_graphics_layer {
    int layer_type = 0;     // layer type code
    bool editable = false;  // takes chart elements (types 14 and 18)
    bool visible = false;
    bool selected = false;
    mGraphicLayer* layer = nullptr;  // owned by the list
};

#endif
