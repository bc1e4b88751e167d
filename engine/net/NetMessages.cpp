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

}  // namespace Engine
