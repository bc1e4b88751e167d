#pragma once
// The numbers of the bots' decision loop, in one table. What differs between bot templates
// (detection range, speed, stopping distance) is in the templates' own table.
namespace Ruckmoor {

struct BotRules {
    static constexpr float firstSpawnDelay = 1.0f;   ///< [Units: s] from the match scene to the first bot
    static constexpr float spawnInterval = 0.25f;    ///< [Units: s] between two bots
    static constexpr int fewestOnlineBots = 1;       ///< an online host adds this many ...
    static constexpr int mostOnlineBots = 2;         ///< ... up to this many, drawn uniformly
    static constexpr float detectInterval = 1.0f;    ///< [Units: s] between two enemy searches
    static constexpr float chaseSpread = 2.0f;       ///< destinations near an enemy: within range × this
    static constexpr float roamSpread = 3.0f;        ///< destinations near the bot: within range × this
    static constexpr int randomPointAttempts = 30;
    static constexpr float meshSearchDistance = 1.0f;  ///< [Units: world units] candidate to mesh point
    /// [Units: world units] the agent halts at its stopping distance, give or take rounding and the
    /// mesh's height above the floor: a bot that close has arrived
    static constexpr float arrivalSlack = 0.15f;
    /// A bot that has not come this much closer to its destination ...
    static constexpr float progressStep = 0.5f;      ///< [Units: world units]
    /// ... for this long is blocked or walks to an unreachable point, and picks another.
    static constexpr float stuckTime = 2.5f;         ///< [Units: s]
    /// [Units: s] the same, when the agent has no path left to walk
    static constexpr float givenUpTime = 0.5f;
    static constexpr float eyeHeight = 1.3f;         ///< [Units: world units] line tests without a muzzle
    /// [Units: world units] destinations near a flag or a base lie within this of it
    static constexpr float objectiveSpread = 0.5f;

    static constexpr float autopilotRange = 9;               ///< [Units: world units] as a bot's
    static constexpr float autopilotStoppingDistance = 0.75f;  ///< [Units: world units]
    static constexpr float autopilotAngularSpeed = 540;      ///< [Units: degrees/s]
};

}  // namespace Ruckmoor
