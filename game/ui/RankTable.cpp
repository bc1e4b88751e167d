#include "game/ui/RankTable.h"

#include <array>

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

namespace Ruckmoor {

namespace {
// Highest career score of each badge, lowest badge first.
constexpr std::array<int, 8> kBadgeCeilings = {5, 10, 15, 25, 35, 50, 70, 100};
}  // namespace

std::optional<int> RankBadgeFor(int careerScore) {
    if (careerScore <= 0) return std::nullopt;
    for (size_t i = 0; i < kBadgeCeilings.size(); ++i)
        if (careerScore <= kBadgeCeilings[i]) return static_cast<int>(i);
    return std::nullopt;
}

bool ShowRankBadge(int careerScore, const std::vector<Engine::SpritePtr>& rankImages, Engine::Image* image,
                   Engine::SceneObject* panel) {
    const auto badge = RankBadgeFor(careerScore);
    if (!badge || static_cast<size_t>(*badge) >= rankImages.size() || !rankImages[static_cast<size_t>(*badge)]) return false;
    const Engine::SpritePtr& sprite = rankImages[static_cast<size_t>(*badge)];
    if (!image || image->spriteName() == sprite->name) return false;
    if (panel) panel->SetActive(true);
    image->sprite = sprite;
    return true;
}

std::optional<int> ShownRankBadge(const std::vector<Engine::SpritePtr>& rankImages, const Engine::Image* image) {
    if (!image || !image->sprite) return std::nullopt;
    for (size_t i = 0; i < rankImages.size(); ++i)
        if (rankImages[i] && rankImages[i]->name == image->spriteName()) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace Ruckmoor
