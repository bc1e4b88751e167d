// Online play on loopback, in wall-clock time: devices of the real game stepped at 30 frames a
// second against the reference matchmaker and registry.
//   BM_OnlinePressToPlaying     the Online press until this device plays in the listed match (goal <= 3 s)
//   BM_FailureToHosting/path    a failed way in until this device hosts (goal <= 2 s after the failure):
//                               0 nothing reachable, 1 list request timed out, 2 join refused,
//                               3 the listed host does not answer through the relay
//   BM_RegistryRequest/paced    one backup registry fetch, polled once a frame (goal <= 50 ms), with
//                               frames back to back (0) or at 60 a second (1); "frames" it spans
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "game/core/SessionFlags.h"
#include "matchmaking/Matchmaker.h"
#include "net/registry/BackupRegistry.h"
#include "services/MatchmakerServer.h"
#include "services/RegistryServer.h"
#include "tests/game/GameTestWorld.h"
#include "tests/matchmaking/ScriptedServer.h"
#include "tests/net/FakeMatchSession.h"
#include "tests/services/LineClient.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <class Server>
struct Serving {
    template <class... Args>
    explicit Serving(Args&&... args)
        : server("127.0.0.1", 0, std::forward<Args>(args)...), thread([this] { server.Run(); }) {}
    ~Serving() {
        server.Stop();
        thread.join();
    }
    Server server;
    std::thread thread;
};

// Remembers when a log line first began with `prefix`.
struct FirstLine : Engine::LogSink {
    explicit FirstLine(std::string p) : prefix(std::move(p)) {}
    void Write(const Engine::LogEntry& entry) override {
        if (!at && entry.text.rfind(prefix, 0) == 0) at = Clock::now();
    }
    std::string prefix;
    std::optional<Clock::time_point> at;
};

// One game device (or a host and one) paced at 30 frames a second of wall-clock time.
struct PacedWorld {
    PacedWorld(int clients, uint16_t matchmakerPort, double connectTimeout = 10)
        : world(clients, 5, [=](Engine::Device& d, int) {
              d.settings.Set("matchmakerURL", "127.0.0.1");
              d.settings.Set("matchmakerPort", matchmakerPort);
              d.settings.Set("matchmakerRetryWait", 1.0);
              d.settings.Set("net.connectTimeout", connectTimeout);
          }) {}
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        const auto start = Clock::now();
        for (int frame = 1; !done(); ++frame) {
            if (Since(start) > seconds) return false;
            world.Step();
            std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 33333));
        }
        return true;
    }
    static bool Settled(Engine::Device& d) {
        return GameTestWorld::On(d, [] { return NetworkManagerCustom::GetInstance()->OnlineStartSettled(); });
    }
    static void PressOnline(Engine::Device& d) {
        GameTestWorld::On(d, [] { NetworkManagerCustom::StartMatch(NetworkMode::Online); });
    }
    static bool Hosting(Engine::Device& d) { return GameTestWorld::Net(d).IsServer(); }
    static Pairwell::Matchmaker& Matchmaking(Engine::Device& d) {
        return *GameTestWorld::On(d, [] { return NetworkManagerCustom::GetInstance()->MatchmakingClient(); });
    }
    GameTestWorld world;
};

void BM_OnlinePressToPlaying(benchmark::State& state) {
    for (auto _ : state) {
        Serving<Services::MatchmakerServer> matchmaker;
        PacedWorld paced(1, matchmaker.server.port());
        Engine::Device& host = paced.world.host();
        Engine::Device& client = paced.world.client(0);
        if (!paced.StepUntil([&] { return PacedWorld::Settled(host); }, 10)) {
            state.SkipWithError("the host did not settle");
            return;
        }
        PacedWorld::PressOnline(host);
        const auto listed = [&] { return GameTestWorld::Admitted(host) && PacedWorld::Matchmaking(host).currentMatch; };
        if (!paced.StepUntil(listed, 10) ||
            !paced.StepUntil([&] { return PacedWorld::Settled(client); }, 10)) {
            state.SkipWithError("the host did not list its match");
            return;
        }
        const auto press = Clock::now();
        PacedWorld::PressOnline(client);
        if (!paced.StepUntil([&] { return GameTestWorld::Admitted(client); }, 10)) {
            state.SkipWithError("the client did not get into the match");
            return;
        }
        state.SetIterationTime(Since(press));
    }
}
BENCHMARK(BM_OnlinePressToPlaying)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A match that a line client announces on the matchmaker: `maxClients` 1 is a full one.
void Announce(Services::LineClient& line, int maxClients, uint16_t port) {
    line.Ask("2|a|\"\"," + std::to_string(maxClients) + "|0,ip,\"127.0.0.1\"|1,port," + std::to_string(port));
}

void BM_FailureToHosting(benchmark::State& state) {
    const int path = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Serving<Services::MatchmakerServer> matchmaker;
        Pairwell::ScriptedServer silent;  // accepts and never answers
        uint16_t dead = 0;
        {
            Pairwell::ScriptedServer gone;
            dead = gone.port();
        }
        Services::LineClient line(matchmaker.server.port());
        const uint16_t matchmakerPort = path == 0 ? dead : path == 1 ? silent.port() : matchmaker.server.port();
        if (path == 2) Announce(line, 1, dead);
        if (path == 3) Announce(line, 10, dead);
        PacedWorld paced(0, matchmakerPort, 1.0);
        Engine::Device& device = paced.world.host();
        const char* failure[] = {"Pairwell: Failed attempting to connect", "Transaction: Timed out",
                                 "The matchmaking server did not let this device join", "##ERROR INTERCEPTED## "};
        auto sink = std::make_shared<FirstLine>(failure[path]);
        device.log.AddSink(sink);
        GameTestWorld::On(device, [&] { PacedWorld::Matchmaking(device).timeout = 1; });
        if (!paced.StepUntil([&] { return PacedWorld::Settled(device); }, 10)) {
            state.SkipWithError("the device did not settle");
            return;
        }
        if (path == 1) silent.Accept();
        PacedWorld::PressOnline(device);
        if (!paced.StepUntil([&] { return PacedWorld::Hosting(device); }, 20) || !sink->at) {
            state.SkipWithError("the device did not host after the failure");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - *sink->at).count());
    }
}
BENCHMARK(BM_FailureToHosting)->DenseRange(0, 3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RegistryRequest(benchmark::State& state) {
    const bool paced = state.range(0) == 1;
    Serving<Services::RegistryServer> registry;
    Engine::Device device{Engine::DeviceConfig{.name = "bench", .stderrLevel = std::nullopt}};
    device.settings.Set(BackupRegistry::kEndpointSetting,
                        "http://127.0.0.1:" + std::to_string(registry.server.port()) + "/dbhand.asmx");
    Ruckmoor::Testing::FakeMatchSession session;
    BackupRegistry client(session);
    client.Configure(device.settings);
    struct Owner : Engine::Component {};
    Owner* owner = nullptr;
    {
        Engine::Device::Scope scope(device);
        owner = &device.CreateObject("Session").AddComponent<Owner>();
    }
    session.currentIP = "127.0.0.1";
    session.currentPort = 7777;
    int64_t frames = 0;
    auto run = [&](Engine::Routine routine) {
        Engine::Device::Scope scope(device);
        const Engine::RoutineHandle handle = owner->StartRoutine(std::move(routine));
        for (; handle.IsRunning(); ++frames) {
            device.RunFrame(0);
            if (paced) std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    };
    run(client.PostAMatch());
    frames = 0;
    for (auto _ : state) run(client.GetAMatch());
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    if (session.BackUpPort != "7777") state.SkipWithError("the fetch did not bring the published host");
}
BENCHMARK(BM_RegistryRequest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
