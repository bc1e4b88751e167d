#pragma once
// STUN messages (the relay's control protocol): reading with every bound checked, and writing.
//   header (20 bytes, network order): type (2; top two bits 0), length (2; bytes after the
//   header, a multiple of 4), magic cookie 0x2112A442 (4), transaction id (12)
//   attributes: type (2), value length (2), value, zero padding to a multiple of 4
//   type = method bits M11..M0 with the class bits C1 (0x0100) and C0 (0x0010) between them
// MESSAGE-INTEGRITY (HMAC-SHA1, 20 bytes) may only be followed by FINGERPRINT (CRC32, 4 bytes,
// always last); the reader ignores other attributes after the integrity, as the protocol says.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/Wire.h"
#include "engine/net/turn/StunEndpoint.h"

namespace Engine::Turn {

enum class StunMethod : uint16_t {
    Binding = 0x001,
    Allocate = 0x003,
    Refresh = 0x004,
    Send = 0x006,
    Data = 0x007,
    CreatePermission = 0x008,
    ChannelBind = 0x009,
};

enum class StunClass : uint8_t { Request = 0, Indication = 1, Success = 2, Error = 3 };

namespace Attr {
inline constexpr uint16_t MappedAddress = 0x0001;
inline constexpr uint16_t Username = 0x0006;
inline constexpr uint16_t MessageIntegrity = 0x0008;
inline constexpr uint16_t ErrorCode = 0x0009;
inline constexpr uint16_t ChannelNumber = 0x000C;
inline constexpr uint16_t Lifetime = 0x000D;
inline constexpr uint16_t XorPeerAddress = 0x0012;
inline constexpr uint16_t Data = 0x0013;
inline constexpr uint16_t Realm = 0x0014;
inline constexpr uint16_t Nonce = 0x0015;
inline constexpr uint16_t XorRelayedAddress = 0x0016;
inline constexpr uint16_t RequestedTransport = 0x0019;
inline constexpr uint16_t DontFragment = 0x001A;
inline constexpr uint16_t XorMappedAddress = 0x0020;
inline constexpr uint16_t Software = 0x8022;
inline constexpr uint16_t Fingerprint = 0x8028;
}  // namespace Attr

inline constexpr size_t kStunHeaderSize = 20;
inline constexpr size_t kIntegritySize = 20;
using TransactionId = std::array<uint8_t, 12>;

uint16_t StunType(StunMethod method, StunClass cls);
StunMethod MethodOf(uint16_t type);
StunClass ClassOf(uint16_t type);

/// Why a datagram is no STUN message we accept.
enum class StunFault {
    None,
    TooShort,          ///< shorter than a header
    NotStun,           ///< top bits or magic cookie wrong
    BadLength,         ///< the length field disagrees with the datagram or is no multiple of 4
    AttributeOverrun,  ///< an attribute runs past the end
    BadIntegrity,      ///< MESSAGE-INTEGRITY of the wrong size
    BadFingerprint,    ///< FINGERPRINT of the wrong size, not last, or a wrong CRC
};
const char* StunFaultName(StunFault fault);

struct StunAttribute {
    uint16_t type = 0;
    std::span<const uint8_t> value;
};

/// A message read in place: its attributes point into the datagram, which must outlive it.
struct StunMessage {
    uint16_t type = 0;
    TransactionId transactionId{};
    std::vector<StunAttribute> attributes;  ///< in order, up to MESSAGE-INTEGRITY
    std::optional<size_t> integrityOffset;  ///< where the MESSAGE-INTEGRITY attribute begins
    bool hasFingerprint = false;
    std::span<const uint8_t> bytes;         ///< the whole message

    StunMethod method() const { return MethodOf(type); }
    StunClass cls() const { return ClassOf(type); }
    const StunAttribute* Find(uint16_t attributeType) const;
    std::optional<std::string> Text(uint16_t attributeType) const;
    std::optional<uint32_t> U32(uint16_t attributeType) const;
    std::optional<StunEndpoint> XorAddress(uint16_t attributeType) const;
    /// ERROR-CODE as class * 100 + number, with its reason phrase.
    std::optional<std::pair<int, std::string>> Error() const;
};

/// Whether the datagram looks like STUN at all (first two bits zero, cookie in place).
bool LooksLikeStun(std::span<const uint8_t> datagram);
/// Reads a whole datagram as one message; a FINGERPRINT present is checked here.
StunFault ParseStun(std::span<const uint8_t> datagram, StunMessage& out);

/// Builds a message attribute by attribute; the length field follows each addition.
class StunWriter {
public:
    StunWriter(uint16_t type, const TransactionId& id);
    void Add(uint16_t attributeType, std::span<const uint8_t> value);
    void AddText(uint16_t attributeType, const std::string& text);
    void AddU32(uint16_t attributeType, uint32_t value);
    void AddXorAddress(uint16_t attributeType, const StunEndpoint& endpoint);
    /// MESSAGE-INTEGRITY with `key` over everything written so far.
    void AddIntegrity(std::span<const uint8_t> key);
    void AddFingerprint();
    const Bytes& bytes() const { return out_; }

private:
    void SetLength(size_t length);
    Bytes out_;
};

}  // namespace Engine::Turn
