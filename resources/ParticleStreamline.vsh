#extension GL_ARB_explicit_attrib_location : enable
// Wind particle: a quad of two halves through the trailing (row y = -1),
// middle (y = 0) and leading (y = 1) points, widened on screen across the
// direction of motion by particleSize.x * particleSize.y.
layout(location = 0) in vec3 vCorner;
layout(location = 1) in vec2 vTexCoord;
layout(location = 2) in vec3 vTrailing;
layout(location = 3) in vec3 vMiddle;
layout(location = 4) in vec3 vLeading;
layout(location = 5) in vec4 vColor;

uniform mat4 mvpMatrix;
uniform vec2 particleSize;

out vec2 fTexCoord;
out vec4 fColor;

void main(void) {
    vec4 trailing = mvpMatrix * vec4(vTrailing, 1.0);
    vec4 leading = mvpMatrix * vec4(vLeading, 1.0);
    vec4 here = vCorner.y < -0.5 ? trailing : (vCorner.y > 0.5 ? leading : mvpMatrix * vec4(vMiddle, 1.0));
    vec2 along = leading.xy / max(leading.w, 1e-6) - trailing.xy / max(trailing.w, 1e-6);
    vec2 across = length(along) > 1e-7 ? normalize(vec2(-along.y, along.x)) : vec2(1.0, 0.0);
    float halfWidth = 0.0006 * particleSize.x * particleSize.y;
    gl_Position = here + vec4(across * vCorner.x * halfWidth * here.w, 0.0, 0.0);
    fTexCoord = vTexCoord;
    fColor = vColor;
}
