#pragma once
// A CPU particle system drawn as soft camera-facing sprites. It emits for `duration` seconds
// (again and again when looping): `burst` particles at the start and `rateOverTime` per second,
// each living about `startLifetime` seconds, leaving a small sphere at about `startSpeed`. Over
// its life a particle fades out (after fading in, if asked), grows or shrinks towards
// `endSizeScale`, cools from white towards its colour and on towards `endTint`, and slows by
// `drag`. The start colour (alpha included) is a field that can be replaced at any time; only
// new particles take it. With a fixed `randomSeed` every play repeats the same particles.
#include <cstdint>
#include <random>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"

namespace Engine {

class ParticleSystem : public Component, public IBillboardSource {
public:
    float duration = 1;          ///< [Units: s]
    bool loop = false;
    bool playOnAwake = true;
    float startLifetime = 1;     ///< [Units: s]
    float startSpeed = 4;        ///< [Units: world units/s]
    float startSize = 0.3f;      ///< [Units: world units]
    glm::vec4 startColor{1, 1, 1, 1};
    float rateOverTime = 30;     ///< particles per second while emitting
    int burst = 0;               ///< particles at the start of each cycle
    int maxParticles = 300;
    float gravityModifier = 0;   ///< times 9.81 downwards
    float shapeRadius = 0.1f;    ///< [Units: world units] emission sphere
    bool upwardsOnly = false;    ///< only the upper half of the sphere: a dome for blasts on the floor
    /// [Limit: 0..1] each particle's speed, size and lifetime are drawn down to (1 - this) times
    /// the start value
    float speedVariation = 0, sizeVariation = 0, lifetimeVariation = 0;
    float drag = 0;              ///< [Units: 1/s] part of its speed a particle loses per second
    float endSizeScale = 1;      ///< size at the end of life, times the start size
    glm::vec3 endTint{1, 1, 1};  ///< colour at the end of life, times the start colour
    float whiteHot = 0;          ///< [Limit: 0..1] how near white a newborn particle is
    float fadeIn = 0;            ///< [Limit: 0..1] part of the life spent fading in
    BillboardShape shape = BillboardShape::Glow;
    BillboardBlend blend = BillboardBlend::Alpha;
    float stretch = 0;           ///< [Units: s] sprites streak over the way they fly in this time
    /// 0: a new seed from the device's generator at every Play; otherwise this seed every time.
    uint32_t randomSeed = 0;

    void Play();
    /// Stops emitting; live particles run out unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Replaces the start colour; particles born this frame and not yet shown take it too, so a
    /// tint set just after Play colours the burst.
    void SetStartColor(glm::vec4 color);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    size_t particleCount() const { return particles_.size(); }
    /// [Units: s] time into the current cycle.
    float time() const { return time_; }

    /// Advances the simulation (Update does this with the frame time).
    void Simulate(float dt);

    int BillboardLayer() const override;
    void CollectBillboards(std::vector<Billboard>& out) const override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        glm::vec4 color;
        float size;
        float age;
        float lifetime;
        float seed;
    };
    void Emit(int count);
    Billboard Look(const Particle& p) const;

    std::vector<Particle> particles_;
    // a small generator: effects restart it at every play, and a large one's seeding cost more
    // than the burst it then draws
    std::minstd_rand rng_;
    float time_ = 0;
    float emitDebt_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace Engine
