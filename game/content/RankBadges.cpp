#include "game/content/RankBadges.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include <glm/vec4.hpp>

#include "engine/ui/ProceduralSprites.h"

namespace Ruckmoor {

namespace {
constexpr int kBadgeSize = 64;  ///< [Units: px]

glm::vec4 Badge(float u, float v, int rank) {
    // a shield: round at the top, pointed at the bottom
    const float width = v > 0 ? 0.8f : 0.8f * (1 + v * 0.95f);
    const float inside = Engine::ProceduralSprites::Smooth(width, std::abs(u)) * Engine::ProceduralSprites::Smooth(0.85f, v) * Engine::ProceduralSprites::Smooth(0.95f, -v);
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

}  // namespace

Engine::SpritePtr RankBadge(int rank) {
    rank = std::clamp(rank, 0, kRankBadgeCount - 1);
    return Engine::ProceduralSprites::Paint("RankBadge" + std::to_string(rank), kBadgeSize,
                                            [rank](float u, float v) { return Badge(u, v, rank); });
}

void RegisterRankBadges() {
    static std::once_flag once;
    std::call_once(once, [] {
        Engine::SpriteLibrary::AddToEveryLibrary([] {
            std::vector<Engine::SpritePtr> badges;
            for (int i = 0; i < kRankBadgeCount; ++i) badges.push_back(RankBadge(i));
            return badges;
        });
    });
}

}  // namespace Ruckmoor
