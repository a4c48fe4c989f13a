// The image over the tile; outside the image's own sector nothing is drawn.
in vec2 vImageCoord;

uniform sampler2D uSurfaceMap;

out vec4 vFragColor;

void main(void) {
    if (any(lessThan(vImageCoord, vec2(0.0))) || any(greaterThan(vImageCoord, vec2(1.0))))
        discard;
    vFragColor = texture(uSurfaceMap, vImageCoord);
}
