// The join message as a host receives it, and the name it stores from it: whatever the bytes,
// the stored name is well-formed, short enough and free of control characters, and its wire form
// reads back.
#include <cstdlib>

#include "engine/core/Utf8.h"
#include "engine/net/FixedText32.h"
#include "game/core/JoinMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ruckmoor::JoinMessage message;
    try {
        message = Ruckmoor::DecodeJoinMessage(std::vector<uint8_t>(data, data + size));
    } catch (const Ruckmoor::JoinMessageError&) {
        return 0;
    }
    const Engine::FixedText32 name(Engine::CleanName(message.playerName));
    if (!Engine::IsValidUtf8(name.str()) || name.str().size() > Engine::FixedText32::kCapacity) std::abort();
    if (Engine::CleanName(name.str()) != name.str()) std::abort();
    const Engine::Bytes wire = Engine::WireEncode(name);
    Engine::WireReader reader(wire);
    Engine::FixedText32 back;
    if (!Engine::WireRead(reader, back) || !(back == name)) std::abort();
    return 0;
}
