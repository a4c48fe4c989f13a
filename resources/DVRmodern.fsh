// Volume slices: the value channel through the colour map, or the slab
// between this slice and the next through the pre-integration table;
// missing texels are transparent; LIGHTING shades by the gradient.
// SPHERE_GRID (globe bricks) finds texture coordinates from the position:
// a define, not a uniform, since software GL runs both sides of a branch.
in vec3 volumePosition;
in vec3 texCoord;

out vec4 fragColor;

uniform sampler3D volumeTexture;
uniform vec3 dimensions;
uniform int midx;

uniform mat4 texMatrix;

#ifdef PREINTEGRATED
uniform sampler2D colormap;
uniform float slabDistance;
uniform vec4 vDir;
#else
uniform sampler1D colormap;
#endif

#ifdef LIGHTING
uniform mat3 normalMatrix;
uniform vec3 ambientColor;
uniform vec3 diffuseColor;
uniform vec3 specularColor;
uniform float specularPower;
uniform vec3 lightDirection;
#endif

float channel(vec4 texel, int index) {
    if (index == 1) return texel.g;
    if (index == 2) return texel.b;
    if (index == 3) return texel.a;
    return texel.r;
}

bool missing(vec4 texel) { return midx > 0 && channel(texel, midx) > 0.5; }

// A value of 0..1 onto the centre of its table entry.
float entry(float value) { return (clamp(value, 0.0, 1.0) * 255.0 + 0.5) / 256.0; }

// Globe position onto the brick's unit box, through the parameter block
// (rows: longitude and latitude bounds; sizes - 1 and lowest radius;
// texture minimum and highest radius; texture maximum).
vec3 globeUnit(vec3 p) {
    mat4 block = transpose(texMatrix);
    float r = length(p);
    float lon = degrees(atan(p.x, p.z));
    float lat = 90.0 - degrees(acos(clamp(p.y / max(r, 1e-9), -1.0, 1.0)));
    float radius = r * 6371110.0;
    float lonMid = 0.5 * (block[0].x + block[0].y);
    float dlon = mod(lon - lonMid + 180.0, 360.0) - 180.0;
    float lonSpan = block[0].y - block[0].x;
    float latSpan = block[0].w - block[0].z;
    float radiusSpan = block[2].w - block[1].w;
    return vec3(lonSpan != 0.0 ? 0.5 + dlon / lonSpan : 0.5,
                latSpan != 0.0 ? (lat - block[0].z) / latSpan : 0.5,
                radiusSpan != 0.0 ? (radius - block[1].w) / radiusSpan : 0.5);
}

vec3 globeTexture(vec3 p) {
    mat4 block = transpose(texMatrix);
    return mix(block[2].xyz, block[3].xyz, clamp(globeUnit(p), 0.0, 1.0));
}

// Slice polygons span the hull of their crossings: on the globe, what lies
// a quarter voxel past the brick's longitudes or latitudes is not the volume.
bool outsideShell(vec3 p) {
    mat4 block = transpose(texMatrix);
    vec2 unit = globeUnit(p).xy;
    vec2 tolerance = 0.25 / max(block[1].xy, vec2(1.0));
    return any(lessThan(unit, -tolerance)) || any(greaterThan(unit, 1.0 + tolerance));
}

vec3 sampleTexture(vec3 p) {
#ifdef SPHERE_GRID
    return globeTexture(p);
#else
    return (texMatrix * vec4(p, 1.0)).xyz;
#endif
}

#ifdef LIGHTING
float value(vec3 tc) { return texture(volumeTexture, tc).r; }

// Central differences, one voxel each way, in voxel units.
vec3 gradient(vec3 tc) {
    vec3 d = 1.0 / max(dimensions, vec3(1.0));
    return 0.5 * vec3(value(tc + vec3(d.x, 0.0, 0.0)) - value(tc - vec3(d.x, 0.0, 0.0)),
                      value(tc + vec3(0.0, d.y, 0.0)) - value(tc - vec3(0.0, d.y, 0.0)),
                      value(tc + vec3(0.0, 0.0, d.z)) - value(tc - vec3(0.0, 0.0, d.z)));
}

vec3 lit(vec3 color, vec3 tc, vec3 p) {
    vec3 g = gradient(tc);
#ifdef SPHERE_GRID
    // Lattice axes on the globe: east, north, up.
    vec3 up = normalize(p);
    vec3 east = vec3(up.z, 0.0, -up.x);
    east = length(east) > 1e-6 ? normalize(east) : vec3(1.0, 0.0, 0.0);
    vec3 north = cross(up, east);
    g = g.x * east + g.y * north + g.z * up;
#endif
    vec3 n = normalMatrix * g;
    float len = length(n);
    if (len < 1e-6) return color;  // no surface to shade
    n /= len;
    vec3 toLight = normalize(-lightDirection);
    float diffuse = abs(dot(n, toLight));
    vec3 halfway = normalize(toLight + vec3(0.0, 0.0, 1.0));
    float specular = pow(abs(dot(n, halfway)), max(specularPower, 1.0));
    return color * (ambientColor + diffuseColor * diffuse) + specularColor * specular;
}
#endif

void main() {
    vec4 color;
    vec3 tc = texCoord;
#ifdef SPHERE_GRID
    if (outsideShell(volumePosition)) discard;
    tc = globeTexture(volumePosition);
#endif
#ifdef PREINTEGRATED
    vec3 back = sampleTexture(volumePosition + vDir.xyz * slabDistance);
    vec4 front = texture(volumeTexture, tc), behind = texture(volumeTexture, back);
    if (missing(front) || missing(behind)) discard;
    color = texture(colormap, vec2(entry(front.r), entry(behind.r)));
#else
    vec4 texel = texture(volumeTexture, tc);
    if (missing(texel)) discard;
    color = texture(colormap, entry(texel.r));
#endif
#ifdef LIGHTING
    color.rgb = lit(color.rgb, tc, volumePosition);
#endif
    fragColor = color;
}
