/*
 * Sends real datagrams over loopback between two sockets and checks their addresses, cutting,
 * order and failures. Sent() polls the sending socket until its operation is done, and
 * ReceiveSome() collects at the other end. Both give up after five seconds, so a datagram that
 * never arrives fails an assertion instead of hanging the run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/io/UdpSocket.h"

using namespace Engine;

namespace {

// May return fewer than `want` when time runs out, or more when one Receive hands over several, so
// callers check the size.
std::vector<UdpDatagram> ReceiveSome(UdpSocket& socket, size_t want) {
    std::vector<UdpDatagram> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
        for (auto& d : socket.Receive()) got.push_back(std::move(d));
        std::this_thread::yield();
    }
    return got;
}

bool Sent(UdpSocket& socket, const std::shared_ptr<const IoOperation>& op) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!op->done && std::chrono::steady_clock::now() < deadline) socket.Poll();
    // An operation that finished with an error counts as not sent, just like one that ran out of
    // time.
    return op->done && !op->error;
}

TEST(UdpSocket, DatagramsCarryTheirSenderAndTheAddressTheyArrivedAt) {
    // bound to every interface, the receiver learns which address each datagram came in on
    UdpSocket receiver;
    // Port 0 lets the system choose, and localPort() tells the senders which port it was.
    receiver.Open({.bindAddress = "0.0.0.0", .port = 0, .maxDatagram = 16});
    UdpSocket sender;
    sender.Open({.bindAddress = "127.0.0.1"});
    ASSERT_NE(receiver.localPort(), 0);

    ASSERT_TRUE(Sent(sender, sender.BeginSendTo("127.0.0.5", receiver.localPort(), {1, 2, 3})));
    ASSERT_TRUE(Sent(sender, sender.BeginSendTo("127.0.0.1", receiver.localPort(), std::vector<uint8_t>(40, 7))));
    const auto got = ReceiveSome(receiver, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].sender, "127.0.0.1");
    EXPECT_EQ(got[0].senderPort, sender.localPort());
    EXPECT_EQ(got[0].arrivalAddress, "127.0.0.5");
    EXPECT_EQ(got[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(got[0].truncated);
    // longer than the receiver takes: cut and marked, never read into memory past the limit
    EXPECT_EQ(got[1].arrivalAddress, "127.0.0.1");
    EXPECT_TRUE(got[1].truncated);
    EXPECT_EQ(got[1].bytes.size(), 16u);
}

TEST(UdpSocket, AFullQueueWaitsInTheSystemUntilTheNextReceive) {
    UdpSocket receiver;
    receiver.Open({.bindAddress = "127.0.0.1", .queueLimit = 3});
    UdpSocket sender;
    sender.Open({.bindAddress = "127.0.0.1"});
    // Five datagrams numbered 0 to 4 meet a queue limit of 3. The first round must give exactly 0,
    // 1 and 2, the second 3 and 4.
    for (uint8_t i = 0; i < 5; ++i) ASSERT_TRUE(Sent(sender, sender.BeginSendTo("127.0.0.1", receiver.localPort(), {i})));
    std::vector<UdpDatagram> first = ReceiveSome(receiver, 3);
    ASSERT_EQ(first.size(), 3u);
    const auto rest = ReceiveSome(receiver, 2);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(first[0].bytes[0], 0);
    EXPECT_EQ(rest[1].bytes[0], 4);  // nothing lost, order kept
}

TEST(UdpSocket, FailuresAreSocketErrors) {
    UdpSocket a;
    a.Open({.bindAddress = "127.0.0.1"});
    UdpSocket b;
    EXPECT_THROW(b.Open({.bindAddress = "127.0.0.1", .port = a.localPort()}), SocketError);  // taken
    EXPECT_FALSE(b.isOpen());
    EXPECT_THROW(b.Open({.bindAddress = "not an address"}), SocketError);
    EXPECT_THROW(b.BeginSendTo("127.0.0.1", 9, {1}), SocketError);  // closed
    EXPECT_THROW(a.BeginSendTo("::1", 9, {1}), SocketError);        // IPv4 only
    // A closed socket can still be asked: its port reads 0 and Receive gives nothing instead of
    // throwing.
    a.Close();
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(a.localPort(), 0);
    EXPECT_TRUE(a.Receive().empty());
}

}  // namespace
