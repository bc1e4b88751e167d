// The relay client against a real coturn on loopback: allocation with the credential exchange,
// refused credentials, and two clients of one relay reaching each other relayed-to-relayed, as
// a host and its players do.
#include <gtest/gtest.h>

#include "LocalRelay.h"
#include "engine/net/turn/TurnClient.h"

using namespace Engine;
using namespace Engine::Turn;
using Engine::Testing::LocalRelay;

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// A relay client on a UDP socket of its own.
struct SocketClient {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in server{};
    std::unique_ptr<TurnClient> client;
    std::vector<std::string> failures;
    std::vector<Bytes> received;

    SocketClient(const LocalRelay& relay, const std::string& password) {
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(relay.port());
        TurnClientConfig c{.server = {.address = 0x7F000001, .port = relay.port()}, .user = LocalRelay::kUser, .password = password};
        client = std::make_unique<TurnClient>(c, [this](std::span<const uint8_t> d) {
            sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
        });
        client->onFailure = [this](const std::string& t) { failures.push_back(t); };
    }
    ~SocketClient() { close(fd); }

    void Pump() {
        uint8_t buffer[2048];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            if (auto data = client->Receive(std::span(buffer, static_cast<size_t>(n)), Now()))
                received.emplace_back(data->data.begin(), data->data.end());
        }
        client->Tick(Now());
    }
};

/// Pumps every client until `done` holds, for at most 10 s of wall time (coturn runs on it).
template <class... C>
bool PumpUntil(const std::function<bool()>& done, C&... clients) {
    const double deadline = Now() + 10;
    while (Now() < deadline) {
        (clients.Pump(), ...);
        if (done()) return true;
        pollfd none{};
        poll(&none, 0, 2);
    }
    return done();
}

#define REQUIRE_RELAY(relay) \
    if (!(relay).ok()) GTEST_SKIP() << (relay).error()

TEST(TurnRelay, AllocatesOnCoturnWithLongTermCredentials) {
    LocalRelay relay;
    REQUIRE_RELAY(relay);
    SocketClient a(relay, LocalRelay::kPassword);
    a.client->Allocate(Now());
    ASSERT_TRUE(PumpUntil([&] { return a.client->state() != TurnClient::State::Allocating; }, a));
    ASSERT_EQ(a.client->state(), TurnClient::State::Allocated) << (a.failures.empty() ? "" : a.failures[0]);
    EXPECT_EQ(a.client->relayedAddress().AddressText(), "127.0.0.1");
    EXPECT_NE(a.client->relayedAddress().port, 0);
    EXPECT_EQ(a.client->mappedAddress().AddressText(), "127.0.0.1");
    EXPECT_EQ(a.client->drops().Total(), 0u);
}

TEST(TurnRelay, AWrongPasswordIsRefusedAfterTheChallenge) {
    LocalRelay relay;
    REQUIRE_RELAY(relay);
    SocketClient a(relay, "not-the-password");
    a.client->Allocate(Now());
    ASSERT_TRUE(PumpUntil([&] { return !a.failures.empty(); }, a));
    EXPECT_NE(a.failures[0].find("refused the credentials of user 'player'"), std::string::npos) << a.failures[0];
    EXPECT_EQ(a.failures[0].find("not-the-password"), std::string::npos);
}

TEST(TurnRelay, TwoAllocationsOfOneRelayReachEachOtherOverChannels) {
    LocalRelay relay;
    REQUIRE_RELAY(relay);
    SocketClient host(relay, LocalRelay::kPassword), player(relay, LocalRelay::kPassword);
    host.client->Allocate(Now());
    player.client->Allocate(Now());
    auto allocated = [](SocketClient& c) { return c.client->state() == TurnClient::State::Allocated; };
    ASSERT_TRUE(PumpUntil([&] { return allocated(host) && allocated(player); }, host, player));
    // the host lets in whatever comes through the relay's own address: every player's allocation
    bool permitted = false;
    host.client->onPermitted = [&](uint32_t) { permitted = true; };
    host.client->Permit(host.client->relayedAddress().address, Now());
    player.client->BindChannel(host.client->relayedAddress(), Now());
    ASSERT_TRUE(PumpUntil([&] { return permitted && player.client->ChannelBound(host.client->relayedAddress()); }, host, player));

    const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    player.client->SendTo(host.client->relayedAddress(), hello);
    ASSERT_TRUE(PumpUntil([&] { return !host.received.empty(); }, host, player));
    EXPECT_EQ(host.received[0], Bytes(std::begin(hello), std::end(hello)));

    // the host answers over a channel of its own to the player's relayed address
    host.client->BindChannel(player.client->relayedAddress(), Now());
    ASSERT_TRUE(PumpUntil([&] { return host.client->ChannelBound(player.client->relayedAddress()); }, host, player));
    const uint8_t welcome[] = {'w', 'e', 'l', 'c', 'o', 'm', 'e'};
    host.client->SendTo(player.client->relayedAddress(), welcome);
    ASSERT_TRUE(PumpUntil([&] { return !player.received.empty(); }, host, player));
    EXPECT_EQ(player.received[0], Bytes(std::begin(welcome), std::end(welcome)));
    EXPECT_TRUE(host.failures.empty() && player.failures.empty());
    EXPECT_EQ(host.client->drops().Total() + player.client->drops().Total(), 0u);
}

}  // namespace
