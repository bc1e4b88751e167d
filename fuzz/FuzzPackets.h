#pragma once
// The input form of the fuzz targets that receive several packets: a run of
//   uint8 channel, uint16 length (little-endian), `length` bytes
// A last packet shorter than its length takes what is left. The seed writer uses JoinPackets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Fuzz {

struct Packet {
    uint8_t channel = 0;
    std::span<const uint8_t> bytes;
};

inline std::vector<Packet> SplitPackets(const uint8_t* data, size_t size) {
    std::vector<Packet> packets;
    size_t at = 0;
    while (at + 3 <= size) {
        const size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        const size_t start = at + 3;
        const size_t taken = length < size - start ? length : size - start;
        packets.push_back({data[at], std::span<const uint8_t>(data + start, taken)});
        at = start + taken;
    }
    return packets;
}

inline void AppendPacket(std::vector<uint8_t>& out, uint8_t channel, std::span<const uint8_t> bytes) {
    out.push_back(channel);
    out.push_back(static_cast<uint8_t>(bytes.size()));
    out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace Fuzz
