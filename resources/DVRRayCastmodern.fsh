// Rays from the entry (this fragment) to the exit the first pass left on
// unit 3 (texture coordinate) and unit 4 (depth), stepped at the sampling
// rate (samples per voxel) the colour map's opacities were corrected for.
// With ISOSURFACE defined (the build writes Isosurfacemodern.fsh so) the ray
// stops at the first crossing of the iso value instead. SPHERE_GRID (shell
// bricks) maps positions through the shell: a define, since software GL runs
// both sides of a branch.
in vec3 volumePosition;
in vec3 texCoord;

out vec4 fragColor;

uniform sampler3D volumeTexture;
uniform sampler2D colorBufferTexture;
uniform sampler2D depthBufferTexture;
uniform vec3 dimensions;
uniform int midx;
uniform mat4 texMatrix;
uniform float samplingRate;
uniform mat4 projectionMatrix;
uniform mat4 projectionMatrixInverse;
uniform mat3 normalMatrix;

#ifdef ISOSURFACE
uniform float isovalue;
uniform vec4 isocolor;
#else
#ifdef PREINTEGRATED
uniform sampler2D colormap;
#else
uniform sampler1D colormap;
#endif
#endif

#ifdef LIGHTING
uniform vec3 ambientColor;
uniform vec3 diffuseColor;
uniform vec3 specularColor;
uniform float specularPower;
uniform vec3 lightDirection;
#endif

const int kMaxSteps = 1024;

float channel(vec4 texel, int index) {
    if (index == 1) return texel.g;
    if (index == 2) return texel.b;
    if (index == 3) return texel.a;
    return texel.r;
}

// Globe position onto the brick's unit box and back, through the parameter
// block (rows: longitude and latitude bounds; sizes - 1 and lowest radius;
// texture minimum and highest radius; texture maximum).
vec3 globeUnit(vec3 p) {
    mat4 block = transpose(texMatrix);
    float r = length(p);
    float lon = degrees(atan(p.x, p.z));
    float lat = 90.0 - degrees(acos(clamp(p.y / max(r, 1e-9), -1.0, 1.0)));
    float lonMid = 0.5 * (block[0].x + block[0].y);
    float dlon = mod(lon - lonMid + 180.0, 360.0) - 180.0;
    float lonSpan = block[0].y - block[0].x;
    float latSpan = block[0].w - block[0].z;
    float radiusSpan = block[2].w - block[1].w;
    return vec3(lonSpan != 0.0 ? 0.5 + dlon / lonSpan : 0.5,
                latSpan != 0.0 ? (lat - block[0].z) / latSpan : 0.5,
                radiusSpan != 0.0 ? (r * 6371110.0 - block[1].w) / radiusSpan : 0.5);
}

vec3 unitToTexture(vec3 unit) {
    mat4 block = transpose(texMatrix);
    return mix(block[2].xyz, block[3].xyz, unit);
}

vec3 textureToGlobe(vec3 tc) {
    mat4 block = transpose(texMatrix);
    vec3 span = block[3].xyz - block[2].xyz;
    vec3 unit = (tc - block[2].xyz) / vec3(span.x != 0.0 ? span.x : 1.0,
                                           span.y != 0.0 ? span.y : 1.0,
                                           span.z != 0.0 ? span.z : 1.0);
    float lon = radians(block[0].x + unit.x * (block[0].y - block[0].x));
    float lat = radians(block[0].z + unit.y * (block[0].w - block[0].z));
    float r = (block[1].w + unit.z * (block[2].w - block[1].w)) / 6371110.0;
    return r * vec3(cos(lat) * sin(lon), sin(lat), cos(lat) * cos(lon));
}

// Texture coordinate of a point of the ray; false outside the volume (the
// hole of a shell, or past its edges).
bool sampleAt(vec3 entry, vec3 exitPoint, float t, out vec3 tc) {
    vec3 p = mix(entry, exitPoint, t);
#ifdef SPHERE_GRID
    vec3 unit = globeUnit(p);
    tc = unitToTexture(clamp(unit, 0.0, 1.0));
    return all(greaterThanEqual(unit, vec3(-1e-3))) && all(lessThanEqual(unit, vec3(1.001)));
#else
    tc = p;
    return true;
#endif
}

bool missing(vec4 texel) { return midx > 0 && channel(texel, midx) > 0.5; }

float value(vec3 tc) { return texture(volumeTexture, tc).r; }

// Central differences, one voxel each way, with the lattice axes on the globe.
vec3 gradient(vec3 tc, vec3 p) {
    vec3 d = 1.0 / max(dimensions, vec3(1.0));
    vec3 g = 0.5 * vec3(value(tc + vec3(d.x, 0.0, 0.0)) - value(tc - vec3(d.x, 0.0, 0.0)),
                        value(tc + vec3(0.0, d.y, 0.0)) - value(tc - vec3(0.0, d.y, 0.0)),
                        value(tc + vec3(0.0, 0.0, d.z)) - value(tc - vec3(0.0, 0.0, d.z)));
#ifdef SPHERE_GRID
    vec3 up = normalize(p);
    vec3 east = vec3(up.z, 0.0, -up.x);
    east = length(east) > 1e-6 ? normalize(east) : vec3(1.0, 0.0, 0.0);
    vec3 north = cross(up, east);
    g = g.x * east + g.y * north + g.z * up;
#endif
    return g;
}

#ifdef LIGHTING
vec3 shade(vec3 color, vec3 n, bool twoSided) {
    vec3 toLight = normalize(-lightDirection);
    float diffuse = twoSided ? abs(dot(n, toLight)) : max(dot(n, toLight), 0.0);
    vec3 halfway = normalize(toLight + vec3(0.0, 0.0, 1.0));
    float h = twoSided ? abs(dot(n, halfway)) : max(dot(n, halfway), 0.0);
    return color * (ambientColor + diffuseColor * diffuse) +
           specularColor * pow(h, max(specularPower, 1.0));
}
#endif

// Window depth of the point at t between the entry and exit depths (eye
// space is linear along the ray, window depth is not).
float depthAt(vec2 ndc, float entryDepth, float exitDepth, float t) {
    vec4 a = projectionMatrixInverse * vec4(ndc, 2.0 * entryDepth - 1.0, 1.0);
    vec4 b = projectionMatrixInverse * vec4(ndc, 2.0 * exitDepth - 1.0, 1.0);
    vec4 eye = mix(a / a.w, b / b.w, t);
    vec4 clip = projectionMatrix * eye;
    return 0.5 * clip.z / clip.w + 0.5;
}

void main() {
    vec2 size = vec2(textureSize(colorBufferTexture, 0));
    vec2 screen = gl_FragCoord.xy / size;
    float exitDepth = texture(depthBufferTexture, screen).r;
    // No exit here, or one in front of this entry (a farther part of a shell).
    if (exitDepth >= 1.0 || exitDepth <= gl_FragCoord.z) discard;
    vec3 exitTex = texture(colorBufferTexture, screen).rgb;
    vec3 entry, exitPoint, entryTex;
#ifdef SPHERE_GRID
    entry = volumePosition;
    exitPoint = textureToGlobe(exitTex);
    entryTex = unitToTexture(clamp(globeUnit(entry), 0.0, 1.0));
#else
    entry = texCoord;
    exitPoint = exitTex;
    entryTex = texCoord;
#endif
    float voxels = length((exitTex - entryTex) * dimensions);
    int steps = int(clamp(floor(voxels * samplingRate + 0.5), 1.0, float(kMaxSteps)));
    // Opacities are meant for steps of 1/samplingRate voxels.
    float share = voxels * samplingRate / float(steps);
    vec2 ndc = 2.0 * screen - 1.0;

#ifdef ISOSURFACE
    vec3 tc;
    float before = 0.0, tBefore = 0.0;
    bool have = false;
#ifndef SPHERE_GRID
    if (midx == 0) {
        // The common case in a lean loop: box, no missing values, a voxel a step
        // (the crossing is refined between the two samples around it).
        int n = int(clamp(ceil(voxels), 1.0, float(kMaxSteps)));
        vec3 stride = (exitPoint - entry) / float(n);
        vec3 at = entry;
        float last = texture(volumeTexture, at).r - isovalue;
        int hitStep = -1;
        for (int i = 1; i <= kMaxSteps; ++i) {
            if (i > n) break;
            at += stride;
            float v = texture(volumeTexture, at).r - isovalue;
            if ((last < 0.0) != (v < 0.0)) {
                hitStep = i;
                break;
            }
            last = v;
        }
        if (hitStep < 0) discard;
        float lo = float(hitStep - 1) / float(n), hi = float(hitStep) / float(n), vlo = last;
        for (int k = 0; k < 6; ++k) {
            float mid = 0.5 * (lo + hi);
            float vm = texture(volumeTexture, mix(entry, exitPoint, mid)).r - isovalue;
            if ((vm < 0.0) == (vlo < 0.0)) {
                lo = mid;
                vlo = vm;
            } else {
                hi = mid;
            }
        }
        float hit = 0.5 * (lo + hi);
        tc = mix(entry, exitPoint, hit);
        vec4 color = isocolor;
#ifdef LIGHTING
        vec3 n3 = normalMatrix * gradient(tc, tc);
        if (length(n3) > 1e-9) {
            n3 = normalize(n3);
            if (n3.z < 0.0) n3 = -n3;
            color.rgb = shade(color.rgb, n3, false);
        }
#endif
        gl_FragDepth = depthAt(ndc, gl_FragCoord.z, exitDepth, hit);
        fragColor = color;
        return;
    }
#endif
    for (int i = 0; i <= kMaxSteps; ++i) {
        if (i > steps) break;
        float t = float(i) / float(steps);
        bool inside = sampleAt(entry, exitPoint, t, tc);
        vec4 texel = texture(volumeTexture, tc);
        if (!inside || missing(texel)) {
            have = false;
            continue;
        }
        float v = texel.r - isovalue;
        if (have && (before < 0.0) != (v < 0.0)) {
            // Refine between the two samples.
            float lo = tBefore, hi = t, vlo = before;
            for (int k = 0; k < 6; ++k) {
                float mid = 0.5 * (lo + hi);
                vec3 m;
                sampleAt(entry, exitPoint, mid, m);
                float vm = value(m) - isovalue;
                if ((vm < 0.0) == (vlo < 0.0)) {
                    lo = mid;
                    vlo = vm;
                } else {
                    hi = mid;
                }
            }
            float hit = 0.5 * (lo + hi);
            sampleAt(entry, exitPoint, hit, tc);
            vec4 color = isocolor;
#ifdef LIGHTING
            vec3 n = normalMatrix * gradient(tc, mix(entry, exitPoint, hit));
            if (length(n) > 1e-9) {
                n = normalize(n);
                if (n.z < 0.0) n = -n;  // towards the viewer
                color.rgb = shade(color.rgb, n, false);
            }
#endif
            gl_FragDepth = depthAt(ndc, gl_FragCoord.z, exitDepth, hit);
            fragColor = color;
            return;
        }
        before = v;
        tBefore = t;
        have = true;
    }
    discard;
#else
    vec3 sum = vec3(0.0);
    float alpha = 0.0;
#if !defined(PREINTEGRATED) && !defined(LIGHTING) && !defined(SPHERE_GRID)
    if (midx == 0) {
        // The common case in a lean loop: box, no missing values, steps of
        // exactly 1/samplingRate voxels and a last partial one.
        float exact = max(voxels * samplingRate, 1e-3);
        int full = int(min(floor(exact), float(kMaxSteps)));
        float fraction = exact - float(full);
        vec3 stride = (exitPoint - entry) / exact;
        vec3 at = entry + 0.5 * stride;
        for (int i = 0; i < kMaxSteps; ++i) {
            if (i >= full || alpha > 0.99) break;
            vec4 c = texture(colormap, texture(volumeTexture, at).r * (255.0 / 256.0) +
                                           0.5 / 256.0);
            sum += (1.0 - alpha) * c.a * c.rgb;
            alpha += (1.0 - alpha) * c.a;
            at += stride;
        }
        if (fraction > 0.0 && alpha <= 0.99) {
            at = entry + (float(full) + 0.5 * fraction) * stride;
            vec4 c = texture(colormap, texture(volumeTexture, at).r * (255.0 / 256.0) +
                                           0.5 / 256.0);
            float a = 1.0 - pow(max(1.0 - c.a, 0.0), fraction);
            sum += (1.0 - alpha) * a * c.rgb;
            alpha += (1.0 - alpha) * a;
        }
        if (alpha <= 0.0) discard;
        fragColor = vec4(sum / alpha, alpha);
        return;
    }
#endif
    vec3 tc;
    float previous = -1.0;
    for (int i = 0; i < kMaxSteps; ++i) {
        if (i >= steps || alpha > 0.99) break;
        float t = (float(i) + 0.5) / float(steps);
        bool inside = sampleAt(entry, exitPoint, t, tc);
        vec4 texel = texture(volumeTexture, tc);
        if (!inside || missing(texel)) {
            previous = -1.0;
            continue;
        }
        float v = texel.r;
#ifdef PREINTEGRATED
        float front = previous < 0.0 ? v : previous;
        vec4 c = texture(colormap, vec2((clamp(front, 0.0, 1.0) * 255.0 + 0.5) / 256.0,
                                        (clamp(v, 0.0, 1.0) * 255.0 + 0.5) / 256.0));
#else
        vec4 c = texture(colormap, (clamp(v, 0.0, 1.0) * 255.0 + 0.5) / 256.0);
#endif
        previous = v;
        float a = c.a;
        if (share != 1.0) a = 1.0 - pow(max(1.0 - c.a, 0.0), share);
        if (a <= 0.0) continue;
#ifdef LIGHTING
        vec3 n = normalMatrix * gradient(tc, mix(entry, exitPoint, t));
        if (length(n) > 1e-9) c.rgb = shade(c.rgb, normalize(n), true);
#endif
        sum += (1.0 - alpha) * a * c.rgb;
        alpha += (1.0 - alpha) * a;
    }
    if (alpha <= 0.0) discard;
    fragColor = vec4(sum / alpha, alpha);
#endif
}
