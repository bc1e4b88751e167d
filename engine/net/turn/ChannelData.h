#pragma once
// ChannelData: what travels between a relay and its client once a channel is bound, instead of
// the 36-byte Send and Data indications.
//   channel number (2, network order, 0x4000..0x4FFF), data length (2), data
// Over UDP the relay may pad the datagram to a multiple of 4; the length field tells the data.
#include <cstdint>
#include <optional>
#include <span>

#include "engine/net/Wire.h"

namespace Engine::Turn {

inline constexpr size_t kChannelDataHeaderSize = 4;
inline constexpr uint16_t kFirstChannel = 0x4000;
inline constexpr uint16_t kLastChannel = 0x4FFF;

struct ChannelDataView {
    uint16_t channel = 0;
    std::span<const uint8_t> data;  ///< points into the datagram
};

/// Whether the first two bits say ChannelData (01).
inline bool LooksLikeChannelData(std::span<const uint8_t> d) { return !d.empty() && (d[0] & 0xC0) == 0x40; }
/// Reads a ChannelData datagram; none when the number is out of range or the length overruns
/// (or leaves more than 3 bytes of padding).
std::optional<ChannelDataView> ParseChannelData(std::span<const uint8_t> datagram);
/// Header and data, unpadded.
void WriteChannelData(uint16_t channel, std::span<const uint8_t> data, Bytes& out);

}  // namespace Engine::Turn
