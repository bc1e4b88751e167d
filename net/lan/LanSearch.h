#pragma once
// The LAN search a session manager runs as its timed routine: broadcast, join the first host of
// this device's game mode that answers, or host after about eight seconds and answer the others
// from then on.
//   0, 2, 4, 6 s   a broadcast, while this device is not a connected client
//   8 s            still not connected: stop searching, answer broadcasts from now on
//   9 s            host a match of its own
// The pace is real time: the answers come from other machines, and a headless run may step game
// time faster or slower than the clock on the wall.
#include "engine/core/Routine.h"

namespace Engine {
class SceneObject;
}

namespace Ruckmoor {

class MatchSession;

/// Told to the player when the search found nobody and this device hosts.
inline constexpr const char* kNoLanMatchNotice = "No match was found on the local network. You are hosting one.";

struct LanSearchTiming {
    int broadcasts = 4;
    float broadcastInterval = 2.0f;  ///< [Units: s of real time]
    float hostDelay = 1.0f;          ///< [Units: s of real time] from the decision to the own host
};

/// Runs the search with the NetworkDiscovery on `sessionObject`, whose component `session` is;
/// ends at once when the object has no NetworkDiscovery. Start it as a routine of `session`.
Engine::Routine LanSearch(Engine::SceneObject& sessionObject, MatchSession& session, LanSearchTiming timing = {});

}  // namespace Ruckmoor
