#include "engine/net/turn/DirectPath.h"

#include <algorithm>
#include <cstring>

namespace Engine::Turn {

namespace {
constexpr uint8_t kCandidatesMagic[4] = {'R', 'K', 'C', '1'};
constexpr uint8_t kProbeMagic[4] = {'R', 'K', 'P', '1'};
constexpr size_t kAskedLimit = 64;

void Put(Bytes& b, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t Get(std::span<const uint8_t> b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
    return v;
}
}  // namespace

bool LooksLikeCandidates(std::span<const uint8_t> d) {
    return d.size() >= 4 && std::memcmp(d.data(), kCandidatesMagic, 4) == 0;
}

std::optional<CandidateMessage> ParseCandidates(std::span<const uint8_t> d) {
    if (!LooksLikeCandidates(d) || d.size() < 13) return std::nullopt;
    const size_t count = d[12];
    if (count > kMaxCandidates || d.size() != 13 + count * 6) return std::nullopt;
    CandidateMessage m{.sessionId = Get(d, 4, 8)};
    for (size_t i = 0; i < count; ++i) {
        const StunEndpoint e{.address = static_cast<uint32_t>(Get(d, 13 + i * 6, 4)),
                             .port = static_cast<uint16_t>(Get(d, 17 + i * 6, 2))};
        if (e.address == 0 || e.port == 0) return std::nullopt;
        m.candidates.push_back(e);
    }
    return m;
}

Bytes WriteCandidates(const CandidateMessage& m) {
    Bytes b(kCandidatesMagic, kCandidatesMagic + 4);
    Put(b, m.sessionId, 8);
    const size_t count = std::min(m.candidates.size(), kMaxCandidates);
    b.push_back(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        Put(b, m.candidates[i].address, 4);
        Put(b, m.candidates[i].port, 2);
    }
    return b;
}

bool LooksLikeProbe(std::span<const uint8_t> d) {
    return d.size() == kProbeSize && std::memcmp(d.data(), kProbeMagic, 4) == 0;
}

std::optional<Probe> ParseProbe(std::span<const uint8_t> d) {
    if (!LooksLikeProbe(d) || d[4] > 1) return std::nullopt;
    return Probe{.answer = d[4] == 1, .sessionId = Get(d, 5, 8), .token = Get(d, 13, 8)};
}

Bytes WriteProbe(const Probe& p) {
    Bytes b(kProbeMagic, kProbeMagic + 4);
    b.push_back(p.answer ? 1 : 0);
    Put(b, p.sessionId, 8);
    Put(b, p.token, 8);
    return b;
}

DirectPath::DirectPath(DirectPathConfig config, uint64_t sessionId, Sender send)
    : config_(config), sessionId_(sessionId), send_(std::move(send)), random_(std::random_device{}()) {}

uint64_t DirectPath::NewToken() { return random_(); }

void DirectPath::SetRemoteCandidates(std::vector<StunEndpoint> candidates, double now) {
    if (candidates.size() > kMaxCandidates) candidates.resize(kMaxCandidates);
    remote_ = std::move(candidates);
    if (path_) return;
    roundsLeft_ = config_.probeRounds;
    nextRound_ = now;
    Tick(now);
}

void DirectPath::SendProbes(double now) {
    for (const StunEndpoint& to : remote_) {
        const uint64_t token = NewToken();
        asked_.emplace_back(token, to);
        send_(to, WriteProbe({.answer = false, .sessionId = sessionId_, .token = token}));
    }
    if (asked_.size() > kAskedLimit) asked_.erase(asked_.begin(), asked_.end() - kAskedLimit);
    nextRound_ = now + config_.probeInterval;
}

void DirectPath::HandleProbe(const Probe& probe, const StunEndpoint& from, double now) {
    if (probe.sessionId != sessionId_) return;
    if (!probe.answer) {
        // whoever knows the session id has it from the relayed session: its address may send
        if (std::find(provenSources_.begin(), provenSources_.end(), from) == provenSources_.end() &&
            provenSources_.size() < kAskedLimit)
            provenSources_.push_back(from);
        send_(from, WriteProbe({.answer = true, .sessionId = sessionId_, .token = probe.token}));
        return;
    }
    auto it = std::find_if(asked_.begin(), asked_.end(), [&](const auto& a) { return a.first == probe.token; });
    if (it == asked_.end() || it->second != from) return;  // an answer to no question of ours, or from elsewhere
    asked_.erase(it);
    lastAnswer_ = now;
    if (std::find(provenSources_.begin(), provenSources_.end(), from) == provenSources_.end() &&
        provenSources_.size() < kAskedLimit)
        provenSources_.push_back(from);
    if (!path_) {
        path_ = from;
        roundsLeft_ = 0;
        nextKeepAlive_ = now + config_.keepAlive;
        if (onSwitched) onSwitched(from);
    }
}

void DirectPath::Tick(double now) {
    if (path_) {
        if (now - lastAnswer_ > config_.lostAfter) {
            path_.reset();
            provenSources_.clear();
            asked_.clear();
            retryAt_ = now + config_.retryAfter;
            if (onFellBack) onFellBack();
            return;
        }
        if (now >= nextKeepAlive_) {
            const uint64_t token = NewToken();
            asked_.emplace_back(token, *path_);
            if (asked_.size() > kAskedLimit) asked_.erase(asked_.begin());
            send_(*path_, WriteProbe({.answer = false, .sessionId = sessionId_, .token = token}));
            nextKeepAlive_ = now + config_.keepAlive;
        }
        return;
    }
    if (roundsLeft_ > 0 && now >= nextRound_) {
        --roundsLeft_;
        SendProbes(now);
        if (roundsLeft_ == 0) retryAt_ = now + config_.retryAfter;
        return;
    }
    if (roundsLeft_ == 0 && retryAt_ >= 0 && now >= retryAt_ && !remote_.empty()) {
        retryAt_ = -1;
        roundsLeft_ = config_.probeRounds;
        nextRound_ = now;
    }
}

bool DirectPath::Proven(const StunEndpoint& from) const {
    return std::find(provenSources_.begin(), provenSources_.end(), from) != provenSources_.end();
}

}  // namespace Engine::Turn
