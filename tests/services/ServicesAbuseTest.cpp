// The services under clients that hold connections without using them or trickle requests that
// never end, and under requests built to be expensive: a well-formed request from an honest
// client is still answered.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LineClient.h"
#include "ServicesProcess.h"
#include "services/LookupServer.h"
#include "services/MatchmakerServer.h"

using namespace Services;
using Clock = std::chrono::steady_clock;

namespace {

// 2,000 connections that never send a byte, spread over 40 loopback addresses so that no cap
// per address refuses them, and 16 from one address that send a request one byte at a time and
// never finish it.
struct Abusers {
    std::vector<std::unique_ptr<LineClient>> idle, slow;
    std::string trickle;
    size_t sent = 0;

    Abusers(uint16_t port, std::string slowRequest) : trickle(std::move(slowRequest)) {
        for (int a = 0; a < 40; ++a) {
            const std::string from = "127.0.1." + std::to_string(a + 1);
            for (int i = 0; i < 50; ++i) idle.push_back(std::make_unique<LineClient>(port, from.c_str()));
        }
        for (int i = 0; i < 16; ++i) slow.push_back(std::make_unique<LineClient>(port, "127.0.0.3"));
    }
    /// One more byte on every slow connection.
    void Trickle() {
        for (auto& s : slow) s->Send(std::string(1, trickle[sent % trickle.size()]));
        ++sent;
    }
    size_t Connected() const {
        size_t n = 0;
        for (const auto& c : idle) n += c->connected();
        return n;
    }
};

/// Trickles for `seconds`, a byte every 200 ms (a bounded loop).
void HoldFor(Abusers& abusers, int seconds) {
    for (int i = 0; i < seconds * 5; ++i) {
        abusers.Trickle();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

double MillisecondsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A service process with the abusers on it for two seconds already.
struct AbusedService {
    ServicesProcess process;
    uint16_t port = 0;
    std::unique_ptr<Abusers> abusers;
    AbusedService(const char* subcommand, std::string slowRequest) : process(subcommand) {
        if (!RaiseDescriptorLimit(8192) || (port = process.ListeningPort()) == 0) return;
        abusers = std::make_unique<Abusers>(port, std::move(slowRequest));
        HoldFor(*abusers, 2);
    }
    bool ready() const { return abusers && abusers->Connected() == 2000u; }
};

TEST(ServicesAbuse, TheMatchmakerAnswersWhileTwoThousandIdleAndSixteenSlowConnectionsAreHeld) {
    AbusedService service("matchmaker", "1|slow|0,10,0|0,name,\"abcdefghijklmnopqrstuvwxyz");
    ASSERT_TRUE(service.ready()) << "the service did not start, or 2,100 descriptors are not to be had";
    LineClient honest(service.port, "127.0.0.1");
    ASSERT_TRUE(honest.connected());
    const auto asked = Clock::now();
    EXPECT_EQ(honest.Ask("1|honest|0,10,0"), "honest|");
    const double ms = MillisecondsSince(asked);
    RecordProperty("answer_ms", std::to_string(ms));
    std::printf("matchmaker answered in %.1f ms under abuse\n", ms);
    EXPECT_EQ(service.process.Terminate(), 0);
}

TEST(ServicesAbuse, TheLookupServiceAnswersWhileTwoThousandIdleAndSixteenSlowConnectionsAreHeld) {
    AbusedService service("lookup", "GET / HTTP/1.1\r\nX-Slow: abcdefghijklmnopqrstuvwxyz");
    ASSERT_TRUE(service.ready()) << "the service did not start, or 2,100 descriptors are not to be had";
    LineClient honest(service.port, "127.0.0.1");
    ASSERT_TRUE(honest.connected());
    const auto asked = Clock::now();
    ASSERT_TRUE(honest.Send("GET / HTTP/1.1\r\nHost: lookup\r\n\r\n"));
    const auto answer = honest.ReadToClose();
    const double ms = MillisecondsSince(asked);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer->substr(answer->size() - 9), "127.0.0.1");
    std::printf("lookup answered in %.1f ms under abuse\n", ms);
    EXPECT_EQ(service.process.Terminate(), 0);
}

struct RunningMatchmaker {
    explicit RunningMatchmaker(MatchmakerLimits limits) : server("127.0.0.1", 0, limits), thread([this] { server.Run(); }) {}
    ~RunningMatchmaker() {
        server.Stop();
        thread.join();
    }
    MatchmakerServer server;
    std::thread thread;
};

TEST(ServicesAbuse, IdleAndUnfinishedConnectionsAreClosedAndOneAddressHasItsCap) {
    RunningMatchmaker running(MatchmakerLimits{.maxConnectionsPerAddress = 2, .idleTimeout = 0.5, .lineTimeout = 0.5});
    const uint16_t port = running.server.port();
    LineClient idle(port, "127.0.0.5"), unfinished(port, "127.0.0.5"), third(port, "127.0.0.5");
    EXPECT_TRUE(third.ClosedByPeer());  // over its address's cap: closed at once
    LineClient other(port, "127.0.0.6");
    EXPECT_EQ(other.Ask("1|o|0,10,0"), "o|");
    unfinished.Send("1|u|0,1");
    EXPECT_TRUE(idle.ClosedByPeer());
    EXPECT_TRUE(unfinished.ClosedByPeer());
    LineClient again(port, "127.0.0.5");  // the address's slots are free again
    EXPECT_EQ(again.Ask("1|a|0,10,0"), "a|");
}

TEST(ServicesAbuse, AnExpensiveMatchListRequestIsAnsweredAtOnceAndTheNextOneToo) {
    RunningMatchmaker running(MatchmakerLimits{});
    const uint16_t port = running.server.port();
    LineClient asker(port, "127.0.0.8"), next(port, "127.0.0.9");
    // a literal run after "%" against long values of one letter is the worst case for a matcher
    // that backtracks: every start is tried to the end of the run
    const std::string value(15000, 'a');
    std::vector<std::unique_ptr<LineClient>> hosts;  // open to the end: the matches go with them
    for (int h = 0; h < 4; ++h) {
        const std::string from = "127.0.0." + std::to_string(20 + h);
        auto& host = *hosts.emplace_back(std::make_unique<LineClient>(port, from.c_str()));
        for (int i = 0; i < 16; ++i)
            ASSERT_NE(host.Ask("2|c" + std::to_string(i) + "|\"\",4|0,name,\"" + value + "\"").value_or("c|"), "c|");
    }
    const std::string pattern = "%" + std::string(7500, 'a') + "b";  // 7.5 KB: a line the server reads
    EXPECT_EQ(asker.Ask("1|x|0,10,0|0,name,\"" + pattern + "\",2"), "x|");  // refused: the pattern is too long
    const std::string worst = "%" + std::string(254, 'a');
    EXPECT_EQ(asker.Ask("1|y|0,10,0|0,name,\"" + worst + "b\",2"), "y|");  // within the limits: no match
    EXPECT_EQ(asker.Ask("1|z|0,10,0|0,name,\"" + worst + "%\",2").value_or("").substr(0, 6), "z|1,\"\"");
    EXPECT_EQ(next.Ask("1|n|0,1,0"), "n|1,\"\"");
}

}  // namespace
