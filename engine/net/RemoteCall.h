#pragma once
// Server calls and client calls, declared as members of a networked component:
//
//   ServerRpc<int32_t> RotateTurretServerRpc{this, 963314027, RequireOwnership::Yes,
//       [this](const RpcParams& p, int32_t r) { turretRotation = r; }};
//   ClientRpc<> OnShotClientRpc{this, 3322412180, [this](const RpcParams&) { PlayEffects(); }};
//   ...
//   RotateTurretServerRpc(newRotation);   // raise
//
// Wire form: the 32-bit identifier, then the arguments in order, each in its fixed width
// (Wire.h); the body runs only when the whole payload decoded with nothing left over.
// Rules:
//   - a server call raised on a client goes to the server; raised on the server (the host) it
//     goes through the session to the server itself, as the local client 0, and runs in the
//     next receive phase;
//   - with RequireOwnership::Yes the raising device checks that its client owns the object and
//     the server checks the sender again; a failed check drops the call and logs
//     "Only the owner can invoke a ServerRpc that requires ownership!" when the session's log
//     level is Developer or Normal;
//   - a client call raised on the server runs on every client, the host's own included.
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>

#include "engine/net/Wire.h"

namespace Engine {

class NetComponent;

enum class RequireOwnership { No, Yes };
enum class CallKind : uint8_t { Server, Client };

/// What a call's body knows of its delivery.
struct RpcParams {
    uint64_t senderClientId = 0;  ///< the raising client (a client call: the server, 0)
};

class RemoteCallBase {
public:
    RemoteCallBase(NetComponent* owner, uint32_t id, CallKind kind, RequireOwnership ownership);
    virtual ~RemoteCallBase() = default;
    RemoteCallBase(const RemoteCallBase&) = delete;
    RemoteCallBase& operator=(const RemoteCallBase&) = delete;

    uint32_t id() const { return id_; }
    CallKind kind() const { return kind_; }
    bool requiresOwnership() const { return ownership_ == RequireOwnership::Yes; }
    NetComponent& owner() const { return owner_; }

    /// Decodes the arguments and runs the body; false when the payload is malformed.
    virtual bool Invoke(std::span<const uint8_t> args, const RpcParams& params) = 0;

protected:
    void Raise(Bytes args);

private:
    NetComponent& owner_;
    uint32_t id_;
    CallKind kind_;
    RequireOwnership ownership_;
};

template <CallKind K, class... Args>
class RemoteCall : public RemoteCallBase {
public:
    using Body = std::function<void(const RpcParams&, Args...)>;

    void operator()(const std::decay_t<Args>&... args) { Raise(WireEncode(args...)); }

    bool Invoke(std::span<const uint8_t> bytes, const RpcParams& params) override {
        WireReader r(bytes);
        std::tuple<std::decay_t<Args>...> values;
        const bool ok = std::apply([&](auto&... v) { return (WireRead(r, v) && ... && true); }, values);
        if (!ok || !r.atEnd()) return false;
        std::apply([&](auto&... v) { body_(params, v...); }, values);
        return true;
    }

protected:
    RemoteCall(NetComponent* owner, uint32_t id, RequireOwnership ownership, Body body)
        : RemoteCallBase(owner, id, K, ownership), body_(std::move(body)) {}

private:
    Body body_;
};

template <class... Args>
class ServerRpc : public RemoteCall<CallKind::Server, Args...> {
public:
    ServerRpc(NetComponent* owner, uint32_t id, RequireOwnership ownership,
              typename RemoteCall<CallKind::Server, Args...>::Body body)
        : RemoteCall<CallKind::Server, Args...>(owner, id, ownership, std::move(body)) {}
};

template <class... Args>
class ClientRpc : public RemoteCall<CallKind::Client, Args...> {
public:
    ClientRpc(NetComponent* owner, uint32_t id, typename RemoteCall<CallKind::Client, Args...>::Body body)
        : RemoteCall<CallKind::Client, Args...>(owner, id, RequireOwnership::No, std::move(body)) {}
};

}  // namespace Engine
