#include "engine/ui/ProceduralSprites.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace Engine::ProceduralSprites {

namespace {

constexpr int kSize = 64;

SpritePtr Make(std::string name, int size, glm::vec4 (*shade)(float x, float y, int arg), int arg) {
    return Paint(std::move(name), size, [shade, arg](float u, float v) { return shade(u, v, arg); });
}

glm::vec4 Ring(float u, float v, int) {
    const float r = std::sqrt(u * u + v * v);
    const float ring = Smooth(0.97f, r) * (1 - Smooth(0.85f, r));
    const float fill = Smooth(0.85f, r) * 0.25f;
    return glm::vec4(1, 1, 1, std::max(ring * 0.9f, fill));
}

glm::vec4 Knob(float u, float v, int) {
    const float r = std::sqrt(u * u + v * v);
    const float shade = 0.75f + 0.25f * std::clamp(v - u, -1.0f, 1.0f);
    return glm::vec4(shade, shade, shade, Smooth(0.95f, r) * 0.9f);
}

glm::vec4 Plain(float, float, int) { return glm::vec4(1); }

// ---- the HUD sticks: drawn at about 240 px, so edges are soft over about two texels ----

constexpr int kStickSize = 256;
constexpr float kPi = 3.14159265f;

/// 1 inside `edge`, 0 outside, over a soft band of about two texels.
float Inside(float edge, float d) { return std::clamp((edge - d) * kStickSize * 0.25f + 0.5f, 0.0f, 1.0f); }
/// A band of `width` centred on radius `at`.
float Band(float at, float width, float r) { return Inside(width * 0.5f, std::abs(r - at)); }

/// Paints `top` over `under` (straight alpha).
glm::vec4 Over(glm::vec4 under, glm::vec4 top) {
    const float a = top.w + under.w * (1 - top.w);
    if (a <= 0) return glm::vec4(0);
    const glm::vec3 c = (glm::vec3(top) * top.w + glm::vec3(under) * under.w * (1 - top.w)) / a;
    return glm::vec4(c, a);
}

/// The pad both sticks share: a dark glassy disc with a bright rim and a faint inner ring.
glm::vec4 Pad(float u, float v, glm::vec3 rim) {
    const float r = std::sqrt(u * u + v * v);
    const float shade = 0.10f + 0.06f * std::clamp(v, -1.0f, 1.0f);  // lighter towards the top
    glm::vec4 c(shade, shade + 0.01f, shade + 0.03f, 0.55f * Inside(0.94f, r));
    c = Over(c, glm::vec4(rim, 0.9f * Band(0.91f, 0.05f, r)));
    c = Over(c, glm::vec4(1, 1, 1, 0.18f * Band(0.55f, 0.015f, r)));
    return c;
}

/// A filled triangle pointing outwards along `angle` near the rim (the move pad's arrows).
float Arrow(float u, float v, float angle) {
    const float along = u * std::cos(angle) + v * std::sin(angle);    // towards the rim
    const float across = -u * std::sin(angle) + v * std::cos(angle);  // sideways
    const float tip = 0.82f, base = 0.68f;
    const float halfWidth = std::max(0.0f, (tip - along) / (tip - base) * 0.11f);
    return Inside(halfWidth, std::abs(across)) * Inside(tip, along) * Inside(-base, -along);
}

glm::vec4 MovePad(float u, float v, int) {
    glm::vec4 c = Pad(u, v, glm::vec3(0.92f, 0.95f, 1.0f));
    float arrows = 0;
    for (int i = 0; i < 4; ++i) arrows = std::max(arrows, Arrow(u, v, i * kPi / 2));
    return Over(c, glm::vec4(1, 1, 1, 0.75f * arrows));
}

glm::vec4 AimPad(float u, float v, int) {
    const glm::vec3 red(1.0f, 0.42f, 0.32f);
    glm::vec4 c = Pad(u, v, red);
    // four sight marks across the rim and a small centre ring
    const float au = std::abs(u), av = std::abs(v);
    const float tick = std::max(Inside(0.018f, au) * Inside(0.86f, av) * Inside(-0.66f, -av),
                                Inside(0.018f, av) * Inside(0.86f, au) * Inside(-0.66f, -au));
    c = Over(c, glm::vec4(red, 0.85f * tick));
    return Over(c, glm::vec4(red, 0.5f * Band(0.2f, 0.02f, std::sqrt(u * u + v * v))));
}

/// A glossy knob of `body` colour, lit from the top left, with a darker rim.
glm::vec4 GlossyKnob(float u, float v, glm::vec3 body) {
    const float r = std::sqrt(u * u + v * v);
    const float light = std::clamp(0.5f + 0.5f * (v - u) * 0.7071f, 0.0f, 1.0f);
    glm::vec3 c = body * (0.7f + 0.45f * light);
    c = glm::mix(c, body * 0.45f, std::clamp((r - 0.78f) * 6, 0.0f, 1.0f));  // the rim
    const float du = u + 0.3f, dv = v - 0.35f;  // a soft highlight
    c = glm::mix(c, glm::vec3(1), 0.45f * std::clamp(1 - std::sqrt(du * du + dv * dv) / 0.35f, 0.0f, 1.0f));
    return glm::vec4(glm::min(c, glm::vec3(1)), 0.96f * Inside(0.95f, r));
}

glm::vec4 MoveKnob(float u, float v, int) { return GlossyKnob(u, v, glm::vec3(0.78f, 0.8f, 0.84f)); }

glm::vec4 AimKnob(float u, float v, int) {
    glm::vec4 c = GlossyKnob(u, v, glm::vec3(0.86f, 0.26f, 0.2f));
    const float cross = std::max(Inside(0.03f, std::abs(u)), Inside(0.03f, std::abs(v))) * Inside(0.5f, std::sqrt(u * u + v * v));
    const float ring = Band(0.32f, 0.05f, std::sqrt(u * u + v * v));
    return Over(c, glm::vec4(1, 0.95f, 0.9f, 0.85f * std::max(cross, ring) * c.w));
}

glm::vec4 PanelShade(float, float, int) { return glm::vec4(0.05f, 0.07f, 0.1f, 0.75f); }

}  // namespace

SpritePtr Paint(std::string name, int size, const Shade& shade) {
    auto tex = std::make_shared<Texture>(name, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // centre-relative coordinates in -1..1, y up
            const float u = (x + 0.5f) / size * 2 - 1, v = 1 - (y + 0.5f) / size * 2;
            tex->SetPixel(x, y, shade(u, v));
        }
    return std::make_shared<Sprite>(Sprite{std::move(name), std::move(tex)});
}

float Smooth(float edge, float d) { return std::clamp((edge - d) * 32.0f, 0.0f, 1.0f); }

SpritePtr JoystickBase() { return Make("JoystickBase", 128, Ring, 0); }
SpritePtr JoystickThumb() { return Make("JoystickThumb", kSize, Knob, 0); }
SpritePtr JoystickMoveBase() { return Make("JoystickMoveBase", kStickSize, MovePad, 0); }
SpritePtr JoystickMoveThumb() { return Make("JoystickMoveThumb", kStickSize / 2, MoveKnob, 0); }
SpritePtr JoystickAimBase() { return Make("JoystickAimBase", kStickSize, AimPad, 0); }
SpritePtr JoystickAimThumb() { return Make("JoystickAimThumb", kStickSize / 2, AimKnob, 0); }
SpritePtr White() { return Make("White", 4, Plain, 0); }
SpritePtr Panel() { return Make("Panel", 4, PanelShade, 0); }

std::vector<SpritePtr> All() {
    std::vector<SpritePtr> out;
    out.push_back(JoystickBase());
    out.push_back(JoystickThumb());
    out.push_back(JoystickMoveBase());
    out.push_back(JoystickMoveThumb());
    out.push_back(JoystickAimBase());
    out.push_back(JoystickAimThumb());
    out.push_back(White());
    out.push_back(Panel());
    return out;
}

}  // namespace Engine::ProceduralSprites
