#pragma once
// Game test worlds for LAN play: every device searches and answers on one free loopback port and
// broadcasts to 127.0.0.1, so nothing leaves the machine.
#include <string>
#include <vector>

#include "net/lan/NetworkDiscovery.h"
#include "tests/FreeLoopbackPort.h"
#include "tests/game/GameTestWorld.h"

namespace Ruckmoor::Testing {

/// `listen[i]` is where device i binds (default 127.0.0.1).
struct LanWorld {
    explicit LanWorld(int clients, std::vector<std::string> listen = {})
        : port(FreeLoopbackUdpPort()), world(clients, 7, [&](Engine::Device& d, int i) {
              d.settings.Set("lan.port", port);
              d.settings.Set("lan.broadcastAddress", "127.0.0.1");
              d.settings.Set("lan.listenAddress", static_cast<size_t>(i) < listen.size() ? listen[static_cast<size_t>(i)] : "127.0.0.1");
          }) {}

    static NetworkDiscovery& Discovery(Engine::Device& d) {
        return *GameTestWorld::On(d, [] { return NetworkManagerCustom::GetInstance()->gameObject().GetComponent<NetworkDiscovery>(); });
    }
    static void SetMode(Engine::Device& d, GameMode mode) { d.prefs.SetInt(PrefsKeys::gameMode, static_cast<int>(mode)); }
    static void PlayLan(Engine::Device& d) {
        // as the menu does: the stored mode decides about bots (none on a LAN)
        d.prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::LAN));
        GameTestWorld::On(d, [] { NetworkManagerCustom::StartMatch(NetworkMode::LAN); });
    }
    static bool Hosting(Engine::Device& d) {
        return GameTestWorld::On(d, [] { return NetworkManagerCustom::GetInstance()->HostingPort().has_value(); });
    }
    static float Now(Engine::Device& d) { return d.time.realtimeSinceStartup; }
    /// `d` searches alone, times out and hosts; true once its own player is in the match.
    bool HostAfterSearch(Engine::Device& d) {
        PlayLan(d);
        return world.StepUntil([&] { return GameTestWorld::Admitted(d); }, 400);
    }

    uint16_t port;
    GameTestWorld world;
};

}  // namespace Ruckmoor::Testing
