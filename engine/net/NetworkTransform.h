#pragma once
// Owner-authoritative transform synchroniser. The owning device sends its world position,
// rotation and scale unreliably at `sendRate` when they moved beyond the thresholds; the server
// relays states of client-owned objects to the other clients; receivers show the states
// `interpolationDelay` seconds late, interpolated between the two around that time.
#include <deque>

#include "engine/net/NetComponent.h"
#include "engine/net/OwnerPoseCheck.h"
#include "engine/net/TransformState.h"

namespace Engine {

class NetworkTransform : public NetComponent {
public:
    float sendRate = 30.0f;             ///< [Units: states per second] [Limit: > 0]
    float positionThreshold = 0.01f;    ///< [Units: world units]
    float rotationThreshold = 0.1f;     ///< [Units: degrees]
    float scaleThreshold = 0.01f;
    /// [Units: seconds] how far behind the newest state receivers show; < 0: 1.5 send intervals.
    float interpolationDelay = -1.0f;
    bool interpolate = true;
    /// Server: asked before an owner's pose is taken; none takes every pose (finite values only).
    OwnerPoseCheck* ownerPoseCheck = nullptr;

    /// Owner only: jumps to the pose; receivers snap instead of interpolating.
    void Teleport(Vec3 position, Quat rotation, Vec3 scale);
    /// This device decides the pose (its client owns the object).
    bool IsAuthority() const;
    float effectiveDelay() const;
    /// States this receiver took in since the object spawned (diagnostics, tests).
    uint64_t statesReceived() const { return statesReceived_; }
    /// The newest position a receiver holds; what it shows trails it by the interpolation delay.
    Vec3 newestPosition() const { return latest_.position; }
    /// The newest pose a receiver holds (on the server: the owner's last accepted one).
    OwnerPose newestPose() const { return {latest_.position, latest_.rotation, latest_.scale}; }
    /// That pose with the parts `state` carries put in.
    OwnerPose PoseWith(const TransformState& state) const;

    // ---- used by the session ----
    /// A state when one is due at `now` [Units: seconds of real time], or nothing.
    std::optional<TransformState> TakeState(double now);
    void ReceiveState(const TransformState& state, double now);
    /// Owner: the server refused its poses; back to the last one it took, at once.
    void ReceiveCorrection(const OwnerPose& pose);
    /// Server: [Units: s of real time] when the owner was last sent back.
    double lastCorrection = -1e9;
    void ApplyInterpolated(double now);

    void OnNetworkSpawn() override;
    void OnNetworkDespawn() override;
    void OnDestroy() override;

private:
    struct Sample {
        double time;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    bool Moved() const;

    // sender
    bool sentOnce_ = false;
    bool teleportPending_ = false;
    double nextSend_ = -1e9;  ///< [Units: s of real time] when the next state is due
    double lastKeyframe_ = -1e9;
    double yChanged_ = -1e9;
    double scaleChanged_ = -1e9;
    Vec3 sentPosition_{};
    Quat sentRotation_{1, 0, 0, 0};
    Vec3 sentScale_{1, 1, 1};
    // receiver
    std::deque<Sample> samples_;
    Sample latest_{0, {}, {1, 0, 0, 0}, {1, 1, 1}};
    bool registered_ = false;
    uint64_t statesReceived_ = 0;
};

}  // namespace Engine
