// Terrain patches: the corners of a 5 x 5 grid pass through to the control
// stage with the bounds of the patch they start.
in vec4 vVertex;
in vec2 vTexCoord;
in vec3 vBoundsMin;
in vec3 vBoundsMax;

out vec3 tcPosition;
out vec2 tcTexCoord;
out vec3 tcBoundsMin;
out vec3 tcBoundsMax;

void main(void) {
    tcPosition = vVertex.xyz;
    tcTexCoord = vTexCoord;
    tcBoundsMin = vBoundsMin;
    tcBoundsMax = vBoundsMax;
}
