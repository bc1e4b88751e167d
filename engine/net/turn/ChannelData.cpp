#include "engine/net/turn/ChannelData.h"

namespace Engine::Turn {

std::optional<ChannelDataView> ParseChannelData(std::span<const uint8_t> d) {
    if (d.size() < kChannelDataHeaderSize) return std::nullopt;
    const uint16_t channel = static_cast<uint16_t>((d[0] << 8) | d[1]);
    const size_t length = static_cast<size_t>((d[2] << 8) | d[3]);
    if (channel < kFirstChannel || channel > kLastChannel) return std::nullopt;
    const size_t room = d.size() - kChannelDataHeaderSize;
    if (length > room || room - length > 3) return std::nullopt;
    return ChannelDataView{channel, d.subspan(kChannelDataHeaderSize, length)};
}

void WriteChannelData(uint16_t channel, std::span<const uint8_t> data, Bytes& out) {
    out.resize(kChannelDataHeaderSize + data.size());
    out[0] = static_cast<uint8_t>(channel >> 8);
    out[1] = static_cast<uint8_t>(channel);
    out[2] = static_cast<uint8_t>(data.size() >> 8);
    out[3] = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), out.begin() + kChannelDataHeaderSize);
}

}  // namespace Engine::Turn
