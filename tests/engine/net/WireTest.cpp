// Byte forms: fixed widths, little-endian, varints, the fixed text's cut, transform states and
// spawn poses, an instance's fields against a baseline, message frames.
#include <gtest/gtest.h>

#include <optional>

#include "engine/net/FixedText32.h"
#include "engine/net/InstanceState.h"
#include "engine/net/NetMessages.h"
#include "engine/net/TransformState.h"

using namespace Engine;

namespace {

// A record the way game code declares one: 28 bytes of fixed-width fields.
struct Carried {
    using WireRecord = void;
    uint64_t objId = 0;
    uint64_t targetId = 0;
    Vec3 pos{};
    // Lists the fields in their order on the wire: 8 + 8 + 12 bytes. A field left out here would
    // not travel, and the round trip below would find it still at its default.
    template <class Io> void Visit(Io& io) { io(objId, targetId, pos); }
    // Compares every member, so the round trip test notices a change in any single field.
    bool operator==(const Carried&) const = default;
};

TEST(Wire, ValuesHaveFixedLittleEndianForms) {
    // The wanted bytes are spelled out by hand because a round trip alone would still pass if
    // writer and reader changed their form together. For example, 1.0f is 0x3F800000, so lowest
    // byte first it is 0, 0, 0x80, 0x3F. A byte array puts a four-byte length before its content.
    struct Case { const char* name; Bytes got; Bytes want; };
    const Case cases[] = {
        {"int32", WireEncode(int32_t{-1}), {0xFF, 0xFF, 0xFF, 0xFF}},
        {"uint64", WireEncode(uint64_t{0x0102030405060708}), {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float", WireEncode(1.0f), {0, 0, 0x80, 0x3F}},
        {"bool", WireEncode(true, false), {1, 0}},
        {"vector", WireEncode(Vec3(1, 0, -2)), {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"byte array", WireEncode(Bytes{7, 8}), {2, 0, 0, 0, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
    EXPECT_EQ(WireEncode(Carried{1, 2, Vec3(3, 4, 5)}).size(), 28u);
}

TEST(Wire, RecordsAndOptionalsRoundTrip) {
    const Carried c{0xAABBCCDDEEFF0011ull, 42, Vec3(1.5f, -2, 3)};
    // The values follow one another in argument order, and the reads below must take them in that
    // same order.
    const Bytes bytes = WireEncode(c, std::optional<Bytes>(Bytes{1}), std::optional<Bytes>());
    WireReader r(bytes);
    Carried back;
    // Starts out filled, so the test also shows that reading an absent value clears what the
    // target held before.
    std::optional<Bytes> present, absent = Bytes{9};
    ASSERT_TRUE(WireRead(r, back) && WireRead(r, present) && WireRead(r, absent));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back, c);
    EXPECT_EQ(present, Bytes{1});
    EXPECT_FALSE(absent.has_value());
}

// Gives the read of each type the same plain function signature, so one table can hold them all.
// The value itself is dropped, as only the refusal matters.
template <class T>
bool ReadAs(WireReader& r) {
    T value{};
    return WireRead(r, value);
}

TEST(Wire, MalformedValuesAreRefused) {
    // Each input is wrong in one way: the array claims 5 bytes but 2 follow, and the record has 27
    // bytes where Carried needs 28.
    struct Case { const char* name; Bytes bytes; bool (*read)(WireReader&); };
    const Case cases[] = {
        {"bool of 2", {2}, ReadAs<bool>},
        {"array longer than the input", {5, 0, 0, 0, 1, 2}, ReadAs<Bytes>},
        {"presence flag of 3", {3}, ReadAs<std::optional<Bytes>>},
        {"short integer", {1, 2, 3}, ReadAs<int32_t>},
        {"short record", Bytes(27, 0), ReadAs<Carried>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireReader r(c.bytes);
        EXPECT_FALSE(c.read(r));
        // The failure must also stay on the reader, not just in the return value, so code that
        // reads several values can still see it afterwards.
        EXPECT_FALSE(r.ok());
    }
}

TEST(FixedText32, LongTextIsCutAfterTheLastWholeCharacter) {
    // The text holds at most 29 bytes, and the cut never splits a character. After 28 letters a
    // 2-byte character would end at 30, so it goes and 28 bytes remain; after 27 it ends at 29 and
    // stays. Of eight 4-byte characters seven fit, 28 bytes, since the eighth would end at 32.
    struct Case { const char* name; std::string in; std::string want; };
    const Case cases[] = {
        {"short stays", "Ann", "Ann"},
        {"40 ASCII letters keep 29", std::string(40, 'a'), std::string(29, 'a')},
        {"a 2-byte letter across the limit is dropped", std::string(28, 'a') + "\xC3\xA9", std::string(28, 'a')},
        {"a 2-byte letter that ends at 29 stays", std::string(27, 'a') + "\xC3\xA9" + "b", std::string(27, 'a') + "\xC3\xA9"},
        {"4-byte characters", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FixedText32 t(c.in);
        EXPECT_EQ(t.str(), c.want);
        const Bytes bytes = WireEncode(t);
        // The size is the same for short and long text, so records that hold such a text keep a
        // fixed width.
        EXPECT_EQ(bytes.size(), 32u);
        WireReader r(bytes);
        FixedText32 back;
        ASSERT_TRUE(WireRead(r, back));
        EXPECT_EQ(back, t);
    }
}

TEST(FixedText32, TheWireFormRefusesBadLengthsAndBrokenUtf8) {
    Bytes tooLong = WireEncode(FixedText32("abc"));
    // One more than the 29 bytes a text can hold. Both inputs start as valid encodings with one
    // byte changed, so that byte alone causes the refusal.
    tooLong[0] = 30;
    Bytes broken = WireEncode(FixedText32("ab"));
    broken[3] = 0xC3;  // a lead byte with nothing after it
    for (const Bytes& b : {tooLong, broken}) {
        WireReader r(b);
        FixedText32 t;
        EXPECT_FALSE(WireRead(r, t));
    }
}

TEST(Wire, VarintsTakeTheShortestFormOnly) {
    // Each byte carries seven bits, lowest group first, and its top bit says that more follow. 300
    // is 2 * 128 + 44, giving 44 | 0x80 = 0xAC and then 2. The largest 64-bit value fills nine
    // bytes with 63 bits and leaves one bit for the tenth.
    struct Case { uint64_t value; Bytes bytes; };
    const Case forms[] = {
        {0, {0}}, {127, {0x7F}}, {128, {0x80, 1}}, {300, {0xAC, 2}},
        {UINT64_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
    };
    for (const auto& c : forms) {
        SCOPED_TRACE(c.value);
        uint64_t v = c.value, back = 0;
        EXPECT_EQ(WireEncode(Varint(v)), c.bytes);
        EXPECT_EQ(VarintSize(c.value), c.bytes.size());
        WireReader r(c.bytes);
        // Varint refers to the variable it is given, so reading into field fills back, which is
        // checked below.
        auto field = Varint(back);
        EXPECT_TRUE(WireRead(r, field) && r.atEnd());
        EXPECT_EQ(back, c.value);
    }
    struct Bad { const char* name; Bytes bytes; };
    // {0x81, 0} would be 1 in two bytes instead of one; refusing it leaves one encoding per value.
    // In the ten-byte case the last byte sets bit 64, which no 64-bit value has.
    const Bad malformed[] = {
        {"cut short", {0x80}},
        {"a needless zero byte", {0x81, 0}},
        {"beyond 64 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2}},
        {"eleven bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0}},
        {"too large for its field", {0x80, 0x80, 0x80, 0x80, 0x10}},
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.name);
        // The field is 32 bits wide for the sake of the last case: 0x10 shifted by 28 is 2^32, one
        // more than it can hold.
        uint32_t value = 0;
        auto field = Varint(value);
        WireReader r(c.bytes);
        EXPECT_FALSE(WireRead(r, field));
        EXPECT_FALSE(r.ok());
    }
}

Bytes Encode(const TransformState& s) {
    Bytes bytes;
    WireWriter w(bytes);
    WriteTransformState(w, s);
    return bytes;
}

/// Reads one state that must fill `bytes` exactly.
std::optional<TransformState> DecodeWhole(const Bytes& bytes) {
    WireReader r(bytes);
    TransformState back;
    // A successful read that leaves bytes behind counts as a failure too, so a reader that takes
    // fewer bytes than the writer wrote is noticed.
    if (!ReadTransformState(r, back) || !r.atEnd()) return std::nullopt;
    return back;
}

TEST(TransformState, CompactFormsRoundTripWithinTheirResolution) {
    // The sizes add up the parts: one byte for object id 5, one for the flags, then the position
    // as 4 bytes (x and z), 6 (with height) or 12 (full floats), then the rotation as 2 bytes for
    // a pure yaw or 16 for a full quaternion.
    struct Case { const char* name; Vec3 pos; bool withY; Quat rot; size_t size; };
    const Case cases[] = {
        {"moving on the ground", Vec3(12.34f, 0, -5.67f), false, QuatFromYaw(123.4f), 1 + 1 + 4 + 2},
        {"with height", Vec3(1, 2, 3), true, QuatFromYaw(0), 1 + 1 + 6 + 2},
        {"outside the quantised range", Vec3(5000, 1, 0), false, QuatFromYaw(10), 1 + 1 + 12 + 2},
        {"tilted", Vec3(0, 0, 0), true, QuatFromEuler(Vec3(30, 40, 0)), 1 + 1 + 6 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransformState s;
        s.objectId = 5;
        SetTransformPose(s, c.pos, c.withY, c.rot);
        const Bytes bytes = Encode(s);
        EXPECT_EQ(bytes.size(), c.size);
        const auto decoded = DecodeWhole(bytes);
        ASSERT_TRUE(decoded);
        const TransformState& back = *decoded;
        EXPECT_NEAR(back.position.x, c.pos.x, 0.005f);
        EXPECT_NEAR(back.position.z, c.pos.z, 0.005f);
        // Height is compared only if it travelled; without it the reader has no height to give.
        if (back.hasY()) {
            EXPECT_NEAR(back.position.y, c.pos.y, 0.005f);
        }
        // A full position carries all three floats, so height arrives even where withY was false,
        // as in the case at x = 5000.
        EXPECT_EQ(back.hasY(), c.withY || s.has(TransformState::FullPos));
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows about half a degree of difference.
        EXPECT_GT(std::fabs(glm::dot(back.rotation, c.rot)), 0.99999f);
    }
}

TEST(TransformState, AScaleOfOneTravelsAsAFlagAndOthersAsFloats) {
    struct Case { const char* name; Vec3 scale; size_t size; };
    const Case cases[] = {
        {"unit scale", Vec3(1), 1 + 1 + 4 + 2},
        {"other scale", Vec3(1, 2, 1), 1 + 1 + 4 + 2 + 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransformState s;
        s.objectId = 5;
        SetTransformPose(s, Vec3(1, 0, 2), false, QuatFromYaw(30));
        // The caller sets only Scale. The writer chooses the short form for a scale of one, 8
        // bytes in all against 20 for any other.
        s.flags |= TransformState::Scale;
        s.scale = c.scale;
        const Bytes bytes = Encode(s);
        EXPECT_EQ(bytes.size(), c.size);
        const auto back = DecodeWhole(bytes);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->has(TransformState::Scale));
        EXPECT_FALSE(back->has(TransformState::UnitScale)) << "readers see the scale itself";
        EXPECT_EQ(back->scale, c.scale);
    }
    // both forms at once is no state
    const Bytes both{5, TransformState::XZ | TransformState::Scale | TransformState::UnitScale, 0, 0, 0, 0,
                     0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F};
    // The 18 bytes are just what x and z plus a written-out scale need, 1 + 1 + 4 + 12, so it is
    // the pair of flags and not the length that is refused.
    EXPECT_FALSE(DecodeWhole(both));
}

TEST(CompactPose, ASpawnPoseTakesTheCompactFormsWhereTheyHoldIt) {
    // One byte tells the forms, then come position and rotation. Unlike a TransformState, the
    // compact position always includes height, so it takes 6 bytes. Full floats must come back
    // exactly, hence the tolerance of 0 for that case.
    struct Case { const char* name; Vec3 pos; Quat rot; size_t size; float tolerance; };
    const Case cases[] = {
        {"on the ground, turned", Vec3(12.34f, 0.5f, -5.67f), QuatFromYaw(123.4f), 1 + 6 + 2, 0.005f},
        {"outside the quantised range", Vec3(5000.25f, 1, 0), QuatFromYaw(10), 1 + 12 + 2, 0},
        {"tilted", Vec3(1, 2, 3), QuatFromEuler(Vec3(30, 40, 0)), 1 + 6 + 16, 0.005f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = WireEncode(CompactPose{c.pos, c.rot});
        EXPECT_EQ(bytes.size(), c.size);
        WireReader r(bytes);
        CompactPose back;
        ASSERT_TRUE(WireRead(r, back) && r.atEnd());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back.position[i], c.pos[i], c.tolerance);
        EXPECT_GT(std::fabs(glm::dot(back.rotation, c.rot)), 0.99999f);
    }
    struct Bad { const char* name; Bytes bytes; };
    // All but the last input have the right length for their forms, so only their content can be
    // at fault. The bytes 0, 0, 0xC0, 0x7F are the float 0x7FC00000, a NaN.
    const Bad malformed[] = {
        {"an unknown form bit", {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a position that is no number", Bytes{CompactPose::FullPosition, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a rotation of no length", [] {
             Bytes b{CompactPose::FullRotation, 0, 0, 0, 0, 0, 0};
             // Sixteen zero bytes are a quaternion of four zeros, which cannot be normalised to a
             // rotation.
             b.resize(b.size() + 16, 0);
             return b;
         }()},
        {"cut short", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.name);
        WireReader r(c.bytes);
        CompactPose back;
        EXPECT_FALSE(WireRead(r, back));
    }
}

TEST(InstanceFields, OnlyFieldsThatDifferFromTheBaselineTravel) {
    // two components of 2 and 1 fields; trailing zeros stay home
    const InstanceFields first{{2, 1}, {{1, 0, 0, 0}, Bytes(8, 0), {5, 6}}};
    const Bytes whole = EncodeInstanceFields(first, nullptr);
    // Component count, field count of each component, a mask with one bit per field counted across
    // components, then length and bytes of each field sent. Without a baseline every bit is set,
    // even for the all-zero field, which travels as length 0.
    EXPECT_EQ(whole, (Bytes{2, 2, 1, 0b111, 1, 1, 0, 2, 5, 6}));
    const auto sent = DecodeInstanceFields(whole, nullptr);
    ASSERT_TRUE(sent);
    // Decoded fields stay trimmed; they are not padded back to their old width.
    EXPECT_EQ(sent->fields, (std::vector<Bytes>{{1}, {}, {5, 6}}));

    InstanceFields second = first;
    second.fields[1] = {9, 0, 0, 0, 0, 0, 0, 0};
    const Bytes change = EncodeInstanceFields(second, &first);
    // Only bit 1 is set, for the second field. The decoder takes the other two from its baseline.
    EXPECT_EQ(change, (Bytes{2, 2, 1, 0b010, 1, 9}));
    const auto back = DecodeInstanceFields(change, &*sent);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fields, (std::vector<Bytes>{{1}, {9}, {5, 6}}));
    EXPECT_EQ(EncodeInstanceFields(first, &first), (Bytes{2, 2, 1, 0})) << "an identical instance";

    const InstanceFields otherLayout{{3}, {{1}, {2}, {3}}};
    // The field total is three in both, yet a baseline with other component counts is not used.
    // Each field costs a length byte and one byte of content.
    EXPECT_EQ(EncodeInstanceFields(otherLayout, &first).size(), 1u + 1 + 1 + 3 * 2) << "another layout sends every field";

    struct Bad { const char* name; Bytes bytes; const InstanceFields* baseline; };
    // The mask decides most cases: a clear bit needs a baseline of the same layout to fill the
    // field from, and bit 3 has no field among three.
    const Bad malformed[] = {
        {"a field left out without a baseline", {2, 2, 1, 0b011, 1, 1, 0}, nullptr},
        {"a field left out against another layout", {1, 3, 0b011, 1, 1, 0}, &*sent},
        {"a mask bit beyond the last field", {2, 2, 1, 0b1111, 1, 1, 0, 2, 5, 6, 0}, nullptr},
        {"a length past the end", {2, 2, 1, 0b100, 3, 5, 6}, &*sent},
        {"bytes left over", {2, 2, 1, 0, 7}, &*sent},
        {"a layout cut short", {2, 2}, nullptr},
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeInstanceFields(c.bytes, c.baseline));
    }
}

TEST(Messages, FramesSplitAndBrokenFramesStop) {
    Bytes batch;
    ASSERT_TRUE(AppendMessage(batch, MessageKind::Welcome, WelcomeMessage{7}));
    ASSERT_TRUE(AppendMessage(batch, MessageKind::SceneLoaded, SceneLoadedMessage{3}));
    std::vector<MessageKind> kinds;
    EXPECT_TRUE(ForEachMessage(batch, [&](MessageKind k, std::span<const uint8_t> body) {
        kinds.push_back(k);
        if (k == MessageKind::Welcome) {
            WelcomeMessage m;
            EXPECT_TRUE(DecodeMessage(body, m));
            EXPECT_EQ(m.clientId, 7u);
        }
    }));
    EXPECT_EQ(kinds, (std::vector<MessageKind>{MessageKind::Welcome, MessageKind::SceneLoaded}));
    // Damages only the second message; the first is still whole and must be delivered.
    batch.pop_back();
    kinds.clear();
    EXPECT_FALSE(ForEachMessage(batch, [&](MessageKind k, std::span<const uint8_t>) { kinds.push_back(k); }));
    EXPECT_EQ(kinds.size(), 1u) << "messages before the broken frame still count";
    // packets cut at message boundaries, each message whole
    Bytes many;
    for (int i = 0; i < 100; ++i) AppendMessage(many, MessageKind::Welcome, WelcomeMessage{static_cast<uint64_t>(i)});
    const auto packets = SplitBatch(many, 64);
    // Sixteen packets of six messages carry 96, and the seventeenth takes the last four.
    EXPECT_EQ(packets.size(), 17u);  // 10 bytes a message, 6 fit in 64
    int count = 0;
    for (auto p : packets) {
        EXPECT_LE(p.size(), 64u);
        // Each packet must parse as a batch of its own, with no need of the one before it.
        EXPECT_TRUE(ForEachMessage(p, [&](MessageKind, std::span<const uint8_t>) { ++count; }));
    }
    EXPECT_EQ(count, 100);
    WelcomeMessage extra;
    // The first eight bytes alone would be a valid client id of 7; the ninth makes the body
    // invalid.
    EXPECT_FALSE(DecodeMessage(Bytes{7, 0, 0, 0, 0, 0, 0, 0, 1}, extra)) << "bytes left over";
}

}  // namespace
