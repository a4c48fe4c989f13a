// Brick faces: positions in volume coordinates (attribute 0) and their
// texture coordinates (attribute 3).
in vec4 vVertex;
in vec4 vTexCoord0;

uniform mat4 mvpMatrix;

out vec3 volumePosition;
out vec3 texCoord;

void main() {
    volumePosition = vVertex.xyz;
    texCoord = vTexCoord0.xyz;
    gl_Position = mvpMatrix * vVertex;
}
