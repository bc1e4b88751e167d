// The relayed path against the direct one, in the simulated internet of scripts/netsim.sh (needs
// root): a TURN relay (coturn, started by scripts/relay-server.sh) on the wan's relay host, one
// side behind home router A, the other directly on the wan, both reached through the relay's
// ChannelData or straight over UDP.
//   BM_RelayRoundTrip/delay   a 100-byte datagram there and back after a warm-up, 2000 times on
//                        a wan without delay (0), 200 times with 10 ms on each wan leg (10):
//                        relayed_us and direct_us (medians), relayed_p90_us and direct_p90_us,
//                        ratio = relayed_us / direct_us; added_bytes = what a relayed datagram
//                        carries beyond the game's bytes, as it arrived (ChannelData: 4)
//   BM_RelayedMatch/relayed  a 10-soldier online match, nine clients behind router B (all
//                        --autopilot, paced to real time): through the relay with the host behind
//                        router A (1), the same with the move onto direct paths (relay.direct,
//                        2: the relay then carries only the start and its own upkeep), or
//                        straight to a host on the wan without a relay (0);
//                        measured on router B's wan leg over 20 s once all ten play: down_Bps
//                        and up_Bps per client from and to the relay (or the host), IPv4/UDP and
//                        ChannelData headers included (goals: <= 6000 and <= 1500),
//                        datagrams_per_s each way, and header_Bps, the part of each direction
//                        that is the relay's 4-byte header
//   BM_ChannelDataWrap   the client side of one datagram of 100 bytes: wrapping it for the relay
//                        (SendTo on a bound channel) and unwrapping what the relay delivers
//                        (Receive), per datagram
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include "engine/net/turn/TurnClient.h"
#include "tests/apps/SimulatedInternet.h"

using Engine::Turn::StunEndpoint;
using Engine::Turn::TurnClient;
using Ruckmoor::Testing::SimulatedInternet;
using Host = SimulatedInternet::Host;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kPayload = 100;
constexpr int kWarmUp = 20;
constexpr uint16_t kRelayPort = 3478, kEchoPort = 40000;

double Now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

uint32_t Ipv4(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

sockaddr_in ToSockaddr(const StunEndpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    a.sin_addr.s_addr = htonl(e.address);
    return a;
}

/// One datagram within `timeoutMs`, with its source; none after the time.
std::optional<std::pair<std::vector<uint8_t>, StunEndpoint>> ReceiveOne(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
    std::vector<uint8_t> buffer(2048);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return std::pair{std::move(buffer), StunEndpoint{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)}};
}

/// A relay client on its own socket in one of the hosts.
struct RelaySide {
    RelaySide(const SimulatedInternet& net, Host host)
        : fd(net.UdpSocketIn(host, 0)),
          client(Config(), [this](std::span<const uint8_t> d) {
              lastSent = d.size();
              if (sendToSocket) {
                  const sockaddr_in to = ToSockaddr(client.config().server);
                  sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
              }
          }) {
        client.onFailure = [this](const std::string& text) { failure = text; };
    }
    ~RelaySide() {
        if (fd >= 0) close(fd);
    }
    static Engine::Turn::TurnClientConfig Config() {
        Engine::Turn::TurnClientConfig c;
        c.server = {Ipv4(SimulatedInternet::kRelayAddress), kRelayPort};
        c.user = "bench";
        c.password = "bench-password";
        return c;
    }
    /// Hands what arrived within `ms` to the client; the peer data of the last datagram, if any.
    std::optional<std::vector<uint8_t>> Pump(int ms) {
        client.Tick(Now());
        auto got = ReceiveOne(fd, ms);
        if (!got) return std::nullopt;
        lastReceived = got->first.size();
        if (!(got->second == client.config().server)) return std::nullopt;
        const auto data = client.Receive(got->first, Now());
        if (!data) return std::nullopt;
        lastChannelData = got->first;
        return std::vector<uint8_t>(data->data.begin(), data->data.end());
    }

    int fd;
    bool sendToSocket = true;
    size_t lastSent = 0, lastReceived = 0;
    std::vector<uint8_t> lastChannelData;
    std::string failure;
    TurnClient client;
};

struct Topology {
    SimulatedInternet net;
    std::string relayDir;
    bool relayUp = false;
    std::string error;

    explicit Topology(int delayMs = 0) : net(SimulatedInternet::Nat::Cone, delayMs) {
        if (!net.ok()) {
            error = net.error();
            return;
        }
        relayDir = (std::filesystem::temp_directory_path() / (net.prefix() + "relay")).string();
        relayUp = net.RunInside(Host::Relay, {SimulatedInternet::ScriptPath("relay-server.sh"), "start", "--background",
                                              "--listen", SimulatedInternet::kRelayAddress, "--user", "bench",
                                              "--password", "bench-password", "--dir", relayDir});
        if (!relayUp) error = "the relay did not start (coturn installed? scripts/install-deps.sh)";
    }
    ~Topology() {
        if (relayUp) Ruckmoor::Testing::ChildProcess({SimulatedInternet::ScriptPath("relay-server.sh"), "stop", "--dir", relayDir}, "/dev/null", "/dev/null").Wait();
        std::filesystem::remove_all(relayDir);
    }
};

/// Both sides allocated, each with a channel to the other's relayed address; false on failure.
bool Connect(RelaySide& a, RelaySide& b, std::string& error) {
    a.client.Allocate(Now());
    b.client.Allocate(Now());
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool bound = false;
    while (Clock::now() < deadline && error.empty()) {
        a.Pump(5);
        b.Pump(5);
        if (!a.failure.empty() || !b.failure.empty()) error = a.failure + b.failure;
        const bool allocated = a.client.state() == TurnClient::State::Allocated && b.client.state() == TurnClient::State::Allocated;
        if (allocated && !bound) {
            a.client.BindChannel(b.client.relayedAddress(), Now());
            b.client.BindChannel(a.client.relayedAddress(), Now());
            bound = true;
        }
        if (bound && a.client.ChannelBound(b.client.relayedAddress()) && b.client.ChannelBound(a.client.relayedAddress()))
            return true;
    }
    if (error.empty()) error = "no allocation or channel within 10 s";
    return false;
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

/// `count` there and back through the relay, in microseconds each.
std::vector<double> RelayedRoundTrips(RelaySide& near, RelaySide& far, int count) {
    std::vector<double> times;
    const std::vector<uint8_t> payload(kPayload, 0x5A);
    for (int i = 0; i < kWarmUp + count; ++i) {
        const auto start = Clock::now();
        near.client.SendTo(far.client.relayedAddress(), payload);
        std::optional<std::vector<uint8_t>> there, back;
        for (int t = 0; t < 100 && !there; ++t) there = far.Pump(10);
        if (!there) continue;
        far.client.SendTo(near.client.relayedAddress(), *there);
        for (int t = 0; t < 100 && !back; ++t) back = near.Pump(10);
        if (back && i >= kWarmUp) times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

/// The same over plain UDP from `near` to an echo on the wan player's address.
std::vector<double> DirectRoundTrips(int near, int echo, int count) {
    std::vector<double> times;
    const std::vector<uint8_t> payload(kPayload, 0x5A);
    const sockaddr_in to = ToSockaddr({Ipv4(SimulatedInternet::kWanPlayerAddress), kEchoPort});
    for (int i = 0; i < kWarmUp + count; ++i) {
        const auto start = Clock::now();
        sendto(near, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const auto there = ReceiveOne(echo, 1000);
        if (!there) continue;
        const sockaddr_in back = ToSockaddr(there->second);
        sendto(echo, there->first.data(), there->first.size(), 0, reinterpret_cast<const sockaddr*>(&back), sizeof back);
        if (ReceiveOne(near, 1000) && i >= kWarmUp)
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

void BM_RelayRoundTrip(benchmark::State& state) {
    const int delayMs = static_cast<int>(state.range(0)), count = delayMs > 0 ? 200 : 2000;
    for (auto _ : state) {
        Topology topology(delayMs);
        if (!topology.error.empty()) return state.SkipWithError(topology.error.c_str());
        RelaySide nat(topology.net, Host::PlayerA), wan(topology.net, Host::WanPlayer);
        std::string error;
        if (!Connect(nat, wan, error)) return state.SkipWithError(error.c_str());
        const std::vector<double> relayed = RelayedRoundTrips(nat, wan, count);
        const size_t added = nat.lastReceived - kPayload;

        const int near = topology.net.UdpSocketIn(Host::PlayerA, 0), echo = topology.net.UdpSocketIn(Host::WanPlayer, kEchoPort);
        const std::vector<double> direct = DirectRoundTrips(near, echo, count);
        close(near);
        close(echo);
        if (relayed.size() < static_cast<size_t>(count / 2) || direct.size() < static_cast<size_t>(count / 2))
            return state.SkipWithError("too many datagrams were lost");
        state.counters["relayed_us"] = Percentile(relayed, 0.5);
        state.counters["relayed_p90_us"] = Percentile(relayed, 0.9);
        state.counters["direct_us"] = Percentile(direct, 0.5);
        state.counters["direct_p90_us"] = Percentile(direct, 0.9);
        state.counters["ratio"] = Percentile(relayed, 0.5) / Percentile(direct, 0.5);
        state.counters["added_bytes"] = static_cast<double>(added);
        state.counters["lost"] = static_cast<double>(2 * static_cast<size_t>(count) - relayed.size() - direct.size());
    }
}
BENCHMARK(BM_RelayRoundTrip)->Arg(0)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// Packets and bytes (whole IPv4 packets) router B forwards to and from `peer`.
std::string MeterRules(const std::string& peer) {
    return "table inet relaymeter {\n  counter to_relay {}\n  counter from_relay {}\n  chain forward {\n"
           "    type filter hook forward priority -10; policy accept;\n"
           "    iifname \"lan0\" ip daddr " + peer + " counter name \"to_relay\"\n"
           "    iifname \"wan0\" ip saddr " + peer + " counter name \"from_relay\"\n  }\n}\n";
}

struct Meter {
    double upPackets = 0, upBytes = 0, downPackets = 0, downBytes = 0;
};

Meter ReadMeter(const SimulatedInternet& net, const std::string& dir) {
    Meter m;
    const std::string out = dir + "meter.txt";
    net.RunInside(Host::RouterB, {"nft", "list", "table", "inet", "relaymeter"}, out);
    const std::string text = Ruckmoor::Testing::ReadFile(out);
    const std::regex counter(R"(counter (to_relay|from_relay) \{\s*packets (\d+) bytes (\d+))");
    for (std::sregex_iterator it(text.begin(), text.end(), counter), end; it != end; ++it) {
        const bool up = (*it)[1] == "to_relay";
        (up ? m.upPackets : m.downPackets) = std::stod((*it)[2]);
        (up ? m.upBytes : m.downBytes) = std::stod((*it)[3]);
    }
    return m;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void BM_RelayedMatch(benchmark::State& state) {
    using Ruckmoor::Testing::ChildProcess;
    constexpr int kClients = 9;
    constexpr double kWindow = 20;
    const bool relayed = state.range(0) != 0;
    const bool upgrade = state.range(0) == 2;
    for (auto _ : state) {
        Topology topology;
        if (!topology.error.empty()) return state.SkipWithError(topology.error.c_str());
        SimulatedInternet& net = topology.net;
        const std::string dir = (std::filesystem::temp_directory_path() / (net.prefix() + "match/")).string();
        std::filesystem::create_directories(dir);
        std::vector<ChildProcess> processes;
        const std::string services = SimulatedInternet::kServicesAddress;
        processes.emplace_back(net.Inside(Host::Services, {RUCKMOOR_SERVICES, "matchmaker", "--bind", services}),
                               dir + "matchmaker.err", dir + "matchmaker.out");
        if (!Ruckmoor::Testing::WaitForText(dir + "matchmaker.out", "listening", std::chrono::seconds(20)))
            return state.SkipWithError("the matchmaker did not start");
        std::ofstream(dir + "config.json") << R"({"matchmakerURL": ")" << services << R"(", "matchmakerRetryWait": 1)"
                                           << (relayed ? std::string(R"(, "relay.server": ")") + SimulatedInternet::kRelayAddress +
                                                             R"(", "relay.user": "bench", "relay.password": "bench-password", "relay.direct": )" +
                                                             (upgrade ? "true" : "false")
                                                       : std::string())
                                           << "}";
        std::ofstream(dir + "meter.nft") << MeterRules(relayed ? SimulatedInternet::kRelayAddress : SimulatedInternet::kWanPlayerAddress);
        if (!net.RunInside(Host::RouterB, {"nft", "-f", dir + "meter.nft"})) return state.SkipWithError("no meter on router B");
        auto game = [&](Host where, const std::string& who) {
            processes.emplace_back(net.Inside(where, {RUCKMOOR_BINARY, "--headless", "--speed", "1", "--play", "online",
                                                      "--autopilot", "--port", "0", "--seconds", "600", "--name", who,
                                                      "--prefs", dir + who + "-prefs.json", "--config", dir + "config.json",
                                                      "--log-level", "info"}),
                                   dir + who + ".err");
        };
        game(relayed ? Host::PlayerA : Host::WanPlayer, "Host");
        if (!Ruckmoor::Testing::WaitForText(dir + "Host.err", relayed ? "Relay transport: hosting on relayed address" : "Match created",
                                            std::chrono::seconds(30)))
            return state.SkipWithError("the host did not get its match listed");
        for (int i = 1; i <= kClients; ++i) {
            game(Host::PlayerB, "Client" + std::to_string(i));
            const bool admitted = Ruckmoor::Testing::WaitFor(
                [&] { return Count(Ruckmoor::Testing::ReadFile(dir + "Host.err"), "Admitted client ") >= static_cast<size_t>(i + 1); },
                std::chrono::milliseconds(40000));
            if (!admitted) return state.SkipWithError(("client " + std::to_string(i) + " was not admitted").c_str());
        }
        const Meter before = ReadMeter(net, dir);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kWindow));
        const Meter after = ReadMeter(net, dir);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double perClient = seconds * kClients;
        const double downPackets = after.downPackets - before.downPackets;
        state.counters["down_Bps"] = (after.downBytes - before.downBytes) / perClient;
        state.counters["up_Bps"] = (after.upBytes - before.upBytes) / perClient;
        state.counters["down_datagrams_per_s"] = downPackets / perClient;
        state.counters["up_datagrams_per_s"] = (after.upPackets - before.upPackets) / perClient;
        state.counters["header_Bps"] = relayed ? 4 * downPackets / perClient : 0;
        for (auto& p : processes) p.Stop();
        std::filesystem::remove_all(dir);
    }
}
BENCHMARK(BM_RelayedMatch)->Arg(1)->Arg(2)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChannelDataWrap(benchmark::State& state) {
    Topology topology;
    if (!topology.error.empty()) return state.SkipWithError(topology.error.c_str());
    RelaySide nat(topology.net, Host::PlayerA), wan(topology.net, Host::WanPlayer);
    std::string error;
    if (!Connect(nat, wan, error)) return state.SkipWithError(error.c_str());
    // one real datagram as the relay delivers it, replayed below
    const std::vector<uint8_t> payload(kPayload, 0x5A);
    wan.client.SendTo(nat.client.relayedAddress(), payload);
    std::optional<std::vector<uint8_t>> arrived;
    for (int t = 0; t < 100 && !arrived; ++t) arrived = nat.Pump(10);
    if (!arrived) return state.SkipWithError("nothing came through the relay");
    const std::vector<uint8_t> delivered = nat.lastChannelData;
    nat.sendToSocket = false;
    const StunEndpoint peer = wan.client.relayedAddress();
    const double now = Now();
    size_t bytes = 0;
    for (auto _ : state) {
        nat.client.SendTo(peer, payload);
        const auto data = nat.client.Receive(delivered, now);
        bytes += nat.lastSent + (data ? data->data.size() : 0);
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["wrapped_bytes"] = static_cast<double>(nat.lastSent);
}
BENCHMARK(BM_ChannelDataWrap)->Unit(benchmark::kNanosecond);

}  // namespace
