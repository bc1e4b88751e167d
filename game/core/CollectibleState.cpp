/*
 * Packs an entry into 28 bytes and unpacks it again. Bytes are placed by shifting, so the result
 * does not depend on the machine's byte order. Serialize and Deserialize repeat the same offsets,
 * so a field moved in one must move in the other.
 */
#include "game/core/CollectibleState.h"

#include <bit>

namespace Ruckmoor {

namespace {
void PutU64(uint8_t* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF32(uint8_t* out, float f) {
    // The bit pattern is kept, not the number: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    const auto v = std::bit_cast<uint32_t>(f);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t GetU64(const uint8_t* in) {
    uint64_t v = 0;
    // Widening first matters: a promoted byte is an int and cannot be shifted by 32 or more.
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}
float GetF32(const uint8_t* in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return std::bit_cast<float>(v);
}
}  // namespace

std::array<uint8_t, CollectibleState::kWireSize> CollectibleState::Serialize() const {
    std::array<uint8_t, kWireSize> out{};
    PutU64(out.data(), objId);
    PutU64(out.data() + 8, targetId);
    PutF32(out.data() + 16, pos.x);
    PutF32(out.data() + 20, pos.y);
    PutF32(out.data() + 24, pos.z);
    return out;
}

CollectibleState CollectibleState::Deserialize(std::span<const uint8_t, kWireSize> bytes) {
    CollectibleState s;
    s.objId = GetU64(bytes.data());
    s.targetId = GetU64(bytes.data() + 8);
    s.pos = {GetF32(bytes.data() + 16), GetF32(bytes.data() + 20), GetF32(bytes.data() + 24)};
    return s;
}

}  // namespace Ruckmoor
