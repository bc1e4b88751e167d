#pragma once
// The settings of one match that every device must agree on. The scene sets them; a host may
// override them for a run (settings "match.maxScore", "match.respawnTime", "match.friendlyFire",
// from config.json or the command line). The server passes its rules to the clients in the
// match manager's spawn, so a client that joins a host with other rules counts, waits and ends
// the match as the host does.
//
// The rule set (a GameMode) is the one the host drew the arena for, among those the arena is made
// for; clients play by the host's.
//
// Wire form, 13 bytes, little-endian: int32 maxScore, int32 respawnTime, bool friendlyFire,
// int32 gameMode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {
class Settings;
}

namespace Ruckmoor {

struct MatchRules {
    using WireRecord = void;
    static constexpr std::string_view kMaxScoreSetting = "match.maxScore";
    static constexpr std::string_view kRespawnTimeSetting = "match.respawnTime";
    static constexpr std::string_view kFriendlyFireSetting = "match.friendlyFire";
    static constexpr int32_t kLowestMaxScore = 1;
    static constexpr int32_t kHighestRespawnTime = 3600;  ///< [Units: s]

    int32_t maxScore = 50;
    int32_t respawnTime = 5;  ///< [Units: s]
    bool friendlyFire = false;
    int32_t gameMode = 0;  ///< a GameMode

    template <class Io>
    void Visit(Io& io) {
        io(maxScore, respawnTime, friendlyFire, gameMode);
    }
    bool operator==(const MatchRules&) const = default;

    /// Why these rules cannot be played (a score limit below 1, a negative or huge wait, a rule
    /// set this build does not know), or none.
    std::optional<std::string> Problem() const;
    /// These rules with the settings' overrides; an override that cannot be played is logged
    /// and left out.
    MatchRules WithOverrides(const Engine::Settings& settings) const;
};

}  // namespace Ruckmoor
