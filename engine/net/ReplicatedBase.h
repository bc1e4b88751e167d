#pragma once
// What the session needs of a replicated field: its full state (for spawns) and its changes
// (deltas), both in the field's own byte form.
#include <cstdint>

#include "engine/net/Wire.h"

namespace Engine {

class NetComponent;

class ReplicatedBase {
public:
    explicit ReplicatedBase(NetComponent* owner);
    virtual ~ReplicatedBase() = default;
    ReplicatedBase(const ReplicatedBase&) = delete;
    ReplicatedBase& operator=(const ReplicatedBase&) = delete;

    virtual void WriteState(WireWriter& w) const = 0;
    /// Takes the server's state from a spawn; raises no change events.
    virtual bool ReadState(WireReader& r) = 0;
    /// Applies one change the server made; raises the change event.
    virtual bool ApplyDelta(WireReader& r) = 0;

protected:
    /// True when this device may write (the server, or no running session); otherwise logs.
    bool CheckWrite() const;
    /// True while the owning object is not spawned; otherwise logs.
    bool CheckUnspawned() const;
    /// Sends a change to the clients when the object is spawned on a server.
    void Publish(const Bytes& delta) const;

private:
    NetComponent& owner_;
    uint8_t index_;
};

}  // namespace Engine
