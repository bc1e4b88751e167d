// Hostile input: truncated and random bytes through every decoder, and a peer that speaks
// nonsense to a host.
#include <gtest/gtest.h>

#include <random>

#include "NetTestWorld.h"
#include "TestSoldier.h"
#include "engine/net/InstanceState.h"
#include "engine/net/TransformState.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

/// Every decoder the session runs on received bytes, fed `bytes`; true when it accepted them.
std::vector<bool> DecodeAll(std::span<const uint8_t> bytes) {
    // Twelve results, ten messages and then the transform and the instance fields. The final walk
    // over the message framing adds none; it only has to end.
    std::vector<bool> accepted;
    // Taken by value with `auto`, so each call below decodes into a fresh message of its own type.
    auto decode = [&](auto message) { accepted.push_back(DecodeMessage(bytes, message)); };
    decode(HelloMessage{});
    decode(WelcomeMessage{});
    decode(LoadSceneMessage{});
    decode(SceneLoadedMessage{});
    decode(SpawnMessage{});
    decode(SpawnInstanceMessage{});
    decode(DespawnMessage{});
    decode(OwnershipMessage{});
    decode(ValueMessage{});
    decode(CallMessage{});
    WireReader r(bytes);
    TransformState s;
    accepted.push_back(ReadTransformState(r, s));
    // The null second argument means there is no earlier instance to take unchanged fields from.
    accepted.push_back(DecodeInstanceFields(bytes, nullptr).has_value());
    ForEachMessage(bytes, [](MessageKind, std::span<const uint8_t>) {});
    return accepted;
}

template <class M>
void ExpectEveryPrefixRefused(const M& message) {
    const Bytes full = WireEncode(message);
    // Starts at 0, so empty input is refused too, and stops one byte short of the whole, which
    // must decode.
    for (size_t n = 0; n < full.size(); ++n) {
        M back;
        EXPECT_FALSE(DecodeMessage(std::span<const uint8_t>(full.data(), n), back)) << n << " of " << full.size();
    }
    M back;
    EXPECT_TRUE(DecodeMessage(full, back));
}

TEST(Robustness, TruncatedMessagesAreRefused) {
    SpawnMessage spawn;
    spawn.id = 9;
    // Forty bytes of state make many of the cuts fall inside the nested bytes and not only in the
    // fixed fields.
    spawn.state = Bytes(40, 0xAB);
    ExpectEveryPrefixRefused(HelloMessage{.payload = Bytes{1, 2, 3}});
    ExpectEveryPrefixRefused(LoadSceneMessage{"Arena", 4});
    ExpectEveryPrefixRefused(spawn);
    ExpectEveryPrefixRefused(DespawnMessage{5, true});
    ExpectEveryPrefixRefused(OwnershipMessage{5, 6});
    // an instance's fields end its spawn: a cut there is found by their decoder
    SpawnInstanceMessage instance{.id = 300, .templ = 77, .owner = 2, .pose = {Vec3(1, 0, 2), QuatFromYaw(90)}};
    // One of the three byte runs is empty, so a field without content is cut around as well.
    const InstanceFields fields{{2, 1}, {{1, 2}, {}, {5, 6, 7}}};
    instance.state.bytes = EncodeInstanceFields(fields, nullptr);
    const Bytes full = WireEncode(instance);
    for (size_t n = 0; n < full.size(); ++n) {
        SpawnInstanceMessage back;
        // A cut may pass the message decoder, since the state runs to the end of the message; then
        // the fields decoder has to refuse it. Only both together count as acceptance.
        const bool whole = DecodeMessage(std::span<const uint8_t>(full.data(), n), back) &&
                           DecodeInstanceFields(back.state.bytes, nullptr);
        EXPECT_FALSE(whole) << n << " of " << full.size();
    }
}

TEST(Robustness, RandomBytesNeverCrashADecoder) {
    Device device(DeviceConfig{.stderrLevel = std::nullopt});
    Device::Scope scope(device);
    auto& soldier = device.CreateObject("s").AddComponent<TestSoldier>();
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int i = 0; i < 20000; ++i) {
        // 0 to 79 bytes, the empty buffer included.
        Bytes junk(rng() % 80);
        for (auto& b : junk) b = static_cast<uint8_t>(rng());
        // a length field claiming more than there is must never allocate or read past the end
        if (junk.size() >= 4 && i % 3 == 0) junk[0] = junk[1] = junk[2] = junk[3] = 0xFF;
        DecodeAll(junk);
        for (ReplicatedBase* field : soldier.replicatedFields()) {
            // Two readers, because reading moves a reader forward and both calls should see the
            // junk from its first byte.
            WireReader delta(junk), state(junk);
            field->ApplyDelta(delta);
            field->ReadState(state);
        }
        // The soldier is kept for all 20000 rounds, so accepted junk can pile up in its list; the
        // count must stay within 4096 all the same.
        EXPECT_LE(soldier.scores.Count(), 4096);
    }
}

// A peer that connects at the transport level and then sends whatever the test wants.
struct RawPeer {
    // `events` is not cleared here, so Has tells whether an event has come at any time since the
    // start. The constructor already connects, so the host must be listening and its port known.
    EnetTransport transport;
    std::vector<TransportEvent> events;
    explicit RawPeer(uint16_t port) : transport([&] {
        EnetTransportConfig c;
        c.connectAddress = "127.0.0.1";
        c.connectPort = port;
        return c;
    }()) { transport.StartClient(); }
    void Poll() { transport.Poll(0, events); }
    bool Has(TransportEvent::Kind kind) const {
        for (const auto& e : events) if (e.kind == kind) return true;
        return false;
    }
    template <class M>
    void SendMessage(MessageKind kind, const M& m) {
        Bytes b;
        AppendMessage(b, kind, m);
        Send(b);
    }
    void Send(const Bytes& b) {
        transport.Send(0, Channel::Reliable, b);
        // Flushed at once, as this peer has no frame of its own that would do it later.
        transport.Flush();
    }
};

// Connects, says hello and acknowledges the scene, as a real client would.
bool BecomeClient(NetTestWorld& world, RawPeer& peer) {
    // The peer is not one of the world's devices, so each wait polls it inside the condition while
    // the world steps the host.
    if (!world.StepUntil([&] { peer.Poll(); return peer.Has(TransportEvent::Kind::Connected); })) return false;
    peer.SendMessage(MessageKind::Hello, HelloMessage{});
    peer.SendMessage(MessageKind::SceneLoaded, SceneLoadedMessage{0});
    // Two ids: the host's 0 and this peer's.
    return world.StepUntil([&] { return world.hostNet().ConnectedClientIds().size() == 2; });
}

TEST(Robustness, APeerThatKeepsSendingNonsenseIsDisconnected) {
    // Zero clients still gives one device, the host; the raw peer takes the client's place.
    NetTestWorld world(0);
    ASSERT_TRUE(world.StartHost());
    RawPeer peer(world.hostPort());
    ASSERT_TRUE(BecomeClient(world, peer));

    std::mt19937 rng(99);
    for (int i = 0; i < 30 && !peer.Has(TransportEvent::Kind::Disconnected); ++i) {
        // 1 to 50 bytes, so no message is empty.
        Bytes junk(1 + rng() % 50);
        for (auto& b : junk) b = static_cast<uint8_t>(rng());
        peer.Send(junk);
        world.Step();
        peer.Poll();
    }
    // The loop may end before the notice has arrived, so the disconnect is awaited here.
    ASSERT_TRUE(world.StepUntil([&] { peer.Poll(); return peer.Has(TransportEvent::Kind::Disconnected); }));
    EXPECT_TRUE(world.hostLog().ContainsPrefix(LogLevel::Warning, "Dropped a message from client 1"));
    EXPECT_TRUE(world.hostLog().Contains(LogLevel::Warning, "Disconnecting client 1 for malformed messages"));
    EXPECT_EQ(world.hostNet().ConnectedClientIds(), (std::vector<ClientId>{0}));
}

TEST(Robustness, CallsForObjectsThatDoNotExistAreStrikesAndTheirLinesAreThrottled) {
    NetTestWorld world(0);
    ASSERT_TRUE(world.StartHost());
    RawPeer peer(world.hostPort());
    ASSERT_TRUE(BecomeClient(world, peer));
    Bytes flood;
    // 3000 calls go out as a single send, and 999 is the id of no spawned object, so each call is
    // well formed but names nothing.
    for (int i = 0; i < 3000; ++i) AppendMessage(flood, MessageKind::Call, CallMessage{999, 0, 75840541, {}});
    peer.Send(flood);
    ASSERT_TRUE(world.StepUntil([&] { peer.Poll(); return peer.Has(TransportEvent::Kind::Disconnected); }));
    EXPECT_TRUE(world.hostLog().Contains(LogLevel::Warning, "Disconnecting client 1 for malformed messages"));
    EXPECT_TRUE(world.hostLog().ContainsPrefix(
        LogLevel::Warning, "Dropped a message from client 1: a server call 75840541 names unknown object 999"));
    // At most 12 warnings in all, the disconnect line among them, however many of the 3000 calls
    // were dropped.
    EXPECT_LE(world.hostLog().Texts(LogLevel::Warning).size(), 12u);
    EXPECT_EQ(world.hostNet().ConnectedClientIds(), (std::vector<ClientId>{0}));
}

TEST(Robustness, APeerThatNeverSaysHelloIsLetGoAtItsDeadline) {
    NetTestWorld world(0);
    ASSERT_TRUE(world.StartHost());
    RawPeer silent(world.hostPort());
    ASSERT_TRUE(world.StepUntil([&] { silent.Poll(); return silent.Has(TransportEvent::Kind::Connected); }));
    // With 5 s and 1/60 s per frame this is about 300 frames. The peer must still be connected ten
    // frames before that and gone within the 60 frames after the check.
    const int helloFrames = static_cast<int>(world.hostNet().helloTimeout / world.dt);
    world.Step(helloFrames - 10);
    silent.Poll();
    EXPECT_FALSE(silent.Has(TransportEvent::Kind::Disconnected));
    ASSERT_TRUE(world.StepUntil([&] { silent.Poll(); return silent.Has(TransportEvent::Kind::Disconnected); }, 60));
    EXPECT_EQ(silent.events.back().reason, DisconnectReason::Timeout);
    EXPECT_TRUE(world.hostLog().Contains(LogLevel::Warning, "Refused a connection: no hello within 5 s"));
}

TEST(Robustness, AHelloOfAnotherProtocolIsRefused) {
    NetTestWorld world(0);
    ASSERT_TRUE(world.StartHost());
    RawPeer peer(world.hostPort());
    ASSERT_TRUE(world.StepUntil([&] { peer.Poll(); return peer.Has(TransportEvent::Kind::Connected); }));
    // Only the magic differs from a default hello, so the refusal can come from nothing else in
    // the message.
    peer.SendMessage(MessageKind::Hello, HelloMessage{.magic = 0x12345678});
    ASSERT_TRUE(world.StepUntil([&] { peer.Poll(); return peer.Has(TransportEvent::Kind::Disconnected); }));
    EXPECT_EQ(peer.events.back().reason, DisconnectReason::BadRequest);
    EXPECT_TRUE(world.hostLog().Contains(LogLevel::Warning, "Refused a connection: bad request"));
}

}  // namespace
