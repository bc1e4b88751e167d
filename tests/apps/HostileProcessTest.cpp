// Real processes against hostile peers and careless users: silent connections, peers that say
// hello and nothing more, a joiner whose name is not text, a flood of calls on someone else's
// character, numbers and names on the command line that are not what they claim.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <span>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "ReportFile.h"
#include "engine/core/Device.h"
#include "engine/net/NetMessages.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkManager.h"
#include "game/GameSetup.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/JoinMessage.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/PrefsKeys.h"
#include "game/ui/MenuDefaults.h"
#include "tests/FreeLoopbackPort.h"

namespace {

using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::FreeLoopbackUdpPort;
using Ruckmoor::Testing::ReadFile;
using Clock = std::chrono::steady_clock;

// Settings that keep every socket of a test run on loopback.
std::string LoopbackConfig(const std::string& dir) {
    const std::string file = dir + "loopback.json";
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before its path is handed to a child process.
    std::ofstream(file) << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    return file;
}

struct Scratch {
    std::string dir;
    explicit Scratch(const std::string& name)
        : dir(::testing::TempDir() + "ruckmoor-" + name + "-" + std::to_string(getpid()) + "/") {
        std::filesystem::create_directories(dir);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::vector<std::string> Game(const std::string& who, const std::string& config,
                                  const std::string& logLevel = "error") const {
        return {RUCKMOOR_BINARY, "--headless", "--prefs", dir + who + "-prefs.json", "--config", config,
                "--log-level", logLevel, "--name", who, "--report", dir + who + ".json"};
    }
    std::string Errors(const std::string& who) const { return dir + who + ".err"; }
    nlohmann::json Report(const std::string& who) const {
        std::ifstream in(dir + who + ".json");
        if (!in) return nullptr;
        return nlohmann::json::parse(in, nullptr, false);
    }
};

// Takes `args` by value, so the caller's list stays as it was and the extra flags land at the end.
std::vector<std::string> With(std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

bool HasCharacterNamed(const nlohmann::json& report, const std::string& name) {
    if (!report.is_object() || !report.contains("characters")) return false;
    for (const auto& c : report["characters"])
        if (c["name"] == name) return true;
    return false;
}

TEST(HostileProcessTest, FortySilentConnectionsDoNotKeepNineJoinersOut) {
    Scratch scratch("silent");
    const std::string config = LoopbackConfig(scratch.dir);
    const std::string port = std::to_string(FreeLoopbackUdpPort());
    ChildProcess host(With(scratch.Game("Host", config), {"--play", "offline", "--port", port, "--seconds", "20"}));
    ASSERT_TRUE(host.started());

    // peers that complete the transport's handshake, keep answering it, and never say hello
    std::vector<std::unique_ptr<Engine::EnetTransport>> silent;
    // One list per silent peer, matched by index with `silent`. Events have to stay here from poll
    // to poll, because the totals below are taken over the whole test.
    std::vector<std::vector<Engine::TransportEvent>> heard(40);
    for (int i = 0; i < 40; ++i) {
        Engine::EnetTransportConfig c;
        c.connectAddress = "127.0.0.1";
        c.connectPort = static_cast<uint16_t>(std::stoi(port));
        c.connectTimeout = 15;
        silent.push_back(std::make_unique<Engine::EnetTransport>(c));
        silent.back()->StartClient();
    }
    // One clock for everything below: the time passed to Poll and the limits of both waiting
    // loops, 10 s and 90 s, count from here.
    const auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // These peers live in the test's own process and answer the host only while they are polled.
    // Both loops therefore call this; without it they would drop out as dead connections instead
    // of staying connected but silent.
    auto pollSilent = [&] {
        for (size_t i = 0; i < silent.size(); ++i) silent[i]->Poll(seconds(), heard[i]);
    };
    auto count = [&](Engine::TransportEvent::Kind kind) {
        int n = 0;
        for (const auto& events : heard)
            for (const auto& e : events) n += e.kind == kind;
        return n;
    };
    // The real joiners start only after all 40 silent peers are connected, or after 10 s, so that
    // they meet a host already holding those connections.
    while (count(Engine::TransportEvent::Kind::Connected) < 40 && seconds() < 10) {
        pollSilent();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(count(Engine::TransportEvent::Kind::Connected), 40);

    std::vector<ChildProcess> joiners;
    // The joiners' limit of 26 s is above the host's 20 s and they start later, so the host should
    // finish first, with all nine still in its report. Port 0 keeps them from competing for one
    // fixed port.
    for (int i = 1; i <= 9; ++i)
        joiners.emplace_back(With(scratch.Game("Joiner" + std::to_string(i), config),
                                  {"--join", "127.0.0.1:" + port, "--seconds", "26", "--port", "0"}));
    while (host.running() && seconds() < 90) {
        pollSilent();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(host.Wait(), 0);
    for (auto& j : joiners) EXPECT_EQ(j.Wait(), 0);

    // Read only after the host has exited, when its report can no longer be half written.
    const nlohmann::json report = scratch.Report("Host");
    ASSERT_TRUE(report.is_object()) << "no host report";
    // Ten is the host itself plus nine joiners; a silent peer counted as a client would push it
    // higher.
    EXPECT_EQ(report["connectedClients"].size(), 10u);
    size_t humans = 0;
    // Adds 1 for each character not marked as a bot; one without the "bot" key counts as human.
    for (const auto& c : report["characters"]) humans += !c.value("bot", false);
    EXPECT_EQ(humans, 10u);
    // every silent one was let go at its hello deadline, long before the host ended
    EXPECT_EQ(count(Engine::TransportEvent::Kind::Disconnected), 40);
}

// A device of this process that joins the host and then asks to be admitted under a name made
// of bytes no client of ours would send.
class HostileJoiner {
public:
    explicit HostileJoiner(uint16_t port) {
        Ruckmoor::RegisterGameTypes();
        device_ = std::make_unique<Engine::Device>(Engine::DeviceConfig{
            .name = "mallory", .assetRoot = RUCKMOOR_ASSETS, .stderrLevel = std::nullopt});
        Engine::Device& d = *device_;
        d.settings.Set("net.port", 0);
        d.settings.Set("net.listenAddress", "127.0.0.1");
        d.settings.Set("net.advertiseAddress", "127.0.0.1");
        Ruckmoor::InstallGameServices(d);
        Engine::Device::Scope scope(d);
        d.scenes.LoadBuildList(std::filesystem::path(RUCKMOOR_ASSETS) / "scenes" / "build.json");
        d.scenes.LoadScene(0);
        d.RunFrame(kDt);
        d.RunFrame(kDt);
        Ruckmoor::WriteMissingPreferenceDefaults(d.prefs, d.random);
        d.prefs.SetString(Ruckmoor::PrefsKeys::activeTank, "none");  // no join message of its own
        Ruckmoor::NetworkManagerCustom::GetInstance()->JoinMatchAt("127.0.0.1", port);
    }
    /// One frame; sends the admission call once the match scene is there.
    void Frame(const std::string& name) {
        Engine::Device::Scope scope(*device_);
        device_->RunFrame(kDt);
        auto* net = device_->FindService<Engine::NetworkManager>();
        Ruckmoor::GameManager* match = Ruckmoor::GameManager::GetInstance();
        if (sent_ || !match || !net->IsConnectedClient() || !match->networkObject() || !match->networkObject()->IsSpawned())
            return;
        match->AddPlayerServerRpc(Ruckmoor::EncodeJoinMessage({0, name}), net->LocalClientId());
        sent_ = true;
    }
    bool sent() const { return sent_; }
    Engine::NetworkManager& net() const { return *device_->FindService<Engine::NetworkManager>(); }
    /// The host's own character as this device knows it, or null.
    Ruckmoor::Player* HostsCharacter() const {
        Engine::Device::Scope scope(*device_);
        for (Engine::NetworkObject* o : net().SpawnedObjects())
            if (o->IsPlayerObject() && o->OwnerClientId() == Engine::kServerClientId)
                if (auto* p = o->gameObject().GetComponent<Ruckmoor::Player>()) return p;
        return nullptr;
    }
    /// This device's own character, once the host has admitted it.
    Engine::SceneObject* OwnCharacter() const {
        Engine::NetworkObject* o = net().PlayerObjectOf(net().LocalClientId());
        return o && net().IsConnectedClient() ? &o->gameObject() : nullptr;
    }
    Engine::Device& device() const { return *device_; }
    /// Bytes straight onto the reliable channel, past every check of this device's own session.
    void SendRaw(std::span<const uint8_t> packet) {
        net().transport()->Send(0, Engine::Channel::Reliable, packet);
        net().transport()->Flush();
    }
    ~HostileJoiner() {
        Engine::Device::Scope scope(*device_);
        device_->FindService<Engine::NetworkManager>()->Shutdown(true);
        device_->RunFrame(kDt);
    }

private:
    static constexpr float kDt = 1.0f / 60.0f;
    std::unique_ptr<Engine::Device> device_;
    bool sent_ = false;
};

TEST(HostileProcessTest, AHostSurvivesAJoinerWhoseNameIsNotTextAndWritesItsReport) {
    Scratch scratch("badname");
    const std::string config = LoopbackConfig(scratch.dir);
    const int port = FreeLoopbackUdpPort();
    ChildProcess host(With(scratch.Game("Host", config), {"--play", "offline", "--port", std::to_string(port), "--seconds", "12"}));
    ASSERT_TRUE(host.started());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Worked through against `cleaned`: the control bytes 01, newline and 1B disappear, while each
    // byte of invalid UTF-8 becomes one U+FFFD. C0 80 gives two; ED A0 80 gives three and the lone
    // C3 one more, hence four before the "x". The printable "[2J" stays.
    const std::string raw = "Mal\x01lo\xC0\x80ry\xED\xA0\x80\xC3x\n\x1B[2J";
    const std::string cleaned = "Mallo\uFFFD\uFFFDry\uFFFD\uFFFD\uFFFD\uFFFDx[2J";
    // Declared outside the block so that it outlives the hostile client. It starts at least 1 + 4
    // s after the host and runs for 5 s, which ends near 10 s, inside the host's 12 s.
    std::optional<ChildProcess> late;
    {
        HostileJoiner mallory(static_cast<uint16_t>(port));
        const auto start = Clock::now();
        while (host.running() && Clock::now() - start < std::chrono::seconds(60)) {
            mallory.Frame(raw);
            // a joiner that arrives after the name was set receives it with the character
            if (mallory.sent() && !late && Clock::now() - start > std::chrono::seconds(4))
                late.emplace(With(scratch.Game("Late", config), {"--join", "127.0.0.1:" + std::to_string(port), "--seconds", "5", "--port", "0"}));
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        EXPECT_TRUE(mallory.sent());
    }
    EXPECT_EQ(host.Wait(), 0);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->Wait(), 0);
    // The host's report shows the name as it was stored on arrival, the late joiner's the name as
    // it was sent on to another client.
    EXPECT_TRUE(HasCharacterNamed(scratch.Report("Host"), cleaned)) << scratch.Report("Host").dump();
    EXPECT_TRUE(HasCharacterNamed(scratch.Report("Late"), cleaned)) << scratch.Report("Late").dump();
}

// A peer that speaks the session's protocol up to its hello, then only keeps the transport's
// connection alive: it is welcomed and never asks to play.
class HelloOnlyPeer {
public:
    explicit HelloOnlyPeer(uint16_t port) {
        Engine::EnetTransportConfig c;
        c.connectAddress = "127.0.0.1";
        c.connectPort = port;
        c.connectTimeout = 15;
        transport_ = std::make_unique<Engine::EnetTransport>(c);
        transport_->StartClient();
    }
    void Poll(double now) {
        events_.clear();
        transport_->Poll(now, events_);
        for (const auto& e : events_) {
            if (e.kind == Engine::TransportEvent::Kind::Connected)
                transport_->Send(0, Engine::Channel::Reliable, Engine::Framed(Engine::MessageKind::Hello, Engine::HelloMessage{}));
            if (e.kind == Engine::TransportEvent::Kind::Data && !e.data.empty() &&
                e.data[0] == static_cast<uint8_t>(Engine::MessageKind::Welcome))
                welcomed = true;
            if (e.kind == Engine::TransportEvent::Kind::Disconnected) gone = true;
        }
        transport_->Flush();
    }
    bool welcomed = false;
    bool gone = false;

private:
    std::unique_ptr<Engine::EnetTransport> transport_;
    std::vector<Engine::TransportEvent> events_;
};

int CountLines(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
}

TEST(HostileProcessTest, NineHelloOnlyPeersLeaveARealJoinerAdmittedAndAreLetGoUnadmitted) {
    Scratch scratch("hello-only");
    const std::string config = LoopbackConfig(scratch.dir);
    const std::string port = std::to_string(FreeLoopbackUdpPort());
    ChildProcess host(With(scratch.Game("Host", config, "info"), {"--play", "offline", "--bots", "2", "--port", port, "--seconds", "300"}),
                      scratch.Errors("Host"));
    ASSERT_TRUE(host.started());
    std::vector<std::unique_ptr<HelloOnlyPeer>> peers;
    for (int i = 0; i < 9; ++i) peers.push_back(std::make_unique<HelloOnlyPeer>(static_cast<uint16_t>(std::stoi(port))));
    const auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // polls the peers until `done` holds or `limit` seconds have passed
    auto pollUntil = [&](const std::function<bool()>& done, double limit) {
        const double until = seconds() + limit;
        while (!done() && seconds() < until && host.running()) {
            for (auto& p : peers) p->Poll(seconds());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    auto all = [&](bool HelloOnlyPeer::*flag) {
        return [&peers, flag] {
            for (const auto& p : peers)
                if (!(p.get()->*flag)) return false;
            return true;
        };
    };
    ASSERT_TRUE(pollUntil(all(&HelloOnlyPeer::welcomed), 60)) << ReadFile(scratch.Errors("Host"));
    // nine welcomed connections and the host fill the match as today's count goes; the joiner comes
    // once they have had the time an honest client takes to ask to play
    const double welcomedAt = seconds();
    pollUntil([] { return false; }, Ruckmoor::NetworkManagerCustom::kAdmissionGrace + 0.5);
    ASSERT_LT(seconds() - welcomedAt, Ruckmoor::NetworkManagerCustom::kAdmissionTimeout) << "the machine is too slow for this test's timing";

    ChildProcess joiner(With(scratch.Game("Joiner", config, "info"), {"--join", "127.0.0.1:" + port, "--seconds", "300", "--port", "0"}),
                        scratch.Errors("Joiner"));
    // the host's own admission and the joiner's
    EXPECT_TRUE(pollUntil([&] { return CountLines(scratch.Errors("Host"), "Admitted client") == 2; }, 90))
        << ReadFile(scratch.Errors("Host"));
    // the rest go at their admission deadline, one of them earlier for the joiner
    EXPECT_TRUE(pollUntil(all(&HelloOnlyPeer::gone), 60));
    EXPECT_EQ(joiner.Stop(), 0);
    EXPECT_EQ(host.Stop(), 0);

    const nlohmann::json report = scratch.Report("Host");
    ASSERT_TRUE(report.is_object()) << "no host report";
    EXPECT_GE(report["refusals"]["unadmitted"].get<int>(), 8);
    EXPECT_EQ(report["bots"]["hidden"], 2) << "a player came: the bots made way";
    const nlohmann::json joined = scratch.Report("Joiner");
    ASSERT_TRUE(joined.is_object());
    EXPECT_FALSE(joined["isServer"].get<bool>()) << "the joiner played in the host's match, not alone";
    EXPECT_TRUE(HasCharacterNamed(joined, "Joiner") && HasCharacterNamed(joined, "Host")) << joined.dump();
}

TEST(HostileProcessTest, AFloodOfCallsOnSomeoneElsesCharacterIsCountedLoggedAtABoundedRateAndStruck) {
    Scratch scratch("flood");
    const std::string config = LoopbackConfig(scratch.dir);
    const int port = FreeLoopbackUdpPort();
    ChildProcess host(With(scratch.Game("Host", config), {"--play", "offline", "--bots", "0", "--port", std::to_string(port), "--seconds", "300"}),
                      scratch.Errors("Host"));
    ASSERT_TRUE(host.started());
    constexpr int kCalls = 50000;
    int sent = 0;
    bool struck = false;
    {
        HostileJoiner mallory(static_cast<uint16_t>(port));
        const auto start = Clock::now();
        while (host.running() && Clock::now() - start < std::chrono::seconds(90)) {
            mallory.Frame("Mallory");
            if (mallory.sent() && !mallory.net().IsListening()) {
                struck = true;
                break;
            }
            const Ruckmoor::Player* victim = mallory.sent() ? mallory.HostsCharacter() : nullptr;
            if (victim && sent < kCalls) {
                // two thousand turret turns a frame, about twelve bytes each
                Engine::Bytes packet;
                for (int i = 0; i < 2000 && sent < kCalls; ++i, ++sent) {
                    Engine::Bytes args;
                    Engine::WireWriter w(args);
                    w.Le(static_cast<int32_t>(sent % 360));
                    Engine::AppendMessage(packet, Engine::MessageKind::Call,
                                          Engine::CallMessage{victim->NetworkObjectId(), victim->netIndex(),
                                                              Ruckmoor::Player::kRotateTurretServerRpcId, Engine::RestBytes{args}});
                }
                mallory.SendRaw(packet);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    EXPECT_TRUE(struck) << "the sender of refused calls is disconnected";
    EXPECT_GT(sent, 0);
    EXPECT_EQ(host.Stop(), 0);
    const nlohmann::json report = scratch.Report("Host");
    ASSERT_TRUE(report.is_object()) << "no host report";
    EXPECT_GE(report["refusals"]["ownership"].get<int>(), 10) << report["refusals"].dump();
    EXPECT_EQ(report["connectedClients"].size(), 1u);
    const int lines = CountLines(scratch.Errors("Host"), "Only the owner can invoke a ServerRpc that requires ownership!");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 20) << "the refusals are logged at a bounded rate";
}

bool InsideArena(const nlohmann::json& position) {
    return std::fabs(position[0].get<double>()) <= 31 && std::fabs(position[2].get<double>()) <= 31 &&
           std::fabs(position[1].get<double>()) <= 5;
}

using Ruckmoor::Testing::CharacterNamed;

// A client of ours whose own character is moved by hand, as a cheat would: across the arena in
// one step, outside it, to the float range's end, and grown to five times its size. The host
// takes none of it and sends it back each time; an honest client playing beside it is never
// sent back and sees the cheat where the host keeps it; a cheat that keeps on is let go.
TEST(HostileProcessTest, TeleportsOutOfBoundsPosesAndScaleChangesAreRefusedCountedAndTheCheatIsLetGo) {
    Scratch scratch("poses");
    const std::string config = LoopbackConfig(scratch.dir);
    const int port = FreeLoopbackUdpPort();
    ChildProcess host(With(scratch.Game("Host", config, "warning"),
                           {"--play", "offline", "--bots", "0", "--port", std::to_string(port), "--seconds", "300"}),
                      scratch.Errors("Host"));
    ASSERT_TRUE(host.started());
    std::optional<ChildProcess> honest;
    struct Cheat {
        Engine::Vec3 position;
        float scale;
    };
    const std::vector<Cheat> cheats = {{{22, 0, -22}, 1}, {{300, 0, -300}, 1}, {{3e38f, 0, -3e38f}, 1}, {{0, 0, 0}, 5}};
    const size_t rounds = 2 * cheats.size();  // fewer corrections than it takes to be let go
    size_t done = 0;
    bool letGo = false;
    uint64_t correctedBeforeTheEnd = 0;
    {
        HostileJoiner mallory(static_cast<uint16_t>(port));
        const auto start = Clock::now();
        auto lastCheat = Clock::now();
        bool honestStopped = false;
        while (host.running() && Clock::now() - start < std::chrono::seconds(150)) {
            mallory.Frame("Mallory");
            if (mallory.sent() && !mallory.net().IsListening()) {
                letGo = true;
                break;
            }
            Engine::SceneObject* me = mallory.OwnCharacter();
            if (me && !honest) {
                honest.emplace(With(scratch.Game("Honest", config),
                                    {"--join", "127.0.0.1:" + std::to_string(port), "--seconds", "300", "--port", "0", "--autopilot"}),
                               scratch.Errors("Honest"));
                lastCheat = Clock::now();
            }
            const auto since = Clock::now() - lastCheat;
            if (me && done == rounds && !honestStopped && since > std::chrono::seconds(3)) {
                // the honest client's report shows the cheat where the host last took it
                EXPECT_EQ(honest->Stop(), 0);
                honestStopped = true;
                Engine::Device::Scope scope(mallory.device());
                correctedBeforeTheEnd = mallory.net().refusals().correctedHere;
            }
            // one cheat a second, so the host's correction comes back between two; after the
            // rounds and the honest client's end, one every frame until the host lets it go
            const bool due = done < rounds ? since > std::chrono::seconds(1) : honestStopped;
            if (me && due) {
                lastCheat = Clock::now();
                const Cheat& c = cheats[done++ % cheats.size()];
                Engine::Device::Scope scope(mallory.device());
                if (c.scale != 1) {
                    me->transform().SetLocalScale(Engine::Vec3(c.scale));
                } else {
                    me->transform().SetPosition(c.position);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    EXPECT_TRUE(letGo) << "a client that keeps cheating is disconnected";
    ASSERT_TRUE(honest.has_value());
    EXPECT_GE(done, rounds);
    EXPECT_GE(correctedBeforeTheEnd, cheats.size()) << "each cheat sent it back";
    EXPECT_EQ(host.Stop(), 0);

    const nlohmann::json report = scratch.Report("Host");
    ASSERT_TRUE(report.is_object()) << "no host report";
    const auto& refused = report["refusals"];
    EXPECT_GE(refused["poses"].get<int>(), static_cast<int>(rounds)) << refused.dump();
    EXPECT_GE(refused["corrections"].get<int>(), 10) << "struck once per correction, let go at the tenth";
    EXPECT_EQ(report["connectedClients"].size(), 1u) << "the cheat is gone, the honest client has left";
    const nlohmann::json seen = scratch.Report("Honest");
    ASSERT_TRUE(seen.is_object()) << "no report of the honest client";
    EXPECT_EQ(seen["refusals"]["correctedHere"], 0) << "an honest client is never sent back";
    EXPECT_FALSE(seen["isServer"].get<bool>());
    const nlohmann::json cheat = CharacterNamed(seen, "Mallory");
    ASSERT_TRUE(cheat.is_object()) << seen.dump();
    EXPECT_TRUE(InsideArena(cheat["position"])) << cheat.dump();
    // every arena of the build list has its red spawn area around (-22, -22), its blue one around (22, 22)
    const nlohmann::json self = CharacterNamed(seen, "Honest");
    const double side = self["team"] == 0 ? -22 : 22;
    EXPECT_GT(std::hypot(self["position"][0].get<double>() - side, self["position"][2].get<double>() - side), 6)
        << "the honest client walked away from its spawn area: " << self.dump();
    const int lines = CountLines(scratch.Errors("Host"), "Refused a pose of client");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 15) << "logged at a bounded rate";
}

TEST(HostileProcessTest, TheCommandLineRefusesNumbersThatAreNotFiniteAndNamesThatAreNotText) {
    Scratch scratch("flags");
    const std::vector<std::vector<std::string>> refused = {
        {"--seconds", "nan"}, {"--seconds", "inf"},     {"--seconds", "-nan"}, {"--fixed-dt", "nan"},
        {"--speed", "nan"},   {"--speed", "infinity"}, {"--name", "Ad\xC0\x80"}, {"--name", "\x01\x02"},
    };
    for (const auto& flag : refused) {
        SCOPED_TRACE(flag[0] + " " + flag[1]);
        // Five frames at speed 0 keep the run short: a value wrongly accepted shows up as exit
        // status 0 rather than as a test that hangs.
        std::vector<std::string> args = {RUCKMOOR_BINARY, "--headless", "--frames", "5", "--speed", "0",
                                         "--prefs", scratch.dir + "prefs.json", "--config", scratch.dir + "none.json"};
        args.insert(args.end(), flag.begin(), flag.end());
        ChildProcess p(args);
        ASSERT_TRUE(p.started());
        EXPECT_NE(p.Wait(), 0);
    }
    // The counterpart: the same flags and the same absent config file, but a finite number and a
    // valid non-ASCII name. Its success shows that the refusals above come from the values
    // themselves.
    ChildProcess fine({RUCKMOOR_BINARY, "--headless", "--frames", "5", "--speed", "0", "--prefs",
                          scratch.dir + "prefs.json", "--config", scratch.dir + "none.json", "--name", "Zoë", "--seconds", "0.5"});
    EXPECT_EQ(fine.Wait(), 0);
}

}  // namespace
