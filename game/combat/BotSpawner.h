#pragma once
// Creates the bots of a match on the host: none in LAN games, one or two in an online game, the
// scene's `maxBots` offline (or the host's own choice of number). The first bot comes one second
// after the match scene loads, each further one a quarter of a second later, each into the
// least-filled team. Team sizes that bots add are never taken back, not even when they hide.
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/net/NetComponent.h"

namespace Ruckmoor {

class BotSpawner : public Engine::NetComponent {
public:
    /// Settings key of the number of bots an offline host creates instead of `maxBots` (0 allowed;
    /// a negative number leaves the arena's).
    static constexpr const char* kCountSetting = "match.bots";

    int32_t maxBots = 0;  ///< bots to create; replaced by 1 or 2 in online games
    std::vector<const Engine::Template*> templates;  ///< each bot is one of these, drawn at random

    /// Creation step: decides by the stored network mode whether, and how many, bots to create.
    void Awake() override;
    void Start() override;
    /// The host's routine: waits a second, then creates one bot every quarter of a second.
    Engine::Routine SpawnBots();
    /// Bots this spawner has created.
    int spawned() const { return spawned_; }

    static void RegisterComponent();

private:
    void SpawnOne();

    int spawned_ = 0;
};

}  // namespace Ruckmoor
