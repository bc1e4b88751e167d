// Real processes against hostile peers and careless users: silent connections, a joiner whose
// name is not text, numbers and names on the command line that are not what they claim.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "engine/core/Device.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkManager.h"
#include "game/GameSetup.h"
#include "game/core/GameManager.h"
#include "game/core/JoinMessage.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/PrefsKeys.h"
#include "game/ui/MenuDefaults.h"
#include "tests/FreeLoopbackPort.h"

namespace {

using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::FreeLoopbackUdpPort;
using Clock = std::chrono::steady_clock;

// Settings that keep every socket of a test run on loopback.
std::string LoopbackConfig(const std::string& dir) {
    const std::string file = dir + "loopback.json";
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before its path is handed to a child process.
    std::ofstream(file) << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    return file;
}

// A folder for one test in one process: the test's name and the process id in the path keep
// parallel runs apart. Each test declares it before its child processes, so it is destroyed after
// them and their files do not vanish under them.
struct Scratch {
    std::string dir;
    explicit Scratch(const std::string& name)
        : dir(::testing::TempDir() + "ruckmoor-" + name + "-" + std::to_string(getpid()) + "/") {
        std::filesystem::create_directories(dir);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    // `who` is the player's name and also the stem of the prefs and report files, so two processes
    // of one test need different values or they would overwrite each other's files.
    std::vector<std::string> Game(const std::string& who, const std::string& config) const {
        return {RUCKMOOR_BINARY, "--headless", "--prefs", dir + who + "-prefs.json", "--config", config,
                "--log-level", "error", "--name", who, "--report", dir + who + ".json"};
    }
    // A missing file gives null and an unparsable one a discarded value instead of an exception.
    // Neither is an object, so callers test is_object() before they look inside.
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
        // The GetInstance() calls take no device argument, so scene loading and joining happen
        // while this scope makes `d` the current device.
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
        // Tried again on every frame until the match, the connection and the spawned network
        // object are all there. `match` is tested before it is dereferenced, and after the one
        // send later frames only keep the client running.
        if (sent_ || !match || !net->IsConnectedClient() || !match->networkObject() || !match->networkObject()->IsSpawned())
            return;
        // Calls the RPC directly, so the name reaches the host with its raw bytes.
        match->AddPlayerServerRpc(Ruckmoor::EncodeJoinMessage({0, name}), net->LocalClientId());
        sent_ = true;
    }
    bool sent() const { return sent_; }
    ~HostileJoiner() {
        Engine::Device::Scope scope(*device_);
        // Shuts the network down and runs one more frame while the device still exists; `device_`
        // itself is destroyed only after this body and its scope have ended.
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
