#include "engine/ui/ProceduralSprites.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine::ProceduralSprites {

namespace {

constexpr int kSize = 64;

SpritePtr Make(std::string name, int size, glm::vec4 (*shade)(float x, float y, int arg), int arg) {
    auto tex = std::make_shared<Texture>(name, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // centre-relative coordinates in -1..1, y up
            const float u = (x + 0.5f) / size * 2 - 1, v = 1 - (y + 0.5f) / size * 2;
            tex->SetPixel(x, y, shade(u, v, arg));
        }
    return std::make_shared<Sprite>(Sprite{std::move(name), std::move(tex)});
}

float Smooth(float edge, float d) { return std::clamp((edge - d) * 32.0f, 0.0f, 1.0f); }

glm::vec4 Badge(float u, float v, int rank) {
    // a shield: round at the top, pointed at the bottom
    const float width = v > 0 ? 0.8f : 0.8f * (1 + v * 0.95f);
    const float inside = Smooth(width, std::abs(u)) * Smooth(0.85f, v) * Smooth(0.95f, -v);
    if (inside <= 0) return glm::vec4(0);
    static const glm::vec4 metals[4] = {{0.72f, 0.45f, 0.2f, 1}, {0.75f, 0.75f, 0.8f, 1}, {0.95f, 0.78f, 0.2f, 1}, {0.6f, 0.85f, 0.95f, 1}};
    glm::vec4 c = metals[rank / 2];
    // 1 or 2 chevrons per metal: lower ranks are bronze, higher silver, gold and platinum
    const int chevrons = rank % 2 + 1;
    for (int i = 0; i < chevrons; ++i) {
        const float centre = 0.25f - i * 0.35f;
        const float d = std::abs((v - centre) + std::abs(u) * 0.6f);
        if (d < 0.09f && std::abs(u) < 0.55f) c = glm::vec4(0.15f, 0.12f, 0.1f, 1);
    }
    c.w = inside;
    return c;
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

glm::vec4 Shade(float, float, int) { return glm::vec4(0.05f, 0.07f, 0.1f, 0.75f); }

}  // namespace

SpritePtr RankBadge(int rank) {
    rank = std::clamp(rank, 0, kRankBadgeCount - 1);
    return Make("RankBadge" + std::to_string(rank), kSize, Badge, rank);
}
SpritePtr JoystickBase() { return Make("JoystickBase", 128, Ring, 0); }
SpritePtr JoystickThumb() { return Make("JoystickThumb", kSize, Knob, 0); }
SpritePtr White() { return Make("White", 4, Plain, 0); }
SpritePtr Panel() { return Make("Panel", 4, Shade, 0); }

std::vector<SpritePtr> All() {
    std::vector<SpritePtr> out;
    for (int i = 0; i < kRankBadgeCount; ++i) out.push_back(RankBadge(i));
    out.push_back(JoystickBase());
    out.push_back(JoystickThumb());
    out.push_back(White());
    out.push_back(Panel());
    return out;
}

}  // namespace Engine::ProceduralSprites
