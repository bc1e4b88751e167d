#pragma once
// The direct path of one pair of peers that reach each other through the relay: once the relayed
// session is up, each side tells the other its candidates (the address the relay saw it at, and its
// local addresses) over the relayed path; then both probe each other's candidates at once. A probe
// answered proves the pair both ways, and what ENet sends the peer goes straight to that address
// from then on, under the same ENet peer. Keep-alive probes watch the path; when they stop being
// answered the pair is back on the relay within 2 s, and tries again later. Only an address that
// sent a probe carrying the pair's session id is taken on the direct path.
//   candidates (over the relay): "RKC1", session id (8), count (1, at most 8), count x {IPv4 (4), port (2)}
//   probe (direct): "RKP1", kind (1: 0 asks, 1 answers), session id (8), token (8)
// All numbers in network order.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "engine/net/Wire.h"
#include "engine/net/turn/StunEndpoint.h"

namespace Engine::Turn {

inline constexpr size_t kMaxCandidates = 8;
inline constexpr size_t kProbeSize = 21;

struct CandidateMessage {
    uint64_t sessionId = 0;
    std::vector<StunEndpoint> candidates;
};
bool LooksLikeCandidates(std::span<const uint8_t> datagram);
std::optional<CandidateMessage> ParseCandidates(std::span<const uint8_t> datagram);
Bytes WriteCandidates(const CandidateMessage& message);

struct Probe {
    bool answer = false;
    uint64_t sessionId = 0;
    uint64_t token = 0;
};
bool LooksLikeProbe(std::span<const uint8_t> datagram);
std::optional<Probe> ParseProbe(std::span<const uint8_t> datagram);
Bytes WriteProbe(const Probe& probe);

struct DirectPathConfig {
    double probeInterval = 0.1;   ///< [Units: s] between probe rounds to every candidate
    int probeRounds = 20;         ///< rounds per attempt (2 s of probing)
    double keepAlive = 0.4;       ///< [Units: s] between keep-alive probes on the path
    double lostAfter = 1.5;       ///< [Units: s] without an answer before the pair falls back
    double retryAfter = 15;       ///< [Units: s] before a new attempt after a failed or lost one
};

class DirectPath {
public:
    using Sender = std::function<void(const StunEndpoint& to, std::span<const uint8_t> datagram)>;

    DirectPath(DirectPathConfig config, uint64_t sessionId, Sender send);

    uint64_t sessionId() const { return sessionId_; }
    /// The other side's candidates: probing starts.
    void SetRemoteCandidates(std::vector<StunEndpoint> candidates, double now);
    /// A probe of this pair from `from` (session id checked by the caller): answers a question,
    /// takes an answer to one of ours.
    void HandleProbe(const Probe& probe, const StunEndpoint& from, double now);
    void Tick(double now);

    /// Where ENet's datagrams to the peer go; none while relayed.
    const std::optional<StunEndpoint>& path() const { return path_; }
    /// Whether datagrams from `from` may be taken on the direct path.
    bool Proven(const StunEndpoint& from) const;

    std::function<void(const StunEndpoint& path)> onSwitched;
    std::function<void()> onFellBack;

private:
    void SendProbes(double now);
    uint64_t NewToken();

    DirectPathConfig config_;
    uint64_t sessionId_;
    Sender send_;
    std::mt19937_64 random_;
    std::vector<StunEndpoint> remote_;
    std::vector<std::pair<uint64_t, StunEndpoint>> asked_;  ///< tokens of probes in flight
    std::vector<StunEndpoint> provenSources_;
    std::optional<StunEndpoint> path_;
    int roundsLeft_ = 0;
    double nextRound_ = 0;
    double lastAnswer_ = 0;
    double nextKeepAlive_ = 0;
    double retryAt_ = -1;
};

}  // namespace Engine::Turn
