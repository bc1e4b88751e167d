#include "engine/net/NetMessages.h"

namespace Engine {

bool ForEachMessage(std::span<const uint8_t> batch,
                    const std::function<void(MessageKind, std::span<const uint8_t>)>& fn) {
    WireReader r(batch);
    while (!r.atEnd()) {
        uint8_t kind = 0;
        uint16_t length = 0;
        if (!r.Le(kind) || !r.Le(length) || length > r.remaining()) return false;
        const auto body = r.Rest().first(length);
        r.Skip(length);
        fn(static_cast<MessageKind>(kind), body);
    }
    return r.ok();
}

std::vector<std::span<const uint8_t>> SplitBatch(std::span<const uint8_t> batch, size_t limit) {
    std::vector<std::span<const uint8_t>> packets;
    size_t start = 0, at = 0;
    while (at + 3 <= batch.size()) {
        const size_t size = 3 + (batch[at + 1] | (static_cast<size_t>(batch[at + 2]) << 8));
        if (at > start && at + size - start > limit) {
            packets.push_back(batch.subspan(start, at - start));
            start = at;
        }
        at += size;
    }
    if (batch.size() > start) packets.push_back(batch.subspan(start));
    return packets;
}

}  // namespace Engine
