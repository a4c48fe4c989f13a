#pragma once

// Small vector algebra on arrays of three or four floats.

void vec3set(float* v, float x, float y, float z);
void vec3add(const float* a, const float* b, float* out);
void vec3sub(const float* a, const float* b, float* out);
float vec3dot(const float* a, const float* b);
void vec3cross(const float* a, const float* b, float* out);  // out may alias a or b
void vec3scale(float* v, float s);
void vec3mult(const float* v, float s, float* out);
float vec3dist(const float* a, const float* b);
void vec3copy(const float* a, float* out);
void vec4copy(const float* a, float* out);
