// The lit mesh shader. Patterns are painted from the object-space position and the object's
// scale, so they measure in world units; tiles and stripes use the world position, so floors
// made of several boxes line up. Lines are smoothed over one pixel (fwidth) so they do not
// shimmer at a distance. The fragment stage is highp: world positions reach beyond what
// mediump holds on phones.
#include "engine/render/GlShaders.h"

namespace Engine::GlShaders {

// Attribute locations 0 and 1 match the layout GlRenderer::Upload sets, and the uniform names must
// match the strings in LitUniforms: a misspelt one gets location -1, which GL ignores without an
// error. The shadow lookup point is moved off the surface along its world normal so that a lit
// face does not shadow itself; the drawn position stays where it is. Object-space position and
// normal are passed on unscaled, because the patterns apply uScale themselves.
const char* const kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = normalize(uNormalMatrix * aNormal);
    vWorld = world.xyz;
    vLocal = aPosition;
    vLocalNormal = aNormal;
    vShadow = uShadowMatrix * vec4(world.xyz + vNormal * uShadowNormalOffset, 1.0);
    gl_Position = uViewProjection * world;
})";

// Albedo picks a pattern by number, so its cases must follow the values of SurfacePattern; other
// numbers give the plain colour. FaceOf expects a box spanning -0.5 to 0.5, or borders land in the
// wrong place. Occlusion dims only ambient light and spares level surfaces: at strength 0.35 the
// foot of an upright wall keeps 0.65 of its ambient, a floor all of it. Shoulder leaves values up
// to 0.8 alone and maps 1.0 to about 0.93. Haze is mixed in after it, so distant surfaces approach
// the exact fog colour. Unlit surfaces skip all this, haze included.
const char* const kLitFragment = R"(precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec4 uPatternColor;
uniform int uPattern;
uniform float uPatternScale;
uniform vec3 uScale;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec2 uOcclusion;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float Hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = Hash(i);
    float b = Hash(i + vec2(1.0, 0.0));
    float c = Hash(i + vec2(0.0, 1.0));
    float d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

// 0 below `edge`, 1 above it, smoothed over the pixel footprint `footprint` of x
float Above(float edge, float x, float footprint) {
    return smoothstep(edge, edge + footprint + 0.00001, x);
}

// 1 where d is within width / 2 of 0
float Line(float d, float width) {
    return 1.0 - Above(width * 0.5, abs(d), fwidth(d));
}

// 1 on lines `period` apart (through 0)
float Lines(float x, float period, float width) {
    return Line(period * abs(fract(x / period + 0.5) - 0.5), width);
}

// 1 within `width` of the nearer edge
float Border(vec2 edge, float width) {
    float d = min(edge.x, edge.y);
    return 1.0 - Above(width, d, fwidth(d));
}

// the face of a unit box being drawn: position from its centre and its size, in world units;
// side faces put their vertical axis second; true on a top or bottom face
bool FaceOf(out vec2 uv, out vec2 size) {
    vec3 n = abs(vLocalNormal);
    if (n.y >= n.x && n.y >= n.z) {
        uv = vLocal.xz * uScale.xz;
        size = uScale.xz;
        return true;
    }
    if (n.x >= n.z) {
        uv = vLocal.zy * uScale.zy;
        size = uScale.zy;
        return false;
    }
    uv = vLocal.xy * uScale.xy;
    size = uScale.xy;
    return false;
}

vec3 Tiles(vec3 base) {
    vec2 p = vWorld.xz / uPatternScale;
    vec2 edge = (0.5 - abs(fract(p) - 0.5)) * uPatternScale;
    vec3 c = base * (0.92 + 0.16 * Hash(floor(p)));
    c *= 0.9 + 0.2 * Noise(vWorld.xz * 0.7);
    return mix(c, uPatternColor.rgb, Border(edge, 0.045));
}

vec3 Crate(vec3 base) {
    vec2 uv;
    vec2 size;
    bool top = FaceOf(uv, size);
    vec2 edge = size * 0.5 - abs(uv);
    float frameWidth = clamp(min(size.x, size.y) * 0.09, 0.07, 0.16);
    vec2 inner = max(size - 2.0 * frameWidth, vec2(0.01));
    float brace = top ? 0.0 : Line(abs(uv.x * inner.y - uv.y * inner.x) / length(inner), frameWidth * 1.4);
    float grain = 0.86 + 0.14 * Noise(vec2(uv.x * 0.8, uv.y * 11.0));
    vec3 c = base * grain;
    c *= 1.0 - 0.45 * Lines(top ? uv.x : uv.y, uPatternScale, 0.035);
    float frame = max(Border(edge, frameWidth), brace);
    vec3 f = uPatternColor.rgb * grain;
    f *= 1.0 - 0.5 * Border(edge, 0.025);
    return mix(c, f, frame);
}

vec3 Stripes(vec3 base) {
    float s = (vWorld.x + vWorld.z) / uPatternScale;
    float d = abs(fract(s) - 0.5) - 0.25;
    float w = fwidth(s);
    return mix(base, uPatternColor.rgb, Above(-w, d, 2.0 * w));
}

vec3 Panels(vec3 base) {
    vec2 uv;
    vec2 size;
    bool top = FaceOf(uv, size);
    vec3 c = base * (0.88 + 0.2 * Noise(uv * vec2(1.3, 2.2) + vWorld.xz * 0.05));
    if (top) return c * 1.06;
    vec2 edge = size * 0.5 - abs(uv);
    c = mix(c, uPatternColor.rgb, Lines(uv.x + size.x * 0.5, uPatternScale, 0.07));
    float cap = 1.0 - Above(0.22, edge.y, fwidth(edge.y));
    c *= 1.0 + 0.1 * cap * step(0.0, uv.y);
    c *= 1.0 - 0.35 * Line(edge.y - 0.25, 0.05) * step(0.0, uv.y);
    // rain streaks from the cap down
    c *= 1.0 - 0.12 * smoothstep(0.55, 0.9, Noise(vec2(uv.x * 2.5, 0.5))) * smoothstep(0.0, size.y, uv.y + size.y * 0.5);
    return c;
}

vec3 Ribs(vec3 base) {
    vec2 uv;
    vec2 size;
    bool top = FaceOf(uv, size);
    vec2 edge = size * 0.5 - abs(uv);
    float across = top ? (size.x > size.y ? uv.x : uv.y) : uv.x;
    float wave = 0.5 + 0.5 * cos(6.2832 * across / uPatternScale);
    vec3 c = base * (0.8 + 0.28 * wave);
    c *= 0.9 + 0.14 * Noise(uv * 1.4);
    vec3 f = uPatternColor.rgb * (1.0 - 0.4 * Border(edge, 0.03));
    return mix(c, f, Border(edge, 0.13));
}

vec3 Barrel(vec3 base) {
    if (abs(vLocalNormal.y) > 0.5) {
        float r = length(vLocal.xz) * 2.0;
        float rim = 1.0 - Above(0.08, abs(r - 0.88), fwidth(r));
        float bung = 1.0 - Above(0.13, length(vLocal.xz - vec2(0.2, 0.05)) * 2.0, fwidth(r));
        return mix(base * 0.85, uPatternColor.rgb, max(rim, bung));
    }
    float y = vLocal.y * uScale.y;
    float h = uScale.y;
    float hoops = max(Line(y - h * 0.36, 0.07), Line(y + h * 0.36, 0.07));
    float ends = 1.0 - Above(0.07, h - abs(y), fwidth(y));
    vec3 c = base * (0.88 + 0.16 * Noise(vec2(vLocal.x * 5.0 + vLocal.z * 3.0, y * 1.5)));
    return mix(c, uPatternColor.rgb, max(hoops, ends));
}

vec3 Markings(vec3 base) {
    vec2 uv;
    vec2 size;
    FaceOf(uv, size);
    vec2 edge = size * 0.5 - abs(uv);
    vec3 c = base * (0.9 + 0.16 * Noise(vWorld.xz * 1.1));
    return mix(c, uPatternColor.rgb, Border(edge, uPatternScale));
}

vec3 Albedo() {
    vec3 c = uColor.rgb;
    if (uPattern == 1) return Tiles(c);
    if (uPattern == 2) return Crate(c);
    if (uPattern == 3) return Stripes(c);
    if (uPattern == 4) return Panels(c);
    if (uPattern == 5) return Ribs(c);
    if (uPattern == 6) return Barrel(c);
    if (uPattern == 7) return Markings(c);
    return c;
}

// 1 in sunlight, 0 in shadow; fades to sunlight at the edge of the shadowed square
float Sunlit() {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    vec2 fromCentre = abs(p.xy - 0.5) * 2.0;
    float outside = max(fromCentre.x, fromCentre.y);
    if (outside >= 1.0 || p.z >= 1.0) return 1.0;
    float s = texture(uShadowMap, p);
    return mix(s, 1.0, smoothstep(0.8, 1.0, outside));
}

// bright light rolls off towards white instead of clipping, so sunlit pale floors keep detail
vec3 Shoulder(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + 0.2 * (1.0 - exp(-over * 5.0));
}

void main() {
    if (uUnlit != 0) {
        fragColor = uColor;
        return;
    }
    vec3 albedo = Albedo();
    vec3 n = normalize(vNormal);
    float sunlit = Sunlit();
    float direct = max(dot(n, -uLightDirection), 0.0) * sunlit;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float low = 1.0 - smoothstep(0.0, max(uOcclusion.x, 0.001), vWorld.y);
    float occlusion = 1.0 - uOcclusion.y * low * (1.0 - abs(n.y));
    vec3 color = Shoulder(albedo * (ambient * occlusion + uLightColor * direct));
    float haze = uFog.z * smoothstep(uFog.x, uFog.y, distance(vWorld, uCameraPosition));
    fragColor = vec4(mix(color, uFogColor, haze), uColor.a);
})";

}  // namespace Engine::GlShaders
