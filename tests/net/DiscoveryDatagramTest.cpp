/*
 * Pins the LAN discovery wire format from both sides: the exact bytes of a broadcast and a
 * response, the fault each reader returns for a bad datagram, and the inputs the encoder rejects
 * with an exception. Expected bytes are written out by hand, so a change of byte or field order is
 * noticed even when encoder and decoder change together. Bad input comes either from the two
 * helpers, which put raw bytes behind a well-formed header, or from an encoded datagram made one
 * byte longer or shorter. The tests need no socket and no device.
 */
#include <gtest/gtest.h>

#include "net/lan/DiscoveryDatagram.h"

using namespace Ruckmoor;

namespace {

// The eight bytes all differ, so a wrong byte order cannot pass unnoticed: little endian gives 8,
// 7, 6 down to 1.
constexpr int64_t kId = 0x0102030405060708;

// Yields nine bytes, eight of id and one of type. The type is not checked, which lets a case use
// 2, a value neither reader accepts.
Engine::Bytes Header(int64_t id, uint8_t type) {
    Engine::Bytes out;
    Engine::WireWriter w(out);
    w.Le(id);
    w.Le(type);
    return out;
}

// A response header followed by hand-written body bytes.
Engine::Bytes Response(std::initializer_list<uint8_t> body) {
    Engine::Bytes out = Header(kId, 1);
    out.insert(out.end(), body);
    return out;
}

TEST(DiscoveryDatagram, BothDatagramsHaveTheirByteLayout) {
    EXPECT_EQ(EncodeBroadcast(kId), (Engine::Bytes{8, 7, 6, 5, 4, 3, 2, 1, 0}));

    const Engine::Bytes response = EncodeResponse(kId, {"192.168.1.5", 7777, "TDM"});
    ASSERT_EQ(response.size(), 47u);  // 9 + (4 + 22) + 2 + (4 + 6)
    // Text is a 4-byte count of UTF-16 units, not of bytes, followed by two bytes per unit, so 11
    // characters take 4 + 22 bytes. Port 7777 is 0x1E61 and goes out low byte first.
    const Engine::Bytes expected = {
        8, 7, 6, 5, 4, 3, 2, 1, 1,                                              // header, type 1
        11, 0, 0, 0, '1', 0, '9', 0, '2', 0, '.', 0, '1', 0, '6', 0, '8', 0, '.', 0,  // "192.168.1.5"
        '1', 0, '.', 0, '5', 0,
        0x61, 0x1E,                                                             // 7777
        3, 0, 0, 0, 0x54, 0, 0x44, 0, 0x4D, 0};                                 // "TDM"
    EXPECT_EQ(response, expected);

    DiscoveryResponseData read;
    ASSERT_EQ(DecodeResponse(response, kId, read), DatagramFault::None);
    EXPECT_EQ(read, (DiscoveryResponseData{"192.168.1.5", 7777, "TDM"}));
    EXPECT_EQ(DecodeBroadcast(EncodeBroadcast(kId), kId), DatagramFault::None);
    EXPECT_EQ(DecodeBroadcast(EncodeBroadcast(-kId), -kId), DatagramFault::None);  // signed ids too
}

TEST(DiscoveryDatagram, EveryMalformedOrForeignDatagramIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        Engine::Bytes bytes;
        // The expected pairs also fix the order of checks. An id of kId + 1 with no type byte
        // gives OtherApplication, so the id is compared before the type is read, and a response's
        // body faults show up as WrongType in the broadcast reader.
        DatagramFault broadcast, response;  // what each mode's reader says
    };
    using F = DatagramFault;
    Engine::Bytes longBroadcast = EncodeBroadcast(kId);
    longBroadcast.push_back(0);
    Engine::Bytes longResponse = EncodeResponse(kId, {"10.0.0.2", 7777, "CTF"});
    longResponse.push_back(0);
    // Losing the last byte leaves half of the final UTF-16 unit.
    Engine::Bytes cutResponse = EncodeResponse(kId, {"10.0.0.2", 7777, "CTF"});
    cutResponse.pop_back();
    const Case cases[] = {
        {"empty", {}, F::ReadPastEnd, F::ReadPastEnd},
        {"shorter than an application id", {8, 7, 6}, F::ReadPastEnd, F::ReadPastEnd},
        {"no type byte", {8, 7, 6, 5, 4, 3, 2, 1}, F::ReadPastEnd, F::ReadPastEnd},
        {"another application", EncodeBroadcast(kId + 1), F::OtherApplication, F::OtherApplication},
        {"another application, even cut short", {9, 7, 6, 5, 4, 3, 2, 1}, F::OtherApplication, F::OtherApplication},
        {"unknown type", Header(kId, 2), F::UnknownType, F::UnknownType},
        {"broadcast with a byte more", longBroadcast, F::TrailingBytes, F::WrongType},
        {"response with a byte more", longResponse, F::WrongType, F::TrailingBytes},
        {"response cut by a byte", cutResponse, F::WrongType, F::ReadPastEnd},
        {"count larger than the datagram", Response({4, 0, 0, 0, 'a', 0}), F::WrongType, F::ReadPastEnd},
        {"count past the sane bound", Response({65, 0, 0, 0}), F::WrongType, F::TextTooLong},
        {"count near 2^32", Response({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}), F::WrongType, F::TextTooLong},
        {"odd byte count of UTF-16", Response({1, 0, 0, 0, 'a'}), F::WrongType, F::ReadPastEnd},
        {"lone high surrogate", Response({1, 0, 0, 0, 0x00, 0xD8, 1, 0, 1, 0, 0, 0, 'T', 0}), F::WrongType,
         F::InvalidText},
        {"lone low surrogate in the mode", Response({1, 0, 0, 0, 'a', 0, 1, 0, 1, 0, 0, 0, 0x00, 0xDC}), F::WrongType,
         F::InvalidText},
        {"port 0", Response({1, 0, 0, 0, 'a', 0, 0, 0, 1, 0, 0, 0, 'T', 0}), F::WrongType, F::PortZero},
        {"no mode after the port", Response({1, 0, 0, 0, 'a', 0, 1, 0}), F::WrongType, F::ReadPastEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeBroadcast(c.bytes, kId), c.broadcast);
        // Filled in beforehand so that a partial write would show. The bad surrogate in the mode,
        // for one, is met only after a valid address and port have been read, so the reader may
        // not store fields as it goes.
        DiscoveryResponseData read{"untouched", 1, "untouched"};
        EXPECT_EQ(DecodeResponse(c.bytes, kId, read), c.response);
        EXPECT_EQ(read.ConnectAddress, "untouched");  // nothing of a refused datagram is kept
    }
    EXPECT_TRUE(IsQuietFault(F::OtherApplication));
    EXPECT_TRUE(IsQuietFault(F::WrongType));
    EXPECT_FALSE(IsQuietFault(F::ReadPastEnd));
    EXPECT_STREQ(DescribeFault(F::ReadPastEnd), "Reading past the end of the buffer");
}

TEST(DiscoveryDatagram, TheWriterSendsNothingAReaderWouldRefuse) {
    // The three refusals mirror the reader's PortZero, TextTooLong and InvalidText: 65 units is
    // one over the bound, and the byte 0xFF occurs in no valid UTF-8 text.
    EXPECT_THROW(EncodeResponse(kId, {"10.0.0.2", 0, "TDM"}), std::invalid_argument);
    EXPECT_THROW(EncodeResponse(kId, {std::string(65, 'a'), 7777, "TDM"}), std::invalid_argument);
    EXPECT_THROW(EncodeResponse(kId, {"10.0.0.2", 7777, "\xFF"}), std::invalid_argument);
    // the bound counts UTF-16 units, not UTF-8 bytes: 64 two-byte characters still fit
    std::string wide;
    // Ends at 128 bytes but 64 units, exactly on the bound, so a limit counted in bytes would
    // throw here.
    for (int i = 0; i < 64; ++i) wide += "\xC3\xA9";
    DiscoveryResponseData read;
    EXPECT_EQ(DecodeResponse(EncodeResponse(kId, {"10.0.0.2", 1, wide}), kId, read), DatagramFault::None);
    EXPECT_EQ(read.GameMode, wide);
}

}  // namespace
