#include "engine/net/turn/StunIntegrity.h"

#include <cstring>

#include <nettle/hmac.h>
#include <nettle/md5.h>

#include "engine/net/turn/StunMessage.h"

namespace Engine::Turn {

namespace {

constexpr uint32_t kFingerprintXor = 0x5354554E;

/// The header with its length field counting the message up to the end of an attribute of
/// `attributeSize` bytes placed at `prefixSize`.
std::array<uint8_t, kStunHeaderSize> HeaderCounting(std::span<const uint8_t> message, size_t prefixSize,
                                                    size_t attributeSize) {
    std::array<uint8_t, kStunHeaderSize> header{};
    std::memcpy(header.data(), message.data(), kStunHeaderSize);
    const size_t length = prefixSize + attributeSize - kStunHeaderSize;
    header[2] = static_cast<uint8_t>(length >> 8);
    header[3] = static_cast<uint8_t>(length);
    return header;
}

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

uint32_t CrcUpdate(uint32_t crc, std::span<const uint8_t> data) {
    const auto& table = CrcTable();
    for (uint8_t b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace

Bytes LongTermKey(const std::string& user, const std::string& realm, const std::string& password) {
    const std::string text = user + ":" + realm + ":" + password;
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    Bytes key(MD5_DIGEST_SIZE);
    md5_digest(&ctx, key.size(), key.data());
    return key;
}

Sha1Digest HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    hmac_sha1_ctx ctx;
    hmac_sha1_set_key(&ctx, key.size(), key.data());
    hmac_sha1_update(&ctx, data.size(), data.data());
    Sha1Digest digest{};
    hmac_sha1_digest(&ctx, digest.size(), digest.data());
    return digest;
}

uint32_t Crc32(std::span<const uint8_t> data) { return CrcUpdate(0xFFFFFFFFu, data) ^ 0xFFFFFFFFu; }

Sha1Digest IntegrityOf(std::span<const uint8_t> message, size_t prefixSize, std::span<const uint8_t> key) {
    const auto header = HeaderCounting(message, prefixSize, 4 + kIntegritySize);
    hmac_sha1_ctx ctx;
    hmac_sha1_set_key(&ctx, key.size(), key.data());
    hmac_sha1_update(&ctx, header.size(), header.data());
    hmac_sha1_update(&ctx, prefixSize - kStunHeaderSize, message.data() + kStunHeaderSize);
    Sha1Digest digest{};
    hmac_sha1_digest(&ctx, digest.size(), digest.data());
    return digest;
}

uint32_t FingerprintOf(std::span<const uint8_t> message, size_t prefixSize) {
    const auto header = HeaderCounting(message, prefixSize, 8);
    uint32_t crc = CrcUpdate(0xFFFFFFFFu, header);
    crc = CrcUpdate(crc, message.subspan(kStunHeaderSize, prefixSize - kStunHeaderSize));
    return (crc ^ 0xFFFFFFFFu) ^ kFingerprintXor;
}

bool VerifyIntegrity(const StunMessage& message, std::span<const uint8_t> key) {
    if (!message.integrityOffset) return false;
    const size_t at = *message.integrityOffset;
    const Sha1Digest expected = IntegrityOf(message.bytes, at, key);
    // the same time whatever the first differing byte: the value is a secret's answer
    uint8_t differs = 0;
    for (size_t i = 0; i < expected.size(); ++i) differs |= expected[i] ^ message.bytes[at + 4 + i];
    return differs == 0;
}

}  // namespace Engine::Turn
