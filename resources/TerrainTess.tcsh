// Levels of one quad patch: 0 when its bounds lie outside a frustum plane,
// else each edge cut into pieces of about uTessellatedTriangleWidth pixels.
layout(vertices = 4) out;

in vec3 tcPosition[];
in vec2 tcTexCoord[];
in vec3 tcBoundsMin[];
in vec3 tcBoundsMax[];

out vec3 tePosition[];
out vec2 teTexCoord[];

uniform mat4 uModelview;
uniform mat4 uProjection;
uniform vec4 uFrustumPlanesLocal[6];
uniform vec2 uScreenSize;
uniform float uTessellatedTriangleWidth;

bool outsideFrustum(vec3 lo, vec3 hi) {
    for (int p = 0; p < 6; ++p) {
        vec4 plane = uFrustumPlanesLocal[p];
        // The corner of the box farthest along the plane's normal.
        vec3 corner = mix(lo, hi, step(vec3(0.0), plane.xyz));
        if (dot(plane.xyz, corner) + plane.w < 0.0) return true;
    }
    return false;
}

// Pixels across the sphere about the edge: the same for both patches that
// share the edge, and sane for an edge seen end-on.
float edgeLevel(vec3 a, vec3 b) {
    vec4 centre = uModelview * vec4(0.5 * (a + b), 1.0);
    float diameter = length((uModelview * vec4(b - a, 0.0)).xyz);
    float w = (uProjection * centre).w;
    float pixels = diameter * uProjection[1][1] * 0.5 * uScreenSize.y / max(abs(w), 1e-6);
    return clamp(pixels / max(uTessellatedTriangleWidth, 1.0), 1.0, float(gl_MaxTessGenLevel));
}

void main(void) {
    tePosition[gl_InvocationID] = tcPosition[gl_InvocationID];
    teTexCoord[gl_InvocationID] = tcTexCoord[gl_InvocationID];
    if (gl_InvocationID != 0) return;
    if (outsideFrustum(tcBoundsMin[0], tcBoundsMax[0])) {
        gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = 0.0;
        gl_TessLevelOuter[2] = gl_TessLevelOuter[3] = 0.0;
        gl_TessLevelInner[0] = gl_TessLevelInner[1] = 0.0;
        return;
    }
    // Corners: 0 (r, c), 1 (r, c + 1), 2 (r + 1, c + 1), 3 (r + 1, c).
    float west = edgeLevel(tcPosition[0], tcPosition[3]);
    float south = edgeLevel(tcPosition[0], tcPosition[1]);
    float east = edgeLevel(tcPosition[1], tcPosition[2]);
    float north = edgeLevel(tcPosition[3], tcPosition[2]);
    gl_TessLevelOuter[0] = west;
    gl_TessLevelOuter[1] = south;
    gl_TessLevelOuter[2] = east;
    gl_TessLevelOuter[3] = north;
    gl_TessLevelInner[0] = max(south, north);
    gl_TessLevelInner[1] = max(west, east);
}
