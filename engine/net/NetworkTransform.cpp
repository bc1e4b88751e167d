#include "engine/net/NetworkTransform.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/net/NetworkManager.h"

namespace Engine {

namespace {
// parts that rarely change (height, scale) are repeated this long after a change and in every
// keyframe, so a lost datagram cannot leave a receiver with a stale value for long
constexpr double kRepeatSeconds = 0.5;
constexpr double kKeyframeSeconds = 1.0;

// The absolute value treats q and -q as the same rotation, and the cap at 1 keeps rounding from
// pushing acos out of its domain. A dot of 0.5 gives 2 * 60 = 120 degrees.
float AngleBetween(Quat a, Quat b) {
    const float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(d));
}
}  // namespace

bool NetworkTransform::IsAuthority() const {
    const NetworkManager* m = networkManager();
    // Id 0 is also the default owner, so a device that is not the server must not claim an object
    // through a local id of 0.
    return m && IsSpawned() && OwnerClientId() == m->LocalClientId() && (m->IsServer() || OwnerClientId() != kServerClientId);
}

float NetworkTransform::effectiveDelay() const {
    // At 30 states per second the default is 1.5 / 30 = 0.05 s; the floor prevents a division by
    // zero.
    return interpolationDelay >= 0 ? interpolationDelay : 1.5f / std::max(sendRate, 0.001f);
}

void NetworkTransform::Teleport(Vec3 position, Quat rotation, Vec3 scale) {
    if (!IsAuthority()) {
        LogError("Only the owner can teleport a synchronised transform", gameObject().name());
        return;
    }
    transform().SetPositionAndRotation(position, rotation);
    transform().SetLocalScale(scale);
    teleportPending_ = true;
}

// Measured against the last sent pose, not the last frame, so slow drift adds up until it passes a
// threshold.
bool NetworkTransform::Moved() const {
    const Transform& t = transform();
    return glm::length(t.position() - sentPosition_) > positionThreshold ||
           AngleBetween(t.rotation(), sentRotation_) > rotationThreshold ||
           glm::length(t.localScale() - sentScale_) > scaleThreshold;
}

std::optional<TransformState> NetworkTransform::TakeState(double now) {
    // due by a schedule of its own, a quarter interval early at most: frames paced to real time
    // come a little early or late, and a state due a hair after its frame would wait a whole
    // frame more (two states out of three frames at 60 a second instead of one out of two)
    const double interval = 1.0 / std::max(sendRate, 0.001f);
    const bool due = now >= nextSend_ - interval / 4;
    if (!teleportPending_ && (!due || (sentOnce_ && !Moved()))) return std::nullopt;
    const Transform& t = transform();
    const bool keyframe = !sentOnce_ || teleportPending_ || now - lastKeyframe_ >= kKeyframeSeconds;
    if (std::fabs(t.position().y - sentPosition_.y) > positionThreshold) yChanged_ = now;
    if (glm::length(t.localScale() - sentScale_) > scaleThreshold) scaleChanged_ = now;

    TransformState s;
    s.objectId = NetworkObjectId();
    SetTransformPose(s, t.position(), keyframe || now - yChanged_ <= kRepeatSeconds, t.rotation());
    if (keyframe || now - scaleChanged_ <= kRepeatSeconds) {
        s.flags |= TransformState::Scale;
        s.scale = t.localScale();
    }
    if (teleportPending_) s.flags |= TransformState::Teleport;

    if (keyframe) lastKeyframe_ = now;
    sentOnce_ = true;
    teleportPending_ = false;
    // on schedule, the next state is due one interval after this one was; after a pause, from now
    nextSend_ = now - nextSend_ < interval ? std::max(nextSend_, now - interval / 4) + interval : now + interval;
    sentPosition_ = t.position();
    sentRotation_ = t.rotation();
    sentScale_ = t.localScale();
    return s;
}

OwnerPose NetworkTransform::PoseWith(const TransformState& s) const {
    OwnerPose pose = newestPose();
    if (s.hasX()) pose.position.x = s.position.x, pose.position.z = s.position.z;
    if (s.hasY()) pose.position.y = s.position.y;
    if (s.hasRotation()) pose.rotation = s.rotation;
    if (s.has(TransformState::Scale)) pose.scale = s.scale;
    return pose;
}

void NetworkTransform::ReceiveCorrection(const OwnerPose& pose) {
    if (!IsAuthority()) return;
    Teleport(pose.position, pose.rotation, pose.scale);
}

void NetworkTransform::ReceiveState(const TransformState& s, double now) {
    ++statesReceived_;
    // Parts absent from the state keep their last known value: a state without y moves x and z and
    // leaves the height as it was.
    Sample next = latest_;
    if (s.hasX()) next.position.x = s.position.x, next.position.z = s.position.z;
    if (s.hasY()) next.position.y = s.position.y;
    if (s.hasRotation()) next.rotation = s.rotation;
    if (s.has(TransformState::Scale)) next.scale = s.scale;
    next.time = now;
    const double interval = 1.0 / std::max(sendRate, 0.001f);
    if (s.has(TransformState::Teleport) || !interpolate) {
        samples_.clear();
    } else if (!samples_.empty() && now - samples_.back().time > 2 * interval) {
        // the sender was still for a while: hold the old pose until one interval before this state
        Sample hold = samples_.back();
        // At 30 states per second, with samples at 10.0 and 12.0, the hold lands at about 11.967,
        // so the move is blended over 1/30 s instead of crawling across two seconds.
        hold.time = now - interval;
        samples_.push_back(hold);
    }
    samples_.push_back(next);
    latest_ = next;
    while (samples_.size() > 32) samples_.pop_front();
    // The queue now holds one sample, which is shown at once whatever the delay.
    if (s.has(TransformState::Teleport) || !interpolate) ApplyInterpolated(now);
}

void NetworkTransform::ApplyInterpolated(double now) {
    if (samples_.empty() || IsAuthority()) return;
    // Older samples are dropped until the first two surround `at`. With now 10.00 and a delay of
    // 0.05, `at` is 9.95; samples at 9.92 and 9.96 then give f = 0.75.
    const double at = (interpolate ? now - effectiveDelay() : now);
    while (samples_.size() > 2 && samples_[1].time <= at) samples_.pop_front();
    Sample shown = samples_.front();
    if (samples_.size() >= 2 && at > samples_[0].time) {
        const Sample& a = samples_[0];
        const Sample& b = samples_[1];
        // The clamp holds the newest pose when states run late instead of extrapolating; the 1e-6
        // covers two samples with equal times.
        const float f = static_cast<float>(std::clamp((at - a.time) / std::max(b.time - a.time, 1e-6), 0.0, 1.0));
        shown.position = glm::mix(a.position, b.position, f);
        shown.rotation = glm::slerp(a.rotation, b.rotation, f);
        shown.scale = glm::mix(a.scale, b.scale, f);
    }
    transform().SetPositionAndRotation(shown.position, shown.rotation);
    transform().SetLocalScale(shown.scale);
}

void NetworkTransform::OnNetworkSpawn() {
    // Seeded from the spawn pose, so a partial first state has something to complete it.
    latest_ = Sample{0, transform().position(), transform().rotation(), transform().localScale()};
    statesReceived_ = 0;
    samples_.clear();
    sentOnce_ = false;
    if (auto* m = networkManager()) {
        m->Register(*this);
        registered_ = true;
    }
}

void NetworkTransform::OnNetworkDespawn() {
    // registered_ lets OnDestroy come here after a despawn without unregistering twice.
    if (auto* m = networkManager(); m && registered_) m->Unregister(*this);
    registered_ = false;
}

void NetworkTransform::OnDestroy() { OnNetworkDespawn(); }

}  // namespace Engine
