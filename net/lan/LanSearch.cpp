#include "net/lan/LanSearch.h"

#include <stdexcept>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/io/IoOperation.h"
#include "engine/net/NetworkManager.h"
#include "net/MatchSession.h"
#include "net/lan/NetworkDiscovery.h"

namespace Ruckmoor {

Engine::Routine LanSearch(Engine::SceneObject& sessionObject, MatchSession& session, LanSearchTiming timing) {
    Engine::Handle<NetworkDiscovery> discovery = sessionObject.GetComponent<NetworkDiscovery>();
    if (!discovery) {
        Engine::LogWarning("LAN discovery: the session manager has no NetworkDiscovery; no search");
        co_return;
    }
    const Engine::NetworkManager* net = sessionObject.device().FindService<Engine::NetworkManager>();
    if (!net) throw std::runtime_error("LAN discovery: this device has no network session");

    bool searching = true;
    try {
        discovery->StartAsClient();
    } catch (const Engine::SocketError& e) {
        // without a socket nobody can answer: host at once rather than wait for nothing
        Engine::LogError(std::string("LAN discovery: cannot search: ") + e.what());
        searching = false;
    }
    for (int i = 0; searching && i < timing.broadcasts && !net->IsConnectedClient(); ++i) {
        discovery->ClientBroadcast(DiscoveryBroadcastData{});
        co_await Engine::WaitForRealSeconds{timing.broadcastInterval};
        if (!discovery) co_return;
    }
    if (net->IsConnectedClient()) co_return;

    discovery->StopDiscovery();
    Engine::LogInfo("Timeout: did not find any matches on the local network. Creating our own room...");
    try {
        discovery->StartAsServer();
    } catch (const Engine::SocketError& e) {
        Engine::LogError(std::string("LAN discovery: this match cannot be found by others: ") + e.what());
    }
    co_await Engine::WaitForRealSeconds{timing.hostDelay};
    session.TellPlayer(kNoLanMatchNotice);
    session.CreateMatch();
}

}  // namespace Ruckmoor
