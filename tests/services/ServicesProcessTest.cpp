// The shipped executable as a real process: it listens where asked, serves, and stops on SIGTERM.
#include <gtest/gtest.h>

#include <httplib.h>

#include "LineClient.h"
#include "ServicesProcess.h"

namespace {

using Services::ServicesProcess;

TEST(ServicesProcess, MatchmakerServesAndStops) {
    ServicesProcess process("matchmaker");
    const uint16_t port = process.ListeningPort();
    ASSERT_NE(port, 0);
    Services::LineClient client(port);
    EXPECT_EQ(client.Ask("2|a|\"\",4|0,name,\"Room\""), "a|1,1");
    EXPECT_EQ(client.Ask("1|b|0,10,1"), "b|1,\"\",1|0,name,\"Room\"");
    EXPECT_EQ(process.Terminate(), 0);
}

TEST(ServicesProcess, LookupServesAndStops) {
    ServicesProcess process("lookup");
    const uint16_t port = process.ListeningPort();
    ASSERT_NE(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto response = client.Get("/");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "127.0.0.1");
    EXPECT_EQ(process.Terminate(), 0);
}

}  // namespace
