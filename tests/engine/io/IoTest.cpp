/*
 * Exercises TCP connections, host lookup, HTTP requests and address helpers against real sockets
 * on the loopback interface. Operations are begun and then polled, so the tests drive them through
 * PollUntil, which takes the place of a frame loop. Connects and lookups are begun, waited for
 * until they are no longer pending, and then ended, which is where a failed connect throws its
 * SocketError. Listener is the plain socket at the other end of the TCP tests and also yields
 * ports that refuse connections, while HttpFixture runs an HTTP server on a thread of its own.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/io/HostLookup.h"
#include "engine/io/HttpRequest.h"
#include "engine/io/IpAddress.h"
#include "engine/io/NetworkInterfaces.h"
#include "engine/io/TcpConnection.h"

using namespace Engine;

namespace {

// Polls `done` as a frame loop would, bounded in polls and in wall time (a loaded machine may
// take a while to run the resolver's thread).
bool PollUntil(const std::function<bool()>& done, int maxPolls = 10000000) {
    // The steady clock keeps a change of the system time from shortening or stretching the ten
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < maxPolls && std::chrono::steady_clock::now() < deadline; ++i) {
        if (done()) return true;
        std::this_thread::yield();
    }
    // One last look after a limit is reached, so a condition that came true during the final yield
    // still counts.
    return done();
}

// A loopback TCP listener on a port the system picks, holding at most one accepted peer. It owns
// both descriptors, and -1 marks one that is not open.
struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port stays 0 and bind picks a free one, which getsockname reads back
        // below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    // A test that closes the peer itself must set it to -1. Otherwise the number would be closed
    // twice, and by then it may belong to another descriptor.
    ~Listener() {
        if (peer >= 0) ::close(peer);
        if (fd >= 0) ::close(fd);
    }
    // Blocks until a connection is waiting, so callers connect first.
    void AcceptOne() { peer = ::accept(fd, nullptr, nullptr); }
    int fd = -1, peer = -1;
    uint16_t port = 0;
};

TEST(TcpConnection, ConnectWriteReadAndPeerClose) {
    Listener listener;
    TcpConnection connection;
    connection.BeginConnect("127.0.0.1", listener.port);
    ASSERT_TRUE(PollUntil([&] { return !connection.connectPending(); }));
    connection.EndConnect();
    ASSERT_TRUE(connection.connected());
    // The system completes the handshake from the listen backlog, so the client can be connected
    // before this call, which then returns at once.
    listener.AcceptOne();

    // Both writes are begun before the first Poll, so the second has to wait its turn behind the
    // first.
    auto first = connection.BeginWrite("one|");
    auto second = connection.BeginWrite("two\n");
    ASSERT_TRUE(PollUntil([&] { connection.Poll(); return first->done && second->done; }));
    EXPECT_FALSE(first->error);
    char received[16] = {};
    size_t got = 0;
    // TCP keeps no message borders, so the 4 + 4 bytes may arrive in several pieces. The loop
    // gathers until all 8 are there.
    while (got < 8) {
        const ssize_t n = ::recv(listener.peer, received + got, sizeof received - got, 0);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(std::string(received, got), "one|two\n");  // queued writes keep their order

    EXPECT_EQ(connection.Available(), 0u);
    ::send(listener.peer, "answer", 6, 0);
    ASSERT_TRUE(PollUntil([&] { return connection.Available() == 6; }));
    // Smaller than the 6 bytes waiting: the read takes "answ" and leaves "er", the 2 bytes
    // expected after the peer has closed.
    char buffer[4];
    auto read = connection.BeginRead(buffer, sizeof buffer);
    ASSERT_TRUE(PollUntil([&] { connection.Poll(); return read->done; }));
    EXPECT_EQ(std::string(buffer, read->bytes), "answ");

    ::close(listener.peer);
    // Keeps the destructor from closing the same descriptor again.
    listener.peer = -1;
    // the rest of the data is still readable before the close shows
    ASSERT_TRUE(PollUntil([&] { return connection.Available() == 2; }));
    read = connection.BeginRead(buffer, sizeof buffer);
    ASSERT_TRUE(PollUntil([&] { connection.Poll(); return read->done; }));
    EXPECT_TRUE(PollUntil([&] { return connection.Available() == 0 && !connection.connected(); }));
    EXPECT_THROW(connection.BeginWrite("x"), SocketError);
}

TEST(TcpConnection, RefusedConnectIsASocketError) {
    uint16_t port = 0;
    {
        Listener closed;  // a port that was free a moment ago and has no listener now
        port = closed.port;
    }
    TcpConnection connection;
    connection.BeginConnect("127.0.0.1", port);
    ASSERT_TRUE(PollUntil([&] { return !connection.connectPending(); }));
    EXPECT_THROW(connection.EndConnect(), SocketError);
    EXPECT_FALSE(connection.connected());
    EXPECT_THROW(connection.BeginWrite("x"), SocketError);

    TcpConnection bad;
    // Text that is no address does not throw here. The connect is over at once, and EndConnect
    // reports the failure.
    bad.BeginConnect("not an address", 1);
    EXPECT_FALSE(bad.connectPending());
    EXPECT_THROW(bad.EndConnect(), SocketError);
}

TEST(HostLookup, AddressesResolveToThemselves) {
    HostLookup lookup;
    lookup.Begin("127.0.0.1");
    ASSERT_TRUE(PollUntil([&] { return !lookup.pending(); }));
    const auto results = lookup.End();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front().address, "127.0.0.1");
    EXPECT_EQ(results.front().family, AddressFamily::IPv4);

    // The same object serves a second lookup once the first has been ended.
    lookup.Begin("::1");
    ASSERT_TRUE(PollUntil([&] { return !lookup.pending(); }));
    EXPECT_EQ(lookup.End().front().family, AddressFamily::IPv6);
}

// Binds in the constructor, before the thread starts, so the port is known by the time a test
// builds its URL.
struct HttpFixture : ::testing::Test {
    HttpFixture() {
        // The space and the newline around the address show that the body reaches the caller
        // untrimmed.
        server.Get("/ip", [](const httplib::Request&, httplib::Response& r) { r.set_content(" 127.0.0.1\n", "text/plain"); });
        // Puts the header in front of the body, so one reply proves that both arrived.
        server.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.get_header_value("SOAPAction") + ":" + q.body, "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        // This call blocks while the server runs, hence the thread.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~HttpFixture() override {
        // Stopping makes the blocking listen call return. Joining first would wait forever.
        server.stop();
        thread.join();
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    static bool Finish(HttpRequest& request) { return PollUntil([&] { return request.Poll(); }); }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

TEST_F(HttpFixture, GetAndPostOverLoopback) {
    auto get = HttpRequest::Get(Url("/ip"), {.noProxy = true});
    ASSERT_TRUE(Finish(*get));
    EXPECT_TRUE(get->succeeded()) << get->error();
    EXPECT_EQ(get->status(), 200);
    EXPECT_EQ(get->body(), " 127.0.0.1\n");

    // Headers are given as whole "Name: value" lines. The quotes belong to the value and come back
    // unchanged in the echo.
    auto post = HttpRequest::Post(Url("/echo"), "<x/>", {.headers = {"SOAPAction: \"Set\""}, .noProxy = true});
    ASSERT_TRUE(Finish(*post));
    EXPECT_EQ(post->body(), "\"Set\":<x/>");

    // A 404 is still a completed exchange: succeeded() tells whether an answer came, status() what
    // it said.
    auto missing = HttpRequest::Get(Url("/nothing"), {.noProxy = true});
    ASSERT_TRUE(Finish(*missing));
    EXPECT_TRUE(missing->succeeded());
    EXPECT_EQ(missing->status(), 404);
}

TEST(HttpRequest, RefusedConnectionFinishesWithAnError) {
    uint16_t port = 0;
    {
        Listener closed;
        port = closed.port;
    }
    auto request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/", {.noProxy = true});
    ASSERT_TRUE(PollUntil([&] { return request->Poll(); }));
    EXPECT_FALSE(request->succeeded());
    EXPECT_FALSE(request->error().empty());
}

TEST(NetworkInterfaces, TheFirstLocalAddressIsNeverALoopbackAddress) {
    for (const AddressFamily family : {AddressFamily::IPv4, AddressFamily::IPv6}) {
        const std::string local = FirstLocalAddress(family);
        const std::string reachable = FirstReachableAddress(family);
        // Empty when the machine has no address of this family beyond loopback. The reachable
        // address then falls back to loopback, otherwise the two are the same.
        if (local.empty()) {
            EXPECT_EQ(reachable, family == AddressFamily::IPv4 ? "127.0.0.1" : "::1");
            continue;
        }
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_NE(local.rfind("127.", 0), 0u) << local;
        EXPECT_NE(local, "::1");
        EXPECT_EQ(reachable, local);
        EXPECT_TRUE(CanonicalIpAddress(local)) << local;
    }
    for (const auto& a : ListInterfaceAddresses()) {
        const bool loopbackAddress = a.address.rfind("127.", 0) == 0 || a.address == "::1";
        // Checks one direction only: a loopback address must be flagged as such, but a flagged
        // entry may carry some other address.
        EXPECT_TRUE(!loopbackAddress || a.loopback) << a.interfaceName;
    }
}

TEST(HttpRequest, LoopbackUrls) {
    // The answer depends on the host part alone. All of 127.x.x.x counts, and user names, ports
    // and a missing scheme do not disturb it. A host name that merely begins with "127.", the
    // address ::10 that begins like ::1, and a loopback address in the query do not count.
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/dbhand.asmx", true}, {"http://127.3.4.5/", true},
        {"https://localhost/x", true},                {"http://[::1]:9000/", true},
        {"http://user@127.0.0.1/", true},             {"127.0.0.1:80", true},
        {"http://127.evil.example/", false},          {"http://203.0.113.5/", false},
        {"http://[::10]/", false},                     {"http://example.com/?127.0.0.1", false},
    };
    for (const auto& [url, loopback] : cases) EXPECT_EQ(IsLoopbackUrl(url), loopback) << url;
}

}  // namespace
