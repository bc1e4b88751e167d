#pragma once
// A glowing streak that trails its object the way it moves: a tracer behind a bullet. The tail
// follows at most `length` behind the head, so the streak grows from nothing when the object
// appears (or leaps, as a pooled object does) and cuts corners where it bounces. Drawn as one
// stretched sprite with a round glow on its head; covering (alpha) reads better over pale
// daylit floors, adding light better at night.
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/RenderRegistry.h"

namespace Engine {

class MotionStreak : public Component, public IBillboardSource {
public:
    float length = 1.2f;                  ///< [Units: world units] longest streak
    float width = 0.2f;                   ///< [Units: world units]
    glm::vec4 color{1, 0.85f, 0.4f, 1};   ///< the glow; alpha scales it
    float headSize = 0.5f;                ///< [Units: world units] glow round the head (0: none)
    BillboardBlend blend = BillboardBlend::Alpha;

    /// Length of the streak as it would be drawn now.
    float currentLength() const;
    /// Starts the streak again from the object's present position.
    void Restart();

    int BillboardLayer() const override;
    void CollectBillboards(std::vector<Billboard>& out) const override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Vec3 tail_{0};
};

}  // namespace Engine
