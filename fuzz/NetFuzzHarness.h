#pragma once
// One device whose session runs on a transport that delivers the fuzzer's packets as if a peer
// had sent them: a hostile client to a host, or a hostile host to a client. The device holds a
// scene-placed soldier and can instantiate soldiers (every replicated field kind and the call
// payload forms the game uses), so spawns, values and calls reach real components.
#include <deque>
#include <memory>

#include "FuzzPackets.h"
#include "engine/core/Device.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/Transport.h"
#include "tests/engine/net/TestSoldier.h"

namespace Fuzz {

class ScriptedTransport : public Engine::Transport {
public:
    std::deque<Engine::TransportEvent> pending;
    bool record = false;  ///< keep what the session sends (the seed writer's source)
    std::vector<std::pair<Engine::Channel, Engine::Bytes>> sent;

    bool StartServer() override { return running_ = true; }
    bool StartClient() override { return running_ = true; }
    void Poll(double, std::vector<Engine::TransportEvent>& out) override {
        while (!pending.empty()) {
            out.push_back(std::move(pending.front()));
            pending.pop_front();
        }
    }
    void Send(Engine::PeerId, Engine::Channel channel, std::span<const uint8_t> data) override {
        if (record) sent.emplace_back(channel, Engine::Bytes(data.begin(), data.end()));
    }
    void Flush() override {}
    void DisconnectPeer(Engine::PeerId, Engine::DisconnectReason) override {}
    void Shutdown(bool) override { running_ = false; }
    bool running() const override { return running_; }
    bool closing() const override { return false; }
    uint16_t boundPort() const override { return 7777; }
    Engine::TransportStats stats() const override { return {}; }
    size_t unreliablePayloadLimit() const override { return 1168; }

private:
    bool running_ = false;
};

inline void BuildArena(Engine::Device& d) {
    auto& flag = d.CreateObject("Flag");
    flag.SetSceneId(Engine::Fnv1a64("Arena/Flag"));
    flag.AddComponent<Engine::NetworkObject>();
    flag.AddComponent<Engine::Testing::TestSoldier>();
}

enum class Side { HostileClient, HostileHost };

/// Feeds `data` (FuzzPackets form) to a fresh device of the given side, one packet a frame.
inline void RunSession(Side side, const uint8_t* data, size_t size) {
    Engine::Testing::SoldierTemplate();
    Engine::Device device(Engine::DeviceConfig{.name = "fuzz", .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    device.scenes.AddCodeScene("Menu", [](Engine::Device& d) { d.CreateObject("Camera"); });
    device.scenes.AddCodeScene("Arena", BuildArena);
    auto& net = device.AddService<Engine::NetworkManager>(device);
    auto owned = std::make_unique<ScriptedTransport>();
    ScriptedTransport& transport = *owned;
    net.SetTransport(std::move(owned));
    const Engine::PeerId peer = side == Side::HostileClient ? 1 : 0;
    if (side == Side::HostileClient) {
        net.StartHost();
        net.LoadScene("Arena");
        device.RunFrame(1.0f / 60);
        // an object the joining client owns, so owner-only calls get past the ownership check
        device.Instantiate(Engine::Testing::SoldierTemplate(), Engine::Vec3(), Engine::QuatIdentity())
            .GetComponent<Engine::NetworkObject>()
            ->SpawnWithOwnership(1, true);
    } else {
        net.StartClient();
    }
    transport.pending.push_back({.kind = Engine::TransportEvent::Kind::Connected, .peer = peer});
    device.RunFrame(1.0f / 60);
    for (const Packet& p : SplitPackets(data, size)) {
        Engine::TransportEvent e{.kind = Engine::TransportEvent::Kind::Data,
                                 .peer = peer,
                                 .channel = (p.channel & 1) ? Engine::Channel::Unreliable : Engine::Channel::Reliable};
        e.data.assign(p.bytes.begin(), p.bytes.end());
        transport.pending.push_back(std::move(e));
        device.RunFrame(1.0f / 60);
    }
    net.Shutdown(true);
    device.RunFrame(1.0f / 60);
}

}  // namespace Fuzz
