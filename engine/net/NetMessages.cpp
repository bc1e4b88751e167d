/*
 * Frames, walks and cuts batches of reliable messages. ForEachMessage and SplitBatch both step
 * from head to head through ReadFrameHead. The spans they hand out point into the caller's batch,
 * so it must stay alive and unchanged while they are used.
 */
#include "engine/net/NetMessages.h"

namespace Engine {

namespace {
/// Reads one frame's head; the body's length is checked against what is left.
bool ReadFrameHead(WireReader& r, uint8_t& kind, size_t& length) {
    uint64_t n = 0;
    // n is compared while still 64 bits wide, so the cast below cannot cut off a huge length.
    if (!r.Le(kind) || !ReadVarint(r, n) || n > kMaxMessageBody || n > r.remaining()) return r.Fail();
    length = static_cast<size_t>(n);
    return true;
}
}  // namespace

size_t FrameHeadSize(size_t bodyLength) { return 1 + VarintSize(bodyLength); }

bool ForEachMessage(std::span<const uint8_t> batch,
                    const std::function<void(MessageKind, std::span<const uint8_t>)>& fn) {
    WireReader r(batch);
    while (!r.atEnd()) {
        uint8_t kind = 0;
        size_t length = 0;
        if (!ReadFrameHead(r, kind, length)) return false;
        const auto body = r.Rest().first(length);
        r.Skip(length);
        fn(static_cast<MessageKind>(kind), body);
    }
    return r.ok();
}

std::vector<std::span<const uint8_t>> SplitBatch(std::span<const uint8_t> batch, size_t limit) {
    std::vector<std::span<const uint8_t>> packets;
    size_t start = 0;
    WireReader r(batch);
    while (!r.atEnd()) {
        const size_t at = batch.size() - r.remaining();
        uint8_t kind = 0;
        size_t length = 0;
        if (!ReadFrameHead(r, kind, length)) break;  // our own batches are whole; keep what is left together
        r.Skip(length);
        const size_t end = batch.size() - r.remaining();
        // With limit 100 and frames of 60, 30 and 20 bytes, the third would make 110, so the cut
        // falls at 90. `at > start` stops an oversized first frame from yielding an empty packet.
        if (at > start && end - start > limit) {
            packets.push_back(batch.subspan(start, at - start));
            start = at;
        }
    }
    if (batch.size() > start) packets.push_back(batch.subspan(start));
    return packets;
}

}  // namespace Engine
