#pragma once
// The LAN discovery datagrams. Integers are little-endian, nothing is padded, and a datagram
// holds exactly the bytes below.
//   header, 9 bytes, at the start of every datagram
//     offset 0  int64   application id: every device of this game holds the same one
//     offset 8  uint8   message type: 0 broadcast, 1 response
//   broadcast   the header alone (9 bytes)
//   response    the header, then
//     text    ConnectAddress  the host's IPv4 address in dotted decimal
//     uint16  ConnectPort     the port the host's session transport accepts clients on, never 0
//     text    GameMode        the name of the host's game mode ("TDM", "CTF")
//   text        uint32 count of UTF-16 code units, then the units in UTF-16LE, no terminator;
//               at most kMaxTextUnits units, with every surrogate paired
// "TDM" is 03 00 00 00 54 00 44 00 4D 00; a response of 192.168.1.5, 7777, "TDM" is 47 bytes.
#include <cstdint>
#include <span>
#include <string>

#include "engine/net/Wire.h"

namespace Ruckmoor {

enum class MessageType : uint8_t { BroadCast = 0, Response = 1 };

struct DiscoveryBroadcastData {};

struct DiscoveryResponseData {
    std::string ConnectAddress;
    uint16_t ConnectPort = 0;
    std::string GameMode;

    template <class Io>
    void Visit(Io& io) {
        io.Text(ConnectAddress);
        io.Port(ConnectPort);
        io.Text(GameMode);
    }
    bool operator==(const DiscoveryResponseData&) const = default;
};

inline constexpr size_t kDiscoveryHeaderSize = 9;
/// Far above the longest text a host sends (an address, a mode name); it bounds what a reader takes.
inline constexpr uint32_t kMaxTextUnits = 64;

/// Why a datagram was not taken.
enum class DatagramFault {
    None,
    OtherApplication,  ///< another application id: expected on a shared port, dropped quietly
    WrongType,         ///< the other known type (a response at a host): dropped quietly
    UnknownType,
    ReadPastEnd,       ///< shorter than what it announces
    TrailingBytes,     ///< longer than what it holds
    TextTooLong,
    InvalidText,       ///< UTF-16 with a lone surrogate
    PortZero,
};
const char* DescribeFault(DatagramFault fault);
/// Faults that belong to ordinary traffic on the port rather than to a broken or hostile sender.
bool IsQuietFault(DatagramFault fault);

void WriteHeader(Engine::WireWriter& writer, int64_t applicationId, MessageType type);
/// Reads the header; a foreign application id stops the reading before the type.
DatagramFault ReadAndCheckHeader(Engine::WireReader& reader, int64_t applicationId, MessageType expected);

Engine::Bytes EncodeBroadcast(int64_t applicationId);
/// Throws std::invalid_argument for what no reader would take: a text that is not UTF-8 or
/// longer than kMaxTextUnits, or port 0.
Engine::Bytes EncodeResponse(int64_t applicationId, const DiscoveryResponseData& response);
DatagramFault DecodeBroadcast(std::span<const uint8_t> datagram, int64_t applicationId);
/// Fills `response` only when the whole datagram is sound.
DatagramFault DecodeResponse(std::span<const uint8_t> datagram, int64_t applicationId, DiscoveryResponseData& response);

}  // namespace Ruckmoor
