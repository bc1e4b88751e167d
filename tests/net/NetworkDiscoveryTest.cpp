// NetworkDiscovery on one device over loopback, with a session manager stand-in and raw UDP
// sockets as the other devices.
#include <gtest/gtest.h>

#include <optional>

#include "FakeMatchSession.h"
#include "engine/core/Device.h"
#include "engine/core/SceneObject.h"
#include "engine/io/UdpSocket.h"
#include "engine/net/NetworkManager.h"
#include "net/lan/NetworkDiscovery.h"

using namespace Ruckmoor;
using Engine::LogLevel;

namespace {

// Fits in one byte, so a header can be written by hand as 77 followed by seven zeros.
constexpr int64_t kId = 77;
// Thirty frames make one second, which the rate limit test counts on.
constexpr float kDt = 1.0f / 30.0f;

// The discovery finds its session manager on its own object.
struct StandInSession : Engine::Component, Testing::FakeMatchSession {};

// Another device's socket.
struct Peer : Engine::UdpSocket {
    // No port is requested; tests read the one in use from localPort().
    explicit Peer(const char* address) { Open({.bindAddress = address}); }
};

struct DiscoveryFixture : ::testing::Test {
    explicit DiscoveryFixture(const std::string& listenAddress = "127.0.0.1") {
        Engine::Device::Scope scope(device);
        // The settings are written before the discovery component is added and before the first
        // frame runs, so they are in place whenever it reads them.
        device.settings.Set("lan.listenAddress", listenAddress);
        // Port 0 makes the system pick a free one, which keeps tests from colliding; boundPort()
        // tells which it was.
        device.settings.Set("lan.port", 0);
        device.settings.Set("lan.applicationId", std::to_string(kId));
        device.settings.Set("lan.broadcastAddress", "127.0.0.1");
        net = &device.AddService<Engine::NetworkManager>(device);
        Engine::SceneObject& object = device.CreateObject("NetworkManager");
        session = &object.AddComponent<StandInSession>();
        discovery = &object.AddComponent<NetworkDiscovery>();
        device.RunFrame(kDt);
    }
    ~DiscoveryFixture() override {
        // Members are destroyed only after this body, so the device and the component it holds
        // still exist here.
        Engine::Device::Scope scope(device);
        discovery->StopDiscovery();
    }

    template <class Fn>
    auto On(Fn&& fn) {
        // The scope lives until fn has returned, so the whole call runs inside this device's
        // scope.
        Engine::Device::Scope scope(device);
        return fn();
    }
    void Step(int frames) {
        for (int f = 0; f < frames; ++f) device.RunFrame(kDt);
    }
    // Steps frames while collecting what `peer` receives, until `count` datagrams or the limit.
    std::vector<Engine::UdpDatagram> StepAndCollect(Engine::UdpSocket& peer, size_t count, int maxFrames = 10) {
        std::vector<Engine::UdpDatagram> got;
        // The count is tested between frames only, so one frame can bring in more than was asked
        // for. Asking for more than is expected makes the loop run to its limit, which is how a
        // test shows that nothing further arrived.
        for (int f = 0; f < maxFrames && got.size() < count; ++f) {
            device.RunFrame(kDt);
            for (auto& d : peer.Receive()) got.push_back(std::move(d));
        }
        return got;
    }
    static void Send(Engine::UdpSocket& from, const std::string& to, uint16_t port, Engine::Bytes bytes) {
        auto op = from.BeginSendTo(to, port, std::move(bytes));
        while (!op->done) from.Poll();
        // A fatal assertion leaves only this function, not the calling test, and needs a void
        // return type.
        ASSERT_FALSE(op->error) << op->error.message();
    }
    static DiscoveryResponseData Answer(const Engine::UdpDatagram& d) {
        DiscoveryResponseData r;
        // Not fatal: a datagram that fails to decode is reported here, and the caller then
        // compares a default-constructed result.
        EXPECT_EQ(DecodeResponse(d.bytes, kId, r), DatagramFault::None);
        return r;
    }

    Engine::Device device{Engine::DeviceConfig{.name = "lan", .manualRealTime = true, .stderrLevel = std::nullopt}};
    // Declared after the device because its initializer uses it. Capturing starts before the
    // constructor body, so messages logged during set-up are included.
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    Engine::NetworkManager* net = nullptr;
    StandInSession* session = nullptr;
    NetworkDiscovery* discovery = nullptr;
};

struct AllInterfacesFixture : DiscoveryFixture {
    AllInterfacesFixture() : DiscoveryFixture("0.0.0.0") {}
};

TEST_F(AllInterfacesFixture, AHostAnswersOnceItsTransportListensWithTheAddressTheBroadcastCameIn) {
    On([&] { discovery->StartAsServer(); });
    EXPECT_TRUE(discovery->IsRunning() && discovery->IsServer() && !discovery->IsClient());
    const uint16_t port = discovery->boundPort();
    Peer peer("127.0.0.1");

    // hostingPort is still empty at this point. The collecting loop runs all ten frames before it
    // gives up, so a late answer would be caught too.
    Send(peer, "127.0.0.5", port, EncodeBroadcast(kId));
    EXPECT_TRUE(StepAndCollect(peer, 1).empty()) << "answered before its transport listened";

    // The server is not restarted, so discovery has to ask the session for its port again after
    // StartAsServer has returned.
    session->hostingPort = 7777;
    Send(peer, "127.0.0.5", port, EncodeBroadcast(kId));
    const auto got = StepAndCollect(peer, 1);
    ASSERT_EQ(got.size(), 1u);
    // 127.0.0.5 is where the broadcast arrived; a host-name lookup would have named another address
    EXPECT_EQ(Answer(got[0]), (DiscoveryResponseData{"127.0.0.5", 7777, "TDM"}));
    EXPECT_EQ(discovery->counters().answersSent, 1u);
    // The first broadcast was sound but came too early; leaving it unanswered does not count as a
    // refusal.
    EXPECT_EQ(discovery->counters().datagramsRefused, 0u);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "LAN discovery: answering broadcasts for the TDM match on port 7777"));
}

TEST_F(DiscoveryFixture, ForeignAndMalformedDatagramsAreRefusedCountedAndNeverAnswered) {
    session->hostingPort = 7777;
    On([&] { discovery->StartAsServer(); });
    const uint16_t port = discovery->boundPort();
    Peer peer("127.0.0.1");
    Engine::Bytes trailing = EncodeBroadcast(kId);
    trailing.push_back(0);
    Send(peer, "127.0.0.1", port, EncodeBroadcast(kId + 1));                      // another application
    Send(peer, "127.0.0.1", port, EncodeResponse(kId, {"127.0.0.1", 1, "TDM"}));  // a response at a host
    Send(peer, "127.0.0.1", port, {77, 0, 0, 0, 0});                              // cut short
    Send(peer, "127.0.0.1", port, trailing);
    // Its first eight bytes do not form our id either, so it adds to the refusals without adding a
    // warning.
    Send(peer, "127.0.0.1", port, Engine::Bytes(1400, 0xAB));                      // oversized
    Send(peer, "127.0.0.1", port, EncodeBroadcast(kId));
    // Asks for two although one is expected, so the frames run on and a wrongly sent second answer
    // would be collected.
    const auto got = StepAndCollect(peer, 2);
    ASSERT_EQ(got.size(), 1u);  // only the sound broadcast is answered
    EXPECT_EQ(discovery->counters().datagramsRefused, 5u);
    // foreign traffic is dropped quietly; faults of a sender of ours are logged
    EXPECT_EQ(log->Texts(LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "LAN discovery: refused a datagram of 5 bytes from 127.0.0.1:" +
                                                     std::to_string(peer.localPort()) +
                                                     ": Reading past the end of the buffer"));
}

TEST_F(DiscoveryFixture, AnswersAreRateLimitedPerSender) {
    session->hostingPort = 7777;
    On([&] { discovery->StartAsServer(); });
    const uint16_t port = discovery->boundPort();
    Peer flooder("127.0.0.1");
    Peer other("127.0.0.2");
    // All ten are sent before a frame runs, so they are already waiting when the host first reads
    // its socket.
    for (int i = 0; i < 10; ++i) Send(flooder, "127.0.0.1", port, EncodeBroadcast(kId));
    Send(other, "127.0.0.1", port, EncodeBroadcast(kId));
    // Three of the ten are answered as a burst. Five frames last only a sixth of a second, too
    // short for another answer to fall due at one per second.
    EXPECT_EQ(StepAndCollect(flooder, 10, 5).size(), 3u);
    EXPECT_EQ(StepAndCollect(other, 1).size(), 1u);  // another device is still served
    // Even if the previous call used all its ten frames, fewer than two seconds pass between the
    // burst and the last check, so exactly one further answer can be due.
    Step(30);  // a second later one more answer is due
    for (int i = 0; i < 5; ++i) Send(flooder, "127.0.0.1", port, EncodeBroadcast(kId));
    EXPECT_EQ(StepAndCollect(flooder, 5, 5).size(), 1u);
}

TEST_F(DiscoveryFixture, ASearcherJoinsTheFirstAnswerOfItsOwnModeAtTheAddressItCameFrom) {
    Peer hostA("127.0.0.1");
    Peer hostB("127.0.0.1");
    // Set before StartAsClient so that the broadcast reaches hostA. hostB has another port and
    // never sees it, yet it can still answer the searcher.
    discovery->m_Port = hostA.localPort();  // where the broadcast goes
    On([&] {
        discovery->StartAsClient();
        discovery->ClientBroadcast({});
    });
    EXPECT_TRUE(discovery->IsClient() && !discovery->IsServer());
    const auto asked = StepAndCollect(hostA, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].bytes, EncodeBroadcast(kId));
    // The broadcast's source port is where answers have to go, so it is taken from the received
    // datagram.
    const uint16_t searcher = asked[0].senderPort;

    // The header is right, id 77 and type 1, but a single byte follows where a 4-byte text count
    // is due.
    Send(hostA, "127.0.0.1", searcher, {77, 0, 0, 0, 0, 0, 0, 0, 1, 9});                  // malformed
    Send(hostA, "127.0.0.1", searcher, EncodeResponse(kId, {"203.0.113.7", 7000, "CTF"}));  // not our mode
    // two quick answers of our mode: only the first may start a client
    Send(hostA, "127.0.0.1", searcher, EncodeResponse(kId, {"203.0.113.7", 7001, "TDM"}));
    Send(hostB, "127.0.0.1", searcher, EncodeResponse(kId, {"203.0.113.8", 7002, "TDM"}));
    Step(3);
    ASSERT_EQ(session->joins.size(), 1u);
    // the address inside the answer is only the host's word; the datagram's source is reachable
    EXPECT_EQ(session->joins[0], (std::pair<std::string, uint16_t>{"127.0.0.1", 7001}));
    EXPECT_EQ(net->connectionData, (Engine::Bytes{'j', 'o', 'i', 'n'}));
    EXPECT_EQ(discovery->counters().broadcastsSent, 1u);
    // Only the malformed answer counts as refused. The one for another mode and the one that came
    // second are sound datagrams that are passed over.
    EXPECT_EQ(discovery->counters().datagramsRefused, 1u);
    EXPECT_EQ(log->Count(LogLevel::Info, "LAN discovery: joining the TDM match at 127.0.0.1:7001"), 1u);
}

TEST_F(DiscoveryFixture, ClientBroadcastNeedsSearchMode) {
    const char* error = "Cannot send client broadcast while not running in client mode. Call StartClient first.";
    // Turns the outcome into text so that the four states compare alike. Only std::logic_error is
    // caught; an exception of another type would escape and fail the test.
    auto broadcastError = [&]() -> std::string {
        try {
            On([&] { discovery->ClientBroadcast({}); });
        } catch (const std::logic_error& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(broadcastError(), error);  // never started
    On([&] { discovery->StartAsServer(); });
    EXPECT_EQ(broadcastError(), error);  // host mode
    // Switches straight from host to search mode, with no StopDiscovery in between.
    On([&] { discovery->StartAsClient(); });
    EXPECT_EQ(broadcastError(), "no error");
    On([&] { discovery->StopDiscovery(); });
    EXPECT_FALSE(discovery->IsRunning() || discovery->IsServer() || discovery->IsClient());
    EXPECT_EQ(discovery->boundPort(), 0);
    EXPECT_EQ(broadcastError(), error);  // after StopDiscovery
}

TEST_F(DiscoveryFixture, TheBroadcastAddressSettingIsAListOfIPv4Addresses) {
    On([&] {
        // The blank before the second address is trimmed and the empty entry yields no address.
        // "::1" is a real address but an IPv6 one, so it is skipped just like "bogus".
        device.settings.Set("lan.broadcastAddress", "127.0.0.1, 127.0.0.2,,bogus,::1");
        EXPECT_EQ(discovery->BroadcastAddresses(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    });
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Config: lan.broadcastAddress entry \"bogus\" is not an IPv4 address; skipped"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Config: lan.broadcastAddress entry \"::1\" is not an IPv4 address; skipped"));
}

}  // namespace
