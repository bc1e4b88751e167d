// The relay protocol's codec: the published test vectors (integrity, fingerprint, XOR address),
// what the reader refuses, and that no damaged byte of a signed message gets past the checks.
#include <gtest/gtest.h>

#include "engine/net/turn/ChannelData.h"
#include "engine/net/turn/StunIntegrity.h"
#include "engine/net/turn/StunMessage.h"

using namespace Engine;
using namespace Engine::Turn;

namespace {

Bytes Hex(const char* text) {
    Bytes out;
    int nibble = -1;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (nibble < 0) nibble = v;
        else out.push_back(static_cast<uint8_t>(nibble << 4 | v)), nibble = -1;
    }
    return out;
}

Bytes Key(const std::string& s) { return Bytes(s.begin(), s.end()); }

// the known answers: a request with a short-term credential (its padding is spaces, which a
// reader must take), an IPv4 response, and a request with a long-term credential
const Bytes kSampleRequest = Hex(
    "00 01 00 58 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
    "80 22 00 10 53 54 55 4e 20 74 65 73 74 20 63 6c 69 65 6e 74"
    "00 24 00 04 6e 00 01 ff 80 29 00 08 93 2f f9 b1 51 26 3b 36"
    "00 06 00 09 65 76 74 6a 3a 68 36 76 59 20 20 20"
    "00 08 00 14 9a ea a7 0c bf d8 cb 56 78 1e f2 b5 b2 d3 f2 49 c1 b5 71 a2"
    "80 28 00 04 e5 7a 3b cf");
const Bytes kSampleIpv4Response = Hex(
    "01 01 00 3c 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
    "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
    "00 20 00 08 00 01 a1 47 e1 12 a6 43"
    "00 08 00 14 2b 91 f5 99 fd 9e 90 c3 8c 74 89 f9 2a f9 ba 53 f0 6b e7 d7"
    "80 28 00 04 c0 7d 4c 96");
const Bytes kSampleLongTermRequest = Hex(
    "00 01 00 60 21 12 a4 42 78 ad 34 33 c6 ad 72 c0 29 da 41 2e"
    "00 06 00 12 e3 83 9e e3 83 88 e3 83 aa e3 83 83 e3 82 af e3 82 b9 00 00"
    "00 15 00 1c 66 2f 2f 34 39 39 6b 39 35 34 64 36 4f 4c 33 34 6f 4c 39 46 53 54 76 79 36 34 73 41"
    "00 14 00 0b 65 78 61 6d 70 6c 65 2e 6f 72 67 00"
    "00 08 00 14 f6 70 24 65 6d d6 4a 3e 02 b8 e0 71 2e 85 c9 a2 8c a8 96 66");
const char* kShortTermPassword = "VOkJxbRl1RmTxUk/WvJxBt";

TEST(StunCodec, TheSampleRequestPassesItsFingerprintAndIntegrity) {
    StunMessage m;
    ASSERT_EQ(ParseStun(kSampleRequest, m), StunFault::None);
    EXPECT_TRUE(m.hasFingerprint);
    EXPECT_EQ(m.method(), StunMethod::Binding);
    EXPECT_EQ(m.cls(), StunClass::Request);
    EXPECT_EQ(m.Text(Attr::Username), "evtj:h6vY");
    EXPECT_EQ(m.Text(Attr::Software), "STUN test client");
    EXPECT_TRUE(VerifyIntegrity(m, Key(kShortTermPassword)));
    EXPECT_FALSE(VerifyIntegrity(m, Key("VOkJxbRl1RmTxUk/WvJxBu")));
}

TEST(StunCodec, TheSampleResponseCarriesItsMappedAddress) {
    StunMessage m;
    ASSERT_EQ(ParseStun(kSampleIpv4Response, m), StunFault::None);
    EXPECT_EQ(m.cls(), StunClass::Success);
    const auto mapped = m.XorAddress(Attr::XorMappedAddress);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->ToString(), "192.0.2.1:32853");
    EXPECT_TRUE(VerifyIntegrity(m, Key(kShortTermPassword)));

    // our writer XORs the address to the same bytes
    StunWriter w(m.type, m.transactionId);
    w.AddXorAddress(Attr::XorMappedAddress, *mapped);
    EXPECT_EQ(Bytes(w.bytes().begin() + 24, w.bytes().end()), Hex("00 01 a1 47 e1 12 a6 43"));
}

TEST(StunCodec, TheLongTermSampleIsSignedWithTheHashedCredential) {
    StunMessage m;
    ASSERT_EQ(ParseStun(kSampleLongTermRequest, m), StunFault::None);
    EXPECT_FALSE(m.hasFingerprint);
    EXPECT_EQ(m.Text(Attr::Realm), "example.org");
    EXPECT_EQ(m.Text(Attr::Nonce), "f//499k954d6OL34oL9FSTvy64sA");
    const std::string user = "\xe3\x83\x9e\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x82\xb9";
    EXPECT_EQ(m.Text(Attr::Username), user);
    EXPECT_TRUE(VerifyIntegrity(m, LongTermKey(user, "example.org", "TheMatrIX")));
    EXPECT_FALSE(VerifyIntegrity(m, LongTermKey(user, "example.org", "TheMatrix")));
}

TEST(StunCodec, MethodsAndClassesMakeTheirTypes) {
    struct Case {
        StunMethod method;
        StunClass cls;
        uint16_t type;
    } cases[] = {
        {StunMethod::Binding, StunClass::Request, 0x0001},    {StunMethod::Binding, StunClass::Success, 0x0101},
        {StunMethod::Allocate, StunClass::Request, 0x0003},   {StunMethod::Allocate, StunClass::Success, 0x0103},
        {StunMethod::Allocate, StunClass::Error, 0x0113},     {StunMethod::Send, StunClass::Indication, 0x0016},
        {StunMethod::Data, StunClass::Indication, 0x0017},    {StunMethod::ChannelBind, StunClass::Success, 0x0109},
        {StunMethod::CreatePermission, StunClass::Error, 0x0118},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StunType(c.method, c.cls), c.type) << std::hex << c.type;
        EXPECT_EQ(MethodOf(c.type), c.method) << std::hex << c.type;
        EXPECT_EQ(ClassOf(c.type), c.cls) << std::hex << c.type;
    }
}

Bytes Patched(Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
}

TEST(StunCodec, TheReaderRefusesWhatIsNotAWholeMessage) {
    const Bytes& good = kSampleIpv4Response;
    Bytes truncated(good.begin(), good.end() - 4);
    Bytes overrun = Patched(Patched(good, 2, 0x00), 3, 0x10);  // length 16: an attribute runs past it
    Bytes afterFingerprint = good;
    afterFingerprint.insert(afterFingerprint.end(), {0x80, 0x22, 0x00, 0x00});
    afterFingerprint[3] += 4;
    Bytes shortIntegrity = Hex("00 01 00 08 21 12 a4 42 00 00 00 00 00 00 00 00 00 00 00 00 00 08 00 04 00 00 00 00");
    Bytes attributeOverrun = Hex("00 01 00 08 21 12 a4 42 00 00 00 00 00 00 00 00 00 00 00 00 80 22 00 08 61 62 63 64");
    struct Case {
        const char* name;
        Bytes bytes;
        StunFault fault;
    } cases[] = {
        {"empty", {}, StunFault::TooShort},
        {"half a header", Bytes(good.begin(), good.begin() + 10), StunFault::TooShort},
        {"top bits set", Patched(good, 0, 0x41), StunFault::NotStun},
        {"wrong cookie", Patched(good, 5, 0x13), StunFault::NotStun},
        {"cut short", truncated, StunFault::BadLength},
        {"length not a multiple of 4", Patched(good, 3, 0x3d), StunFault::BadLength},
        {"length shorter than the datagram", overrun, StunFault::BadLength},
        {"attribute past the end", attributeOverrun, StunFault::AttributeOverrun},
        {"integrity of 4 bytes", shortIntegrity, StunFault::BadIntegrity},
        {"an attribute after the fingerprint", afterFingerprint, StunFault::BadFingerprint},
        {"fingerprint wrong", Patched(good, good.size() - 1, 0x97), StunFault::BadFingerprint},
    };
    for (const auto& c : cases) {
        StunMessage m;
        EXPECT_EQ(ParseStun(c.bytes, m), c.fault) << c.name;
    }
}

TEST(StunCodec, NoDamagedByteOfASignedMessageIsTaken) {
    // every bit flip in the signed part is caught by the reader, the fingerprint or the
    // integrity (what follows the integrity is ignored, so damage there changes nothing taken)
    StunWriter w(StunType(StunMethod::Allocate, StunClass::Success), TransactionId{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    w.AddXorAddress(Attr::XorRelayedAddress, {.address = 0x0A5A0002, .port = 49152});
    w.AddU32(Attr::Lifetime, 600);
    const Bytes key = LongTermKey("player", "ruckmoor", "secret");
    w.AddIntegrity(key);
    w.AddFingerprint();
    StunMessage m;
    ASSERT_EQ(ParseStun(w.bytes(), m), StunFault::None);
    ASSERT_TRUE(VerifyIntegrity(m, key));
    const size_t signedEnd = *m.integrityOffset + 4 + kIntegritySize;
    for (size_t i = 0; i < signedEnd; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes damaged = w.bytes();
            damaged[i] ^= static_cast<uint8_t>(1 << bit);
            StunMessage d;
            if (ParseStun(damaged, d) != StunFault::None) continue;
            EXPECT_FALSE(VerifyIntegrity(d, key)) << "byte " << i << " bit " << bit;
        }
    }
}

TEST(StunCodec, EndpointsParseAndXorBothWays) {
    struct Case {
        const char* text;
        std::optional<std::string> endpoint;
    } cases[] = {
        {"10.90.0.2", "10.90.0.2:3478"},  {"10.90.0.2:3479", "10.90.0.2:3479"}, {"255.255.255.255:1", "255.255.255.255:1"},
        {"10.90.0.256", std::nullopt},    {"10.90.0", std::nullopt},           {"10.90.0.2:0", std::nullopt},
        {"10.90.0.2:65536", std::nullopt}, {"relay.example.org", std::nullopt}, {"", std::nullopt},
        {"10.90.0.2:", std::nullopt},     {"1.2.3.4.5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto e = ParseEndpoint(c.text, 3478);
        EXPECT_EQ(e ? std::optional(e->ToString()) : std::nullopt, c.endpoint) << c.text;
        if (!e) continue;
        uint8_t x[kXorAddressSize];
        WriteXorAddress(*e, x);
        EXPECT_EQ(ReadXorAddress(x), e) << c.text;
    }
    const uint8_t ipv6[20] = {0, 2};
    EXPECT_FALSE(ReadXorAddress(ipv6));
}

TEST(StunCodec, ChannelDataFramesAreCheckedAgainstTheirLength) {
    Bytes frame;
    const uint8_t payload[5] = {1, 2, 3, 4, 5};
    WriteChannelData(0x4001, payload, frame);
    EXPECT_EQ(frame, Hex("40 01 00 05 01 02 03 04 05"));
    Bytes padded = frame;
    padded.resize(12, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
    } cases[] = {
        {"unpadded", frame, true},
        {"padded to 4", padded, true},
        {"more than padding", Hex("40 01 00 05 01 02 03 04 05 00 00 00 00"), false},
        {"length past the end", Hex("40 01 00 09 01 02"), false},
        {"channel below the range", Hex("3f ff 00 00"), false},
        {"channel above the range", Hex("50 00 00 00"), false},
        {"header cut", Hex("40 01 00"), false},
    };
    for (const auto& c : cases) {
        const auto view = ParseChannelData(c.bytes);
        EXPECT_EQ(view.has_value(), c.ok) << c.name;
        if (view && c.ok) {
            EXPECT_EQ(view->data.size(), 5u) << c.name;
        }
    }
}

}  // namespace
