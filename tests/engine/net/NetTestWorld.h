#pragma once
// A host and N clients in one process, talking over real loopback UDP sockets, stepped frame by
// frame with a fixed frame time. Real time advances with the frames, so time-outs are
// deterministic and nothing sleeps.
//
//   NetTestWorld world(2, [](Device& d) { d.scenes.AddCodeScene("Arena", BuildArena); });
//   world.StartAll();                       // host started, both clients welcomed and synced
//   world.Step(10);
//   EXPECT_TRUE(world.StepUntil([&] { return world.clientNet(0).FindSpawned(id); }));
#include <functional>
#include <memory>
#include <string>

#include "SteppedWorld.h"
#include "engine/net/EnetTransport.h"

namespace Engine::Testing {

class NetTestWorld : public SteppedWorld {
public:
    using Setup = std::function<void(Device&)>;
    using TransportFactory = std::function<std::unique_ptr<Transport>(EnetTransportConfig)>;

    /// `setup` runs on every device before any start (build lists, code scenes).
    explicit NetTestWorld(int clients, Setup setup = {}, TransportFactory factory = {})
        : SteppedWorld(1.0f / 60.0f, 300), factory_(std::move(factory)) {
        if (!factory_) factory_ = [](EnetTransportConfig c) { return std::make_unique<EnetTransport>(std::move(c)); };
        for (int i = 0; i <= clients; ++i) {
            auto& d = AddDevice(DeviceConfig{
                .name = i == 0 ? "host" : "client" + std::to_string(i), .manualRealTime = true, .stderrLevel = std::nullopt});
            Device::Scope scope(d);
            d.AddService<NetworkManager>(d);
            if (setup) setup(d);
        }
    }

    /// ENet's own clock (retransmissions, round-trip times, the throttle) advances with each
    /// device's frame by the frame time, give or take up to 80 % (seeded), as if the devices ran
    /// one after another in real time on a busy machine.
    bool enetClockFollowsFrames = false;

    NetworkManager& hostNet() { return Net(host()); }
    NetworkManager& clientNet(int i) { return Net(client(i)); }
    CaptureSink& hostLog() { return log(0); }
    CaptureSink& clientLog(int i) { return log(i + 1); }
    uint16_t hostPort() const { return port_; }

    /// Gives the device a loopback transport: the host listens on a free port, clients connect to it.
    EnetTransport& UseLoopbackTransport(Device& d, bool server) {
        EnetTransportConfig c;
        c.listenAddress = "127.0.0.1";
        c.listenPort = 0;
        c.connectAddress = "127.0.0.1";
        c.connectPort = server ? 0 : port_;
        c.connectTimeout = 3.0;
        auto t = factory_(c);
        auto& ref = static_cast<EnetTransport&>(*t);
        Net(d).SetTransport(std::move(t));
        return ref;
    }

    bool StartHost() {
        Device::Scope scope(host());
        UseLoopbackTransport(host(), true);
        if (!hostNet().StartHost()) return false;
        port_ = hostNet().transport()->boundPort();
        return port_ != 0;
    }
    bool StartClient(int i) {
        Device::Scope scope(client(i));
        UseLoopbackTransport(client(i), false);
        return clientNet(i).StartClient();
    }
    /// Starts the host and every client and steps until all are welcomed and have loaded.
    bool StartAll(int maxFrames = 300) {
        if (!StartHost()) return false;
        for (int i = 0; i < clientCount(); ++i)
            if (!StartClient(i)) return false;
        const bool ok = StepUntil([&] {
            for (int i = 0; i < clientCount(); ++i)
                if (!clientNet(i).IsConnectedClient()) return false;
            return true;
        }, maxFrames);
        Step(3);  // scene acknowledgement and the spawns it brings
        return ok;
    }

protected:
    void BeforeFrame(Device&) override {
        if (!enetClockFollowsFrames) return;
        jitter_ = jitter_ * 6364136223846793005ull + 1442695040888963407ull;
        const double spread = 0.2 + 1.6 * static_cast<double>(jitter_ >> 11) / static_cast<double>(1ull << 53);
        EnetTransport::AdvanceClock(static_cast<uint32_t>(dt * 1000 * spread));
    }

private:
    uint64_t jitter_ = 0x9E3779B97F4A7C15ull;
    TransportFactory factory_;
    uint16_t port_ = 0;
};

}  // namespace Engine::Testing
