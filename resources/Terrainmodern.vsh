// Terrain tile drawn as one triangle strip: positions as they are, the
// tile's texture coordinate carried into the image through the mask matrix.
in vec4 vVertex;
in vec2 vTexCoord;

uniform mat4 uMVPMatrix;
uniform vec4 uClipPlanes[4];  // the box's walls in clip space, while it clips
uniform mat4 uTexMaskMatrix;

out vec2 vImageCoord;
out vec3 vPosition;

void main(void) {
    vImageCoord = (uTexMaskMatrix * vec4(vTexCoord, 0.0, 1.0)).xy;
    vPosition = vVertex.xyz;
    gl_Position = uMVPMatrix * vVertex;
    gl_ClipDistance[0] = dot(uClipPlanes[0], gl_Position);
    gl_ClipDistance[1] = dot(uClipPlanes[1], gl_Position);
    gl_ClipDistance[2] = dot(uClipPlanes[2], gl_Position);
    gl_ClipDistance[3] = dot(uClipPlanes[3], gl_Position);
}
