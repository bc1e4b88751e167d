// The shipped executable as a real process: it listens where asked, serves, and stops on SIGTERM.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "LineClient.h"
#include "ServicesProcess.h"

namespace {

using Services::ServicesProcess;

TEST(ServicesProcess, MatchmakerServesAndStops) {
    ServicesProcess process("matchmaker");
    // The child is started with port 0, which lets the system choose, so the real port is read
    // from its output. Waiting for that line also means the server is listening before the client
    // connects.
    const uint16_t port = process.ListeningPort();
    ASSERT_NE(port, 0);
    Services::LineClient client(port);
    EXPECT_EQ(client.Ask("2|a|\"\",4|0,name,\"Room\""), "a|1,1");
    EXPECT_EQ(client.Ask("1|b|0,10,1"), "b|1,\"\",1|0,name,\"Room\"");
    // Terminate gives 0 just when the process exits by itself with status 0 after SIGTERM; death
    // by the signal would give -1.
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

TEST(ServicesProcess, RegistryServesWithThePasswordOfItsFileAndStops) {
    // The process id in the name keeps test runs side by side from sharing a file.
    const std::string passwordFile = ::testing::TempDir() + "registry-password-" + std::to_string(::getpid());
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the server starts. The line feed is not part of the password, as the first fetch below is
    // accepted without it.
    std::ofstream(passwordFile) << "s3cret&\n";
    ServicesProcess process("registry", {"--password-file", passwordFile, "--namespace", "urn:test"});
    const uint16_t port = process.ListeningPort();
    ASSERT_NE(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto fetch = [&](const std::string& password) {
        return client.Post("/dbhand.asmx",
                           R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)"
                           R"(<GetSingleConf xmlns="urn:test"><DBserver>stats.mdb</DBserver><mID>1</mID><Password>)" +
                               password + "</Password></GetSingleConf></s:Body></s:Envelope>",
                           "text/xml; charset=utf-8");
    };
    auto good = fetch("s3cret&amp;");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    auto bad = fetch("&amp;&amp;*&amp;&amp;^++q");  // the built-in default no longer opens it
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 500);
    EXPECT_EQ(process.Terminate(), 0);
    std::remove(passwordFile.c_str());
}

}  // namespace
