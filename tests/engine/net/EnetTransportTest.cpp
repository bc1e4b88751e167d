// The ENet transport on loopback, stepped as devices step it: Poll at the start of a frame,
// sends and one Flush at its end.
#include <gtest/gtest.h>

#include "engine/net/EnetTransport.h"

using namespace Engine;

namespace {

// Two transports on loopback, joined by Connect and then driven by Frame. Frame clears each event
// list just before that side's Poll, so a list holds the events of the latest frame alone and a
// test must look at it before it steps again.
struct Pair {
    EnetTransport server{Config(0)};
    EnetTransport client{Config(0)};
    std::vector<TransportEvent> serverEvents, clientEvents;
    double now = 0;

    static EnetTransportConfig Config(uint16_t port) {
        EnetTransportConfig c;
        c.listenAddress = "127.0.0.1";
        // Port 0 lets the system pick a free port; the `port` argument goes to connectPort, which
        // only matters to the side that connects.
        c.listenPort = 0;
        c.connectAddress = "127.0.0.1";
        c.connectPort = port;
        return c;
    }
    bool Connect() {
        if (!server.StartServer()) return false;
        // The client was built with port 0, since the server's port is known only once StartServer
        // has bound it; the real one has to be written in before StartClient.
        client.config().connectPort = server.boundPort();
        if (!client.StartClient()) return false;
        bool serverSaw = false, clientSaw = false;
        for (int frame = 0; frame < 200 && !(serverSaw && clientSaw); ++frame) {
            Frame();
            // The flags collect with |= because the next Frame clears the lists and the two sides
            // may report Connected in different frames.
            serverSaw |= Count(serverEvents, TransportEvent::Kind::Connected) > 0;
            clientSaw |= Count(clientEvents, TransportEvent::Kind::Connected) > 0;
        }
        return serverSaw && clientSaw;
    }
    /// One frame of each side, the server first; `send` runs between the client's Poll and Flush.
    void Frame(const std::function<void()>& serverSends = {}, const std::function<void()>& clientSends = {}) {
        now += 1.0 / 60;
        serverEvents.clear();
        server.Poll(now, serverEvents);
        if (serverSends) serverSends();
        server.Flush();
        clientEvents.clear();
        client.Poll(now, clientEvents);
        if (clientSends) clientSends();
        client.Flush();
    }
    static size_t Count(const std::vector<TransportEvent>& events, TransportEvent::Kind kind) {
        size_t n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
};

TEST(EnetTransport, AcknowledgementsLeaveWithTheFramesOwnDataAndNothingArrivesLater) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    for (int i = 0; i < 3; ++i) p.Frame();  // the handshake's last acknowledgements settle
    const PeerId peer = 1;  // the server's first connection
    // A copy taken after the handshake has settled, so the later difference counts the traffic of
    // the 20 frames alone.
    const TransportStats before = p.client.stats();
    const uint8_t reliable[] = {1, 2, 3}, state[] = {9, 9};
    const int frames = 20;
    int receivedOnTime = 0;
    for (int f = 0; f < frames; ++f) {
        p.Frame([&] { p.server.Send(peer, Channel::Reliable, reliable); },
                [&] {
                    // what the server flushed this frame arrived in this frame's Poll
                    receivedOnTime += Pair::Count(p.clientEvents, TransportEvent::Kind::Data) == 1;
                    p.client.Send(0, Channel::Unreliable, state);
                });
    }
    const TransportStats after = p.client.stats();
    EXPECT_EQ(receivedOnTime, frames);
    // 20 frames must add exactly 20 datagrams; a 21st would mean that an acknowledgement travelled
    // by itself.
    EXPECT_EQ(after.datagramsSent - before.datagramsSent, uint64_t(frames))
        << "each frame's acknowledgement rides in the datagram of that frame's state";
}

TEST(EnetTransport, QuietFramesCountNoTraffic) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    for (int i = 0; i < 3; ++i) p.Frame();
    // Baselines for ten frames without a send: equality afterwards shows that idle polling and
    // flushing add nothing to these counters.
    const TransportStats server = p.server.stats(), client = p.client.stats();
    for (int i = 0; i < 10; ++i) p.Frame();
    EXPECT_EQ(p.client.stats().datagramsReceived, client.datagramsReceived);
    EXPECT_EQ(p.client.stats().bytesReceived, client.bytesReceived);
    EXPECT_EQ(p.server.stats().datagramsReceived, server.datagramsReceived);
    EXPECT_EQ(p.server.stats().datagramsSent, server.datagramsSent);
}

}  // namespace
