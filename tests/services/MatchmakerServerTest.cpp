#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "LineClient.h"
#include "services/LookupServer.h"
#include "services/MatchmakerServer.h"

using namespace Services;

namespace {

struct RunningServer {
    explicit RunningServer(MatchmakerLimits limits = {}) : server("127.0.0.1", 0, limits), thread([this] { server.Run(); }) {}
    ~RunningServer() {
        server.Stop();
        thread.join();
    }
    MatchmakerServer server;
    std::thread thread;
};

TEST(MatchmakerServer, PipelinedAndSplitRequestsOverLoopback) {
    RunningServer running;
    LineClient host(running.server.port()), guest(running.server.port());
    ASSERT_TRUE(host.connected() && guest.connected());
    // two requests in one write are answered in order
    ASSERT_TRUE(host.Send("2|a|\"\",4|0,name,\"R\"\n2|b|\"\",4\n"));
    EXPECT_EQ(host.ReadLine(), "a|1,1");
    EXPECT_EQ(host.ReadLine(), "b|2,2");
    // a request split over two writes, with a keep-alive in between lines
    ASSERT_TRUE(guest.Send("\n1|c|0,10"));
    ASSERT_TRUE(guest.Send(",1\n"));
    EXPECT_EQ(guest.ReadLine(), R"(c|1,"",1|0,name,"R"|2,"",0)");
    // a line without a transaction id gets no answer; the next request still does
    ASSERT_TRUE(guest.Send("bad line\n"));
    EXPECT_EQ(guest.Ask("0|d|1,1"), R"(d|1,1|0,name,"R")");
}

TEST(MatchmakerServer, AMatchGoesWithItsCreatorsConnection) {
    RunningServer running;
    LineClient guest(running.server.port());
    {
        LineClient host(running.server.port());
        EXPECT_EQ(host.Ask("2|a|\"\",4"), "a|1,1");
    }
    std::optional<std::string> listed;
    for (int attempt = 0; attempt < 200; ++attempt) {  // the close reaches the server's loop soon
        listed = guest.Ask("1|l|0,10,0");
        if (listed == "l|") break;
    }
    EXPECT_EQ(listed, "l|");
}

TEST(MatchmakerServer, OverlongLinesAndExtraConnectionsAreClosed) {
    RunningServer running(MatchmakerLimits{.maxLineLength = 1024, .maxConnections = 1});
    LineClient first(running.server.port());
    EXPECT_EQ(first.Ask("2|a|\"\",4"), "a|1,1");
    LineClient second(running.server.port());
    EXPECT_EQ(second.ReadLine(), std::nullopt);  // refused: closed at once
    first.Send(std::string(2048, 'x'));
    EXPECT_EQ(first.ReadLine(), std::nullopt);
    LineClient third(running.server.port());  // the slot is free again
    EXPECT_EQ(third.Ask("1|l|0,10,0"), "l|");
}

TEST(LookupServer, AnswersWithTheCallersAddress) {
    LookupServer lookup("127.0.0.1", 0);
    std::thread thread([&] { lookup.Run(); });
    httplib::Client client("127.0.0.1", lookup.port());
    auto response = client.Get("/");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "127.0.0.1");
    lookup.Stop();
    thread.join();
}

}  // namespace
