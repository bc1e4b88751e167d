#pragma once
// The session's messages. A reliable packet is a batch of messages, each framed as
//   uint8   kind (MessageKind)
//   varint  body length [Limit: <= 65535]
//   body, laid out by the message's Visit (field forms in Wire.h; the compact pose in
//   TransformState.h, an instance's fields in InstanceState.h)
// An unreliable packet is one TransformStates batch (layout in TransformState.h).
// Object ids and client ids travel as varints: they are small, and every change names one.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/TransformState.h"
#include "engine/net/Wire.h"

namespace Engine {

enum class MessageKind : uint8_t {
    Hello = 1,        ///< client → server, first message: protocol check and connection payload
    Welcome = 2,      ///< server → client: the client's id
    LoadScene = 3,    ///< server → client: load this scene (single mode)
    SceneLoaded = 4,  ///< client → server: the scene of that load is built; send the objects
    Spawn = 5,        ///< server → client
    Despawn = 6,      ///< server → client
    Value = 7,        ///< server → client: a replicated value or list changed
    Call = 8,         ///< either way: a server or client call
    Ownership = 9,    ///< server → client
    TransformStates = 10,
    SpawnInstance = 11,  ///< server → client: a template instance, in compact forms
    PoseCorrection = 12,  ///< server → owner: its poses were refused; back to the last accepted one
    Goodbye = 13,         ///< server → client: the host is leaving; the session ends now
};

inline constexpr uint32_t kProtocolMagic = 0x524B4E54;  // "RKNT"
inline constexpr uint16_t kProtocolVersion = 2;
inline constexpr size_t kMaxMessageBody = 0xFFFF;

struct HelloMessage {
    using WireRecord = void;
    uint32_t magic = kProtocolMagic;
    uint16_t version = kProtocolVersion;
    Bytes payload;
    template <class Io> void Visit(Io& io) { io(magic, version, payload); }
};

struct WelcomeMessage {
    using WireRecord = void;
    uint64_t clientId = 0;
    template <class Io> void Visit(Io& io) { io(clientId); }
};

struct LoadSceneMessage {
    using WireRecord = void;
    std::string scene;  ///< empty: the server has loaded no scene through the session
    uint32_t sequence = 0;
    template <class Io> void Visit(Io& io) { io(scene, sequence); }
};

struct SceneLoadedMessage {
    using WireRecord = void;
    uint32_t sequence = 0;
    template <class Io> void Visit(Io& io) { io(sequence); }
};

enum class SpawnOrigin : uint8_t { Template = 0, Scene = 1 };

/// The spawn of a scene-placed object (and the full form of any spawn).
struct SpawnMessage {
    using WireRecord = void;
    uint64_t id = 0;
    uint8_t origin = 0;      ///< SpawnOrigin
    uint64_t source = 0;     ///< template id, or scene id of a scene-placed object
    uint64_t owner = 0;
    bool playerObject = false;
    bool destroyWithScene = true;
    Vec3 position{};
    Quat rotation{1, 0, 0, 0};
    Bytes state;             ///< every replicated field of every networked component, in order
    template <class Io> void Visit(Io& io) {
        io(Varint(id), origin, source, Varint(owner), playerObject, destroyWithScene, position, rotation, state);
    }
};

/// The spawn of a template instance: a pooled bullet's costs a fifth of a full spawn.
struct SpawnInstanceMessage {
    using WireRecord = void;
    enum Flags : uint8_t { PlayerObject = 1 << 0, DestroyWithScene = 1 << 1 };  ///< other bits: malformed
    uint64_t id = 0;
    uint32_t templ = 0;  ///< the template's id
    uint64_t owner = 0;
    uint8_t flags = 0;
    CompactPose pose;
    RestBytes state;  ///< the replicated fields that changed since the template's last spawn (InstanceState.h)
    template <class Io> void Visit(Io& io) { io(Varint(id), templ, Varint(owner), flags, pose, state); }
};

struct DespawnMessage {
    using WireRecord = void;
    uint64_t id = 0;
    bool destroy = true;
    template <class Io> void Visit(Io& io) { io(Varint(id), destroy); }
};

struct ValueMessage {
    using WireRecord = void;
    uint64_t id = 0;
    uint8_t component = 0;
    uint8_t field = 0;
    RestBytes delta;
    template <class Io> void Visit(Io& io) { io(Varint(id), component, field, delta); }
};

struct CallMessage {
    using WireRecord = void;
    uint64_t id = 0;
    uint8_t component = 0;
    uint32_t call = 0;
    RestBytes args;  ///< the call's arguments in order, each in its fixed width
    template <class Io> void Visit(Io& io) { io(Varint(id), component, call, args); }
};

/// Why a host ends its session, told to its clients before it lets them go.
enum class GoodbyeReason : uint8_t { Left = 0 };  ///< other values: malformed

struct GoodbyeMessage {
    using WireRecord = void;
    uint8_t reason = static_cast<uint8_t>(GoodbyeReason::Left);
    template <class Io> void Visit(Io& io) { io(reason); }
};

struct OwnershipMessage {
    using WireRecord = void;
    uint64_t id = 0;
    uint64_t owner = 0;
    template <class Io> void Visit(Io& io) { io(Varint(id), Varint(owner)); }
};

struct PoseCorrectionMessage {
    using WireRecord = void;
    uint64_t id = 0;
    Vec3 position{};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    template <class Io> void Visit(Io& io) { io(Varint(id), position, rotation, scale); }
};

/// Bytes of the kind and length before a body of `bodyLength` bytes.
size_t FrameHeadSize(size_t bodyLength);

/// Appends one framed message; false when the body is too large for a frame.
template <class M>
bool AppendMessage(Bytes& batch, MessageKind kind, const M& message) {
    Bytes body;
    WireWriter bw(body);
    WireWrite(bw, message);
    if (body.size() > kMaxMessageBody) return false;
    WireWriter w(batch);
    w.Le(static_cast<uint8_t>(kind));
    WriteVarint(w, body.size());
    w.Raw(body.data(), body.size());
    return true;
}

/// One framed message; empty when the body is too large for a frame.
template <class M>
Bytes Framed(MessageKind kind, const M& message) {
    Bytes out;
    if (!AppendMessage(out, kind, message)) out.clear();
    return out;
}

/// Cuts a batch at message boundaries into packets of at most `limit` bytes (a single larger
/// message stays whole).
std::vector<std::span<const uint8_t>> SplitBatch(std::span<const uint8_t> batch, size_t limit);

/// Splits a batch into messages. Returns false at the first broken frame (the rest is dropped).
bool ForEachMessage(std::span<const uint8_t> batch,
                    const std::function<void(MessageKind, std::span<const uint8_t>)>& fn);

/// Decodes a whole body: false when it is short, malformed or has bytes left over.
template <class M>
bool DecodeMessage(std::span<const uint8_t> body, M& out) {
    WireReader r(body);
    return WireRead(r, out) && r.atEnd();
}

}  // namespace Engine
