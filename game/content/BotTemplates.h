#pragma once
// The bot templates: soldiers whose character component is a PlayerBot, with a navigation agent
// that walks them. One table holds what differs between them.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Template.h"

namespace Ruckmoor {

struct BotTuning {
    std::string_view name;   ///< the template's name, as the scenes' bot spawners list it
    float range;             ///< [Units: world units] enemies nearer than this are seen
    float moveSpeed;         ///< [Units: world units/s] the agent's walking speed
    float stoppingDistance;  ///< [Units: world units] the agent halts this short of a destination
    float angularSpeed;      ///< [Units: degrees/s] how fast the walk turns the bot
};

inline constexpr std::array<BotTuning, 2> kBotTuning = {{
    {"BotRifleman", 9, 6.5f, 0.75f, 540},
    {"BotScout", 8, 7.5f, 0.6f, 720},
}};

/// The bot templates in table order (registered by RegisterGameTypes).
const std::vector<const Engine::Template*>& BotTemplates();

}  // namespace Ruckmoor
