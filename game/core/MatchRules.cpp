#include "game/core/MatchRules.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/core/Enums.h"
#include "game/core/MatchMode.h"

namespace Ruckmoor {

std::optional<std::string> MatchRules::Problem() const {
    if (maxScore < kLowestMaxScore) return "a score limit of " + std::to_string(maxScore) + " ends no match";
    if (respawnTime < 0 || respawnTime > kHighestRespawnTime)
        return "a respawn time of " + std::to_string(respawnTime) + " s is outside 0 to " +
               std::to_string(kHighestRespawnTime);
    if (!MatchMode::Known(gameMode))
        return "game mode " + std::to_string(gameMode) + " is none this build plays";
    return std::nullopt;
}

MatchRules MatchRules::WithOverrides(const Engine::Settings& settings) const {
    MatchRules rules = *this;
    const auto take = [&](std::string_view key, auto apply) {
        if (!settings.Has(key)) return;
        MatchRules candidate = rules;
        apply(candidate);
        if (const auto problem = candidate.Problem()) {
            Engine::LogError("Setting " + std::string(key) + " ignored: " + *problem);
            return;
        }
        rules = candidate;
    };
    take(kMaxScoreSetting, [&](MatchRules& r) { r.maxScore = settings.GetInt(kMaxScoreSetting, r.maxScore); });
    take(kRespawnTimeSetting, [&](MatchRules& r) { r.respawnTime = settings.GetInt(kRespawnTimeSetting, r.respawnTime); });
    take(kFriendlyFireSetting, [&](MatchRules& r) { r.friendlyFire = settings.GetBool(kFriendlyFireSetting, r.friendlyFire); });
    return rules;
}

}  // namespace Ruckmoor
