/*
 * Keeps a tail point that is dragged behind the object and draws the gap between the two.
 * LateUpdate shortens the gap once per frame, and CollectBillboards turns it into sprites while
 * the component is enabled and listed as a billboard source.
 */
#include "engine/fx/MotionStreak.h"

#include <glm/geometric.hpp>

#include "engine/core/Device.h"

namespace Engine {

namespace {
// a move this many streak lengths in one frame is a leap (a pooled object placed anew), not flight
constexpr float kLeapLengths = 4;
}  // namespace

void MotionStreak::OnEnable() {
    AddUnique(RenderRegistry::Of(device()).billboardSources, static_cast<IBillboardSource*>(this));
    // Without this, a re-enabled object would draw a streak from where it was last.
    Restart();
}

void MotionStreak::OnDisable() {
    RemoveItem(RenderRegistry::Of(device()).billboardSources, static_cast<IBillboardSource*>(this));
}

void MotionStreak::Restart() { tail_ = transform().position(); }

float MotionStreak::currentLength() const { return glm::length(transform().position() - tail_); }

void MotionStreak::LateUpdate() {
    const Vec3 head = transform().position();
    const Vec3 back = tail_ - head;
    const float distance = glm::length(back);
    // With a length of 1.2, a gap of 3 pulls the tail to 1.2 behind the head; a gap above 4.8
    // starts the streak anew.
    if (distance > length * kLeapLengths)
        tail_ = head;
    else if (distance > length)
        tail_ = head + back * (length / distance);
}

int MotionStreak::BillboardLayer() const { return gameObject().layer(); }

void MotionStreak::CollectBillboards(std::vector<Billboard>& out) const {
    const Vec3 head = transform().position();
    const Vec3 stretch = head - tail_;
    // A gap under half the width would look like a blob, so it is not drawn; this also covers an
    // object at rest.
    if (glm::length(stretch) > width * 0.5f)
        out.push_back({head, width, color, stretch, BillboardShape::Spark, blend, 0});
    if (headSize > 0) out.push_back({head, headSize, color, Vec3(0), BillboardShape::Glow, blend, 0});
}

}  // namespace Engine
