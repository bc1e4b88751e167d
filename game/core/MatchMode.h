#pragma once
// A game mode and the few rules it changes, answered in one place: what scores how much, whether
// the team flags can be captured, and whether bots take turns going for a flag. Every rule that
// differs between the modes asks this, never the mode's name or number.
#include <cstdint>
#include <string_view>

#include "game/core/Enums.h"

namespace Ruckmoor {

class MatchMode {
public:
    /// The mode of that value; an unknown value gets team deathmatch's rules.
    static const MatchMode& Of(GameMode mode);
    /// The mode named exactly `name` ("TDM", "CTF"), or null.
    static const MatchMode* Named(std::string_view name);
    /// A stored or received number names a mode this build plays.
    static bool Known(int32_t mode);

    GameMode id;
    std::string_view name;  ///< also the scene-name prefix and the LAN reply's text

    /// Points a team gains for one score of that kind.
    int PointsFor(ScoreType type) const { return type == ScoreType::Kill ? killPoints_ : capturePoints_; }
    /// The team flags are placed, taken and carried home to score.
    bool HasFlags() const { return hasFlags_; }
    /// Every other roam of a bot heads for the enemy flag (or home with it).
    bool BotsSeekFlags() const { return botsSeekFlags_; }

    constexpr MatchMode(GameMode id, std::string_view name, int killPoints, int capturePoints, bool hasFlags,
                        bool botsSeekFlags)
        : id(id), name(name), killPoints_(killPoints), capturePoints_(capturePoints), hasFlags_(hasFlags),
          botsSeekFlags_(botsSeekFlags) {}

private:
    int killPoints_;
    int capturePoints_;
    bool hasFlags_;
    bool botsSeekFlags_;
};

}  // namespace Ruckmoor
