// The direct path of a relayed pair, two ends wired to each other by hand: probing, the switch,
// keep-alive, the fall-back within 2 s of a cut and the later retry, and what it refuses.
#include <gtest/gtest.h>

#include "engine/net/turn/DirectPath.h"

using namespace Engine;
using namespace Engine::Turn;

namespace {

const StunEndpoint kHostAt{.address = 0x0A5A000B, .port = 40000};    // the host's router, as seen from outside
const StunEndpoint kClientAt{.address = 0x0A5A000C, .port = 41000};
const StunEndpoint kNowhere{.address = 0xC0A80105, .port = 7777};     // a local address of another network

/// Two ends of one pair; `cut` drops everything between them, as a router that lost the mapping.
struct Pair {
    bool cut = false;
    std::vector<std::pair<StunEndpoint, Bytes>> toHost, toClient;
    DirectPath host{{}, 77, [this](const StunEndpoint& to, std::span<const uint8_t> d) {
                        if (!cut && to == kClientAt) toClient.emplace_back(kHostAt, Bytes(d.begin(), d.end()));
                    }};
    DirectPath client{{}, 77, [this](const StunEndpoint& to, std::span<const uint8_t> d) {
                          if (!cut && to == kHostAt) toHost.emplace_back(kClientAt, Bytes(d.begin(), d.end()));
                      }};
    int probesSent = 0;

    void Step(double now) {
        host.Tick(now);
        client.Tick(now);
        Deliver(toHost, host, now);
        Deliver(toClient, client, now);
    }
    void Deliver(std::vector<std::pair<StunEndpoint, Bytes>>& queue, DirectPath& to, double now) {
        auto batch = std::move(queue);
        queue.clear();
        for (auto& [from, d] : batch) {
            ++probesSent;
            if (const auto probe = ParseProbe(d)) to.HandleProbe(*probe, from, now);
        }
    }
};

TEST(DirectPath, BothEndsSwitchOnceTheirProbesAreAnswered) {
    Pair p;
    std::vector<StunEndpoint> switched;
    p.host.onSwitched = p.client.onSwitched = [&](const StunEndpoint& at) { switched.push_back(at); };
    p.host.SetRemoteCandidates({kNowhere, kClientAt}, 0);
    p.client.SetRemoteCandidates({kNowhere, kHostAt}, 0);
    for (double now = 0; now < 0.5 && switched.size() < 2; now += 0.02) p.Step(now);
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(p.host.path(), kClientAt);
    EXPECT_EQ(p.client.path(), kHostAt);
    EXPECT_TRUE(p.host.Proven(kClientAt));
    EXPECT_FALSE(p.host.Proven(kNowhere));
}

TEST(DirectPath, ProbingIsBoundedWhenNothingAnswers) {
    Pair p;
    p.cut = true;
    size_t sent = 0;
    DirectPath lone({}, 5, [&](const StunEndpoint&, std::span<const uint8_t>) { ++sent; });
    lone.SetRemoteCandidates({kHostAt, kNowhere}, 0);
    for (double now = 0; now < 10; now += 0.01) lone.Tick(now);
    EXPECT_EQ(sent, 2u * 20);  // 20 rounds to each candidate, then quiet until the retry
    EXPECT_FALSE(lone.path());
    for (double now = 10; now < 20; now += 0.01) lone.Tick(now);
    EXPECT_EQ(sent, 2u * 40) << "one new attempt after the retry time";
}

TEST(DirectPath, ACutPathFallsBackWithinTwoSecondsAndIsTriedAgainLater) {
    Pair p;
    int fellBack = 0, switches = 0;
    p.host.onFellBack = p.client.onFellBack = [&] { ++fellBack; };
    p.host.onSwitched = p.client.onSwitched = [&](const StunEndpoint&) { ++switches; };
    p.host.SetRemoteCandidates({kClientAt}, 0);
    p.client.SetRemoteCandidates({kHostAt}, 0);
    double now = 0;
    for (; now < 5; now += 0.02) p.Step(now);
    ASSERT_EQ(switches, 2);
    EXPECT_EQ(fellBack, 0) << "keep-alives hold the path";
    p.cut = true;
    const double cutAt = now;
    while (fellBack < 2 && now < cutAt + 5) p.Step(now += 0.02);
    EXPECT_EQ(fellBack, 2);
    EXPECT_LE(now - cutAt, 2.0);
    EXPECT_FALSE(p.host.path());
    EXPECT_FALSE(p.host.Proven(kClientAt)) << "nothing more is taken from it";
    p.cut = false;
    while (switches < 4 && now < cutAt + 30) p.Step(now += 0.02);
    EXPECT_EQ(switches, 4) << "a later attempt finds the path again";
}

TEST(DirectPath, ProbesOfAnotherSessionOrAnswersToNoQuestionAreIgnored) {
    std::vector<Bytes> sent;
    DirectPath path({}, 77, [&](const StunEndpoint&, std::span<const uint8_t> d) { sent.emplace_back(d.begin(), d.end()); });
    path.SetRemoteCandidates({kHostAt}, 0);
    const size_t asked = sent.size();
    path.HandleProbe({.answer = false, .sessionId = 78, .token = 1}, kNowhere, 0.01);
    EXPECT_EQ(sent.size(), asked) << "another session's question goes unanswered";
    EXPECT_FALSE(path.Proven(kNowhere));
    path.HandleProbe({.answer = true, .sessionId = 77, .token = 12345}, kHostAt, 0.01);
    EXPECT_FALSE(path.path()) << "an answer to a token never asked";
    const auto ours = ParseProbe(sent.back());
    ASSERT_TRUE(ours);
    path.HandleProbe({.answer = true, .sessionId = 77, .token = ours->token}, kNowhere, 0.01);
    EXPECT_FALSE(path.path()) << "the right token from the wrong address";
    path.HandleProbe({.answer = true, .sessionId = 77, .token = ours->token}, kHostAt, 0.01);
    EXPECT_EQ(path.path(), kHostAt);
}

TEST(DirectPath, CandidateAndProbeMessagesAreCheckedToTheByte) {
    const CandidateMessage m{.sessionId = 0x0102030405060708, .candidates = {kHostAt, kNowhere}};
    const Bytes b = WriteCandidates(m);
    const auto back = ParseCandidates(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sessionId, m.sessionId);
    EXPECT_EQ(back->candidates, m.candidates);
    Bytes tooMany = b;
    tooMany[12] = 9;
    Bytes zeroPort = b;
    zeroPort[17] = zeroPort[18] = 0;
    struct Case {
        const char* name;
        Bytes bytes;
    } bad[] = {{"cut short", Bytes(b.begin(), b.end() - 1)},
               {"one byte more", [&] { Bytes x = b; x.push_back(0); return x; }()},
               {"count above eight", tooMany},
               {"port zero", zeroPort},
               {"no magic", Bytes(b.size(), 0)}};
    for (const auto& c : bad) EXPECT_FALSE(ParseCandidates(c.bytes)) << c.name;

    const Bytes probe = WriteProbe({.answer = true, .sessionId = 9, .token = 10});
    EXPECT_EQ(probe.size(), kProbeSize);
    EXPECT_TRUE(ParseProbe(probe));
    Bytes badKind = probe;
    badKind[4] = 2;
    EXPECT_FALSE(ParseProbe(badKind));
    EXPECT_FALSE(ParseProbe(Bytes(probe.begin(), probe.end() - 1)));
}

}  // namespace
