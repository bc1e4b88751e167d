// The match scenario: a host and 9 clients in one process over loopback, 10 soldiers (one per
// device) moving and turning all the time, 10 replicated integers each changing once a second.
// Reported per client from the transports' byte counters (UDP payload plus IPv4/UDP headers):
//   down_Bps / up_Bps        bytes per second received / sent       (goals: <= 4000 / <= 1500)
//   down_/up_udp_payload_Bps the same without the 28 header bytes of each datagram
//   down_/up_datagrams_per_s datagrams per second
//   max_datagram             largest datagram any device received   (goal: <= 1200)
//   interp_delay_intervals   how far receivers show behind their newest state (goal: <= 2)
//   lag_behind_owner_intervals  how far a receiver shows behind the owner, network included
#include <benchmark/benchmark.h>

#include <cmath>

#include "NetTestWorld.h"
#include "TestSoldier.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

struct Scores : NetComponent {
    std::vector<std::unique_ptr<Replicated<int32_t>>> values;
    Scores() {
        for (int i = 0; i < 10; ++i) values.push_back(std::make_unique<Replicated<int32_t>>(this, 0));
    }
};

const Template& ScoresTemplate() {
    static const Template t("BenchScores", [](SceneObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Scores>();
    });
    static const bool registered = TemplateRegistry::Register(t);
    (void)registered;
    return t;
}

void BM_MatchScenario(benchmark::State& state) {
    SoldierTemplate();
    ScoresTemplate();
    const int clients = 9;
    const int seconds = 10;
    double down = 0, up = 0, maxDatagram = 0, delay = 0, lag = 0, downDatagrams = 0, upDatagrams = 0;
    for (auto _ : state) {
        NetTestWorld world(clients);
        if (!world.StartAll()) {
            state.SkipWithError("the world did not start");
            return;
        }
        std::vector<NetObjectId> soldiers;
        Scores* scores = nullptr;
        world.On(world.host(), [&] {
            for (int owner = 0; owner <= clients; ++owner) {
                auto& no = *world.host().Instantiate(SoldierTemplate(), Vec3(owner * 2.0f, 0, 0), QuatIdentity()).GetComponent<NetworkObject>();
                no.SpawnAsPlayerObject(static_cast<ClientId>(owner));
                soldiers.push_back(no.NetworkObjectId());
            }
            auto& s = *world.host().Instantiate(ScoresTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
            s.Spawn();
            scores = s.gameObject().GetComponent<Scores>();
        });
        world.Step(60);
        auto deviceOf = [&](int owner) -> Device& { return owner == 0 ? world.host() : world.client(owner - 1); };
        std::vector<TransportStats> before;
        for (int i = 0; i < clients; ++i) before.push_back(world.clientNet(i).transport()->stats());

        const int frames = seconds * 60;
        for (int f = 0; f < frames; ++f) {
            const float t = static_cast<float>(f) * world.dt;
            for (int owner = 0; owner <= clients; ++owner) {
                NetworkObject* no = NetTestWorld::Net(deviceOf(owner)).FindSpawned(soldiers[static_cast<size_t>(owner)]);
                const float phase = t * 0.8f + static_cast<float>(owner);
                no->transform().SetPositionAndRotation(Vec3(owner * 2.0f + 6 * std::cos(phase), 0, 6 * std::sin(phase)),
                                                       QuatFromYaw(std::fmod(t * 90.0f + owner * 30.0f, 360.0f)));
            }
            if (f % 6 == 0) world.On(world.host(), [&] { scores->values[static_cast<size_t>((f / 6) % 10)]->Set(f); });
            world.Step();
        }
        double d = 0, u = 0, m = 0, dd = 0, ud = 0;
        for (int i = 0; i < clients; ++i) {
            const TransportStats s = world.clientNet(i).transport()->stats();
            d += static_cast<double>(s.bytesReceived - before[static_cast<size_t>(i)].bytesReceived);
            u += static_cast<double>(s.bytesSent - before[static_cast<size_t>(i)].bytesSent);
            m = std::max(m, static_cast<double>(s.largestDatagramReceived));
            dd += static_cast<double>(s.datagramsReceived - before[static_cast<size_t>(i)].datagramsReceived);
            ud += static_cast<double>(s.datagramsSent - before[static_cast<size_t>(i)].datagramsSent);
        }
        m = std::max(m, static_cast<double>(world.hostNet().transport()->stats().largestDatagramReceived));
        down = d / clients / seconds;
        up = u / clients / seconds;
        maxDatagram = m;
        downDatagrams = dd / clients / seconds;
        upDatagrams = ud / clients / seconds;
        // client 1's view of the host's soldier: distance to the newest state, in time
        const auto* t = world.clientNet(0).FindSpawned(soldiers[0])->gameObject().GetComponent<NetworkTransform>();
        const float speed = 6 * 0.8f;
        delay = glm::length(t->newestPosition() - t->transform().position()) / speed * 30.0;
        const Vec3 truth = world.hostNet().FindSpawned(soldiers[0])->transform().position();
        lag = glm::length(truth - t->transform().position()) / speed * 30.0;
    }
    state.counters["down_Bps"] = down;
    state.counters["up_Bps"] = up;
    state.counters["max_datagram"] = maxDatagram;
    state.counters["down_datagrams_per_s"] = downDatagrams;
    // the same traffic without the 28 bytes of IPv4 and UDP header per datagram
    state.counters["down_udp_payload_Bps"] = down - 28 * downDatagrams;
    state.counters["up_udp_payload_Bps"] = up - 28 * upDatagrams;
    state.counters["up_datagrams_per_s"] = upDatagrams;
    state.counters["interp_delay_intervals"] = delay;
    state.counters["lag_behind_owner_intervals"] = lag;
}
BENCHMARK(BM_MatchScenario)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TransformStateRoundTrip(benchmark::State& state) {
    TransformState s;
    s.objectId = 12;
    SetTransformPose(s, Vec3(12.3f, 0, -4.5f), false, QuatFromYaw(77));
    Bytes bytes;
    for (auto _ : state) {
        bytes.clear();
        WireWriter w(bytes);
        WriteTransformState(w, s);
        WireReader r(bytes);
        TransformState back;
        benchmark::DoNotOptimize(ReadTransformState(r, back));
    }
}
BENCHMARK(BM_TransformStateRoundTrip);

}  // namespace
