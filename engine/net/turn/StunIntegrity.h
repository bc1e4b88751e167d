#pragma once
// The two checks a STUN message can carry: MESSAGE-INTEGRITY, an HMAC-SHA1 over the message up
// to that attribute with the length field counting up to its end, and FINGERPRINT, the CRC-32
// (ISO HDLC polynomial) of the message up to it, XORed with 0x5354554E.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/net/Wire.h"

namespace Engine::Turn {

struct StunMessage;

using Sha1Digest = std::array<uint8_t, 20>;

/// The long-term credential key: MD5 of "user:realm:password" (16 bytes).
Bytes LongTermKey(const std::string& user, const std::string& realm, const std::string& password);

Sha1Digest HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> data);
uint32_t Crc32(std::span<const uint8_t> data);

/// The integrity value for a message whose first `prefixSize` bytes come before the attribute.
Sha1Digest IntegrityOf(std::span<const uint8_t> message, size_t prefixSize, std::span<const uint8_t> key);
/// The fingerprint value for a message whose first `prefixSize` bytes come before the attribute.
uint32_t FingerprintOf(std::span<const uint8_t> message, size_t prefixSize);

/// True when `message` carries a MESSAGE-INTEGRITY that `key` produced.
bool VerifyIntegrity(const StunMessage& message, std::span<const uint8_t> key);

}  // namespace Engine::Turn
