#include "engine/net/turn/StunMessage.h"

#include "engine/net/turn/StunIntegrity.h"

namespace Engine::Turn {

namespace {

uint16_t Get16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v >> 16));
    Put16(b, static_cast<uint16_t>(v));
}
size_t Padded(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

uint16_t StunType(StunMethod method, StunClass cls) {
    const auto m = static_cast<uint16_t>(method);
    const auto c = static_cast<uint16_t>(cls);
    return static_cast<uint16_t>(((m & 0xF80) << 2) | ((m & 0x070) << 1) | (m & 0x00F) | ((c & 2) << 7) | ((c & 1) << 4));
}

StunMethod MethodOf(uint16_t type) {
    return static_cast<StunMethod>(((type >> 2) & 0xF80) | ((type >> 1) & 0x070) | (type & 0x00F));
}

StunClass ClassOf(uint16_t type) { return static_cast<StunClass>(((type >> 7) & 2) | ((type >> 4) & 1)); }

const char* StunFaultName(StunFault fault) {
    switch (fault) {
        case StunFault::None: return "none";
        case StunFault::TooShort: return "shorter than a header";
        case StunFault::NotStun: return "not a STUN message";
        case StunFault::BadLength: return "length field wrong";
        case StunFault::AttributeOverrun: return "attribute runs past the end";
        case StunFault::BadIntegrity: return "malformed MESSAGE-INTEGRITY";
        case StunFault::BadFingerprint: return "FINGERPRINT wrong";
    }
    return "?";
}

const StunAttribute* StunMessage::Find(uint16_t attributeType) const {
    for (const auto& a : attributes)
        if (a.type == attributeType) return &a;
    return nullptr;
}

std::optional<std::string> StunMessage::Text(uint16_t attributeType) const {
    const StunAttribute* a = Find(attributeType);
    if (!a) return std::nullopt;
    return std::string(a->value.begin(), a->value.end());
}

std::optional<uint32_t> StunMessage::U32(uint16_t attributeType) const {
    const StunAttribute* a = Find(attributeType);
    if (!a || a->value.size() != 4) return std::nullopt;
    return Get32(a->value, 0);
}

std::optional<StunEndpoint> StunMessage::XorAddress(uint16_t attributeType) const {
    const StunAttribute* a = Find(attributeType);
    if (!a) return std::nullopt;
    return ReadXorAddress(a->value);
}

std::optional<std::pair<int, std::string>> StunMessage::Error() const {
    const StunAttribute* a = Find(Attr::ErrorCode);
    if (!a || a->value.size() < 4) return std::nullopt;
    const int cls = a->value[2] & 0x07, number = a->value[3];
    if (cls < 3 || cls > 6 || number > 99) return std::nullopt;
    return std::make_pair(cls * 100 + number, std::string(a->value.begin() + 4, a->value.end()));
}

bool LooksLikeStun(std::span<const uint8_t> d) {
    return d.size() >= kStunHeaderSize && (d[0] & 0xC0) == 0 && Get32(d, 4) == kMagicCookie;
}

StunFault ParseStun(std::span<const uint8_t> d, StunMessage& out) {
    if (d.size() < kStunHeaderSize) return StunFault::TooShort;
    if (!LooksLikeStun(d)) return StunFault::NotStun;
    const size_t length = Get16(d, 2);
    if (length % 4 != 0 || kStunHeaderSize + length != d.size()) return StunFault::BadLength;
    out = StunMessage{};
    out.type = Get16(d, 0);
    std::copy(d.begin() + 8, d.begin() + 20, out.transactionId.begin());
    out.bytes = d;
    size_t at = kStunHeaderSize;
    while (at < d.size()) {
        if (d.size() - at < 4) return StunFault::AttributeOverrun;
        const uint16_t type = Get16(d, at);
        const size_t size = Get16(d, at + 2);
        if (Padded(size) > d.size() - at - 4) return StunFault::AttributeOverrun;
        const auto value = d.subspan(at + 4, size);
        if (out.hasFingerprint) return StunFault::BadFingerprint;  // nothing may follow it
        if (type == Attr::Fingerprint) {
            if (size != 4 || at + 8 != d.size() || Get32(value, 0) != FingerprintOf(d, at)) return StunFault::BadFingerprint;
            out.hasFingerprint = true;
        } else if (type == Attr::MessageIntegrity && !out.integrityOffset) {
            if (size != kIntegritySize) return StunFault::BadIntegrity;
            out.integrityOffset = at;
        } else if (!out.integrityOffset) {
            out.attributes.push_back({type, value});
        }
        at += 4 + Padded(size);
    }
    return StunFault::None;
}

StunWriter::StunWriter(uint16_t type, const TransactionId& id) {
    out_.reserve(128);
    Put16(out_, type);
    Put16(out_, 0);
    Put32(out_, kMagicCookie);
    out_.insert(out_.end(), id.begin(), id.end());
}

void StunWriter::SetLength(size_t length) {
    out_[2] = static_cast<uint8_t>(length >> 8);
    out_[3] = static_cast<uint8_t>(length);
}

void StunWriter::Add(uint16_t attributeType, std::span<const uint8_t> value) {
    Put16(out_, attributeType);
    Put16(out_, static_cast<uint16_t>(value.size()));
    out_.insert(out_.end(), value.begin(), value.end());
    out_.resize(Padded(out_.size()), 0);
    SetLength(out_.size() - kStunHeaderSize);
}

void StunWriter::AddText(uint16_t attributeType, const std::string& text) {
    Add(attributeType, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void StunWriter::AddU32(uint16_t attributeType, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    Add(attributeType, b);
}

void StunWriter::AddXorAddress(uint16_t attributeType, const StunEndpoint& endpoint) {
    uint8_t value[kXorAddressSize];
    WriteXorAddress(endpoint, value);
    Add(attributeType, value);
}

void StunWriter::AddIntegrity(std::span<const uint8_t> key) {
    const size_t at = out_.size();
    const Sha1Digest mac = IntegrityOf(out_, at, key);
    Add(Attr::MessageIntegrity, mac);
}

void StunWriter::AddFingerprint() {
    const uint32_t crc = FingerprintOf(out_, out_.size());
    AddU32(Attr::Fingerprint, crc);
}

}  // namespace Engine::Turn
