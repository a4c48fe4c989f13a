#pragma once

// Packed colours are 0xAARRGGBB: red in bits 16-23, green 8-15, blue 0-7,
// alpha 24-31.

void mcolor_get_component(unsigned int color, int& r, int& g, int& b);
void mcolor_get_component(unsigned int color, int& r, int& g, int& b, int& a);
void mcolor_get_norm_component(unsigned int color, float& r, float& g, float& b);
void mcolor_get_norm_component(unsigned int color, float& r, float& g, float& b, float& a);

// Components 0-255, rounded by adding 0.5; out-of-range values clamp. Alpha 0.
unsigned int mcolor_set_component(float r, float g, float b);
unsigned int mcolor_set_component(float r, float g, float b, float a);
// Components 0-1 (times 255, rounded as above, clamped). Alpha 0.
unsigned int mcolor_set_norm_component(float r, float g, float b);
unsigned int mcolor_set_norm_component(float r, float g, float b, float a);

// Hue 0-1 (a negative hue wraps), saturation and value 0-1; RGB 0-1.
void mcolor_hsv2rgb(float h, float s, float v, float* r, float* g, float* b);
// Hue 0..1; -1 for black, 0 for other greys.
void mcolor_rgb2hsv(float r, float g, float b, float* h, float* s, float* v);

// Height class 0-15 (0: all three heights missing) of the mean height in metres.
int find_terrain_color(float h1, float h2, float h3, float missing);
