// The simulated internet itself (SimulatedInternet.h, scripts/netsim.sh): it leads nowhere else,
// and its routers behave as the NATs they stand for.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "tests/apps/ChildProcess.h"
#include "tests/apps/SimulatedInternet.h"

using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::ReadFile;
using Ruckmoor::Testing::SimulatedInternet;
using Host = SimulatedInternet::Host;
using Nat = SimulatedInternet::Nat;

namespace {

struct Socket {
    int fd;
    explicit Socket(int fd) : fd(fd) {}
    ~Socket() {
        if (fd >= 0) close(fd);
    }
    Socket(const Socket&) = delete;

    void SendTo(const char* address, uint16_t port) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, address, &to.sin_addr);
        sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    /// The source port of a datagram arriving within `ms`, 0 when none did.
    uint16_t ReceiveFrom(int ms) const {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return 0;
        char byte;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        return recvfrom(fd, &byte, 1, 0, reinterpret_cast<sockaddr*>(&from), &length) == 1 ? ntohs(from.sin_port) : 0;
    }
};

std::string Output(const SimulatedInternet& net, Host host, const std::vector<std::string>& args, const std::string& file) {
    return net.RunInside(host, args, file) ? ReadFile(file) : std::string("<failed>");
}

// What the tests send stays inside: the machine's own namespace gains no link, no host has a
// route beyond the wan and its own LAN (players reach only their router, which has none either).
TEST(SimulatedInternet, LeadsNowhereElse) {
    const std::string dir = ::testing::TempDir() + "ruckmoor-simnet-" + std::to_string(getpid());
    ChildProcess({"ip", "-o", "link", "show"}, "/dev/null", dir + "-before.txt").Wait();
    SimulatedInternet net;
    if (!net.ok()) GTEST_SKIP() << net.error();
    ChildProcess({"ip", "-o", "link", "show"}, "/dev/null", dir + "-after.txt").Wait();
    EXPECT_EQ(ReadFile(dir + "-before.txt"), ReadFile(dir + "-after.txt")) << "a link was added to the machine's own namespace";

    for (Host host : {Host::Services, Host::Relay, Host::RouterA, Host::RouterB, Host::WanPlayer})
        EXPECT_FALSE(net.RunInside(host, {"ip", "route", "get", "198.51.100.7"})) << net.Namespace(host);
    for (Host player : {Host::PlayerA, Host::PlayerB})
        EXPECT_NE(Output(net, player, {"ip", "route", "get", "198.51.100.7"}, dir + "-route.txt").find("via 192.168."),
                  std::string::npos);
    unlink((dir + "-before.txt").c_str());
    unlink((dir + "-after.txt").c_str());
    unlink((dir + "-route.txt").c_str());
}

// One socket behind router A talks to two wan hosts: a cone NAT shows both the same public port,
// a symmetric one a different port for each.
TEST(SimulatedInternet, ConeRoutersKeepOneMappingPerSocketSymmetricOnesOnePerDestination) {
    for (const Nat nat : {Nat::Cone, Nat::Symmetric}) {
        SCOPED_TRACE(nat == Nat::Cone ? "cone" : "symmetric");
        SimulatedInternet net(nat);
        if (!net.ok()) GTEST_SKIP() << net.error();
        const Socket player(net.UdpSocketIn(Host::PlayerA, 0)), services(net.UdpSocketIn(Host::Services, 6000)),
            relay(net.UdpSocketIn(Host::Relay, 6000));
        ASSERT_GE(player.fd, 0);
        player.SendTo(SimulatedInternet::kServicesAddress, 6000);
        player.SendTo(SimulatedInternet::kRelayAddress, 6000);
        const uint16_t seenByServices = services.ReceiveFrom(2000), seenByRelay = relay.ReceiveFrom(2000);
        ASSERT_NE(seenByServices, 0);
        ASSERT_NE(seenByRelay, 0);
        if (nat == Nat::Cone) EXPECT_EQ(seenByServices, seenByRelay);
        else EXPECT_NE(seenByServices, seenByRelay);
    }
}

// Both players send to each other's router at once (each to the port it keeps behind its own):
// cone routers let the pair through once both have sent, symmetric ones never, and a cut between
// the routers stops it until it is healed.
TEST(SimulatedInternet, SimultaneousSendsPassConeRoutersUnlessTheRoutersAreCutApart) {
    struct Case {
        const char* name;
        Nat nat;
        bool cut, healed, through;
    };
    for (const Case c : {Case{"cone", Nat::Cone, false, false, true}, Case{"symmetric", Nat::Symmetric, false, false, false},
                         Case{"cone, cut", Nat::Cone, true, false, false}, Case{"cone, cut and healed", Nat::Cone, true, true, true}}) {
        SCOPED_TRACE(c.name);
        SimulatedInternet net(c.nat);
        if (!net.ok()) GTEST_SKIP() << net.error();
        if (c.cut) ASSERT_TRUE(net.CutBetweenRouters(true));
        if (c.healed) ASSERT_TRUE(net.CutBetweenRouters(false));
        const Socket a(net.UdpSocketIn(Host::PlayerA, 5000)), b(net.UdpSocketIn(Host::PlayerB, 5000));
        ASSERT_GE(a.fd, 0);
        ASSERT_GE(b.fd, 0);
        int heardByA = 0, heardByB = 0;
        for (int round = 0; round < 10; ++round) {
            a.SendTo(SimulatedInternet::kRouterBAddress, 5000);
            b.SendTo(SimulatedInternet::kRouterAAddress, 5000);
            heardByA += a.ReceiveFrom(50) != 0;
            heardByB += b.ReceiveFrom(50) != 0;
        }
        EXPECT_EQ(heardByA > 0, c.through) << heardByA;
        EXPECT_EQ(heardByB > 0, c.through) << heardByB;
    }
}

}  // namespace
