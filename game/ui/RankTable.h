#pragma once
// The rank badges earned by the career score, shared by the HUD and the main menu.
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Sprite.h"

namespace Engine {
class Image;
class SceneObject;
}  // namespace Engine

namespace Ruckmoor {

/// The badge (0 lowest .. 7) of a career score; none at 0 or below and above 100.
std::optional<int> RankBadgeFor(int careerScore);

/// Shows the badge of `careerScore` in `image` and activates `panel`, unless the image already
/// shows a sprite of that name. True when the badge changed.
bool ShowRankBadge(int careerScore, const std::vector<Engine::SpritePtr>& rankImages, Engine::Image* image,
                   Engine::SceneObject* panel);

/// The index of the badge `image` shows among `rankImages`, compared by name; none when it shows none.
std::optional<int> ShownRankBadge(const std::vector<Engine::SpritePtr>& rankImages, const Engine::Image* image);

}  // namespace Ruckmoor
