// Terrain tile drawn as one triangle strip: positions as they are, the
// tile's texture coordinate carried into the image through the mask matrix.
in vec4 vVertex;
in vec2 vTexCoord;

uniform mat4 uMVPMatrix;
uniform mat4 uTexMaskMatrix;

out vec2 vImageCoord;

void main(void) {
    vImageCoord = (uTexMaskMatrix * vec4(vTexCoord, 0.0, 1.0)).xy;
    gl_Position = uMVPMatrix * vVertex;
}
