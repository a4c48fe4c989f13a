// The image over the tile, shaded by the slope of the raised ground; outside
// the image's own sector nothing is drawn, so that neighbouring images do not
// repeat into each other. The tessellating effect's fragment shader is this one
// with TESSELLATED defined.
in vec2 vImageCoord;
in vec3 vPosition;

uniform float uRadialUp;  // 1 on the globe (up leads away from the centre), 0 in the box (+z)

out vec4 vFragColor;

#ifdef TESSELLATED
in vec2 vTileCoord;
uniform sampler2D uSurfaceMap;
uniform sampler2D uHeightMap;
#define uTextureMap uSurfaceMap

// Across the tile's own points, whatever the subdivision: east cross north.
vec3 surface_normal() {
    vec2 size = vec2(textureSize(uHeightMap, 0));
    vec2 texel = (vTileCoord * (size - 1.0) + 0.5) / size;
    vec2 dx = vec2(1.0 / size.x, 0.0), dy = vec2(0.0, 1.0 / size.y);
    vec3 east = textureLod(uHeightMap, texel + dx, 0.0).xyz - textureLod(uHeightMap, texel - dx, 0.0).xyz;
    vec3 north = textureLod(uHeightMap, texel + dy, 0.0).xyz - textureLod(uHeightMap, texel - dy, 0.0).xyz;
    return cross(east, north);
}
#else
uniform sampler2D uTextureMap;

// Of the drawn triangle.
vec3 surface_normal() { return cross(dFdx(vPosition), dFdy(vPosition)); }
#endif

// Lit from the north-west 45 degrees up, level ground at 1: the relief reads from any side
// and grows with the vertical scale.
float relief_shade() {
    vec3 up = normalize(mix(vec3(0.0, 0.0, 1.0), vPosition, uRadialUp));
    vec3 north = vec3(0.0, 1.0, 0.0) - uRadialUp * up * up.y;
    if (dot(north, north) < 1e-8) return 1.0;  // a pole of the globe
    north = normalize(north);
    vec3 light = normalize(north - cross(north, up) + sqrt(2.0) * up);
    vec3 normal = surface_normal();
    if (dot(normal, normal) == 0.0) return 1.0;
    normal = normalize(normal) * sign(dot(normal, up));
    return clamp(dot(normal, light) / dot(up, light), 0.4, 1.4);
}

void main(void) {
    if (any(lessThan(vImageCoord, vec2(0.0))) || any(greaterThan(vImageCoord, vec2(1.0))))
        discard;
    vec4 image = texture(uTextureMap, vImageCoord);
    vFragColor = vec4(image.rgb * relief_shade(), image.a);
}
