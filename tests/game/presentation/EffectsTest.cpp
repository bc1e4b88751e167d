/*
 * Tests pooled particle effects, tinting, billboards and objects that persist across scene loads.
 * Spawning an effect starts its particle systems with a fresh seed, and PoolParticle hands the
 * object back after a set delay or, without one, after the longest system's duration. The timing
 * tests stop one frame before the expected return and then run that last frame, so both an early
 * and a late return fail. Small hand-made templates give known numbers, and the game's own
 * templates then go through the same cycle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PresentationFixture.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "game/content/EffectTemplates.h"
#include "game/presentation/DontDestroyManager.h"
#include "game/presentation/ParticleColor.h"
#include "game/presentation/PoolManager.h"
#include "game/presentation/PoolParticle.h"
#include "game/presentation/UIBillboard.h"

using namespace Ruckmoor;
using Engine::ParticleSystem;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

using EffectsFixture = Testing::PresentationFixture;

// Builds a system with predictable numbers: one burst of 5 and no steady emission, so the particle
// count shows how many bursts are alive. Playing on awake is off, so a system runs only when
// something starts it. The 3 s lifetime is longer than the durations used here, which shows that
// the return time does not wait for these particles to fade.
Engine::ParticleSystem& AddSystem(SceneObject& parent, const char* name, float duration) {
    auto& p = parent.device().CreateObject(name, &parent).AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.duration = duration;
    p.burst = 5;
    p.rateOverTime = 0;
    p.startLifetime = 3;
    return p;
}

// two systems of 1.5 s and 2 s, returning after their longest duration unless a delay is set
const Engine::Template kBurst("Burst", [](SceneObject& root) {
    AddSystem(root, "Short", 1.5f);
    AddSystem(root, "Long", 2);
    root.AddComponent<PoolParticle>();
});
// The delay is shorter than the 2 s system on purpose, so a return after 0.5 s shows that a set
// delay wins over the duration.
const Engine::Template kQuickBurst("QuickBurst", [](SceneObject& root) {
    AddSystem(root, "Long", 2);
    root.AddComponent<PoolParticle>().delay = 0.5f;
});

TEST_F(EffectsFixture, PooledEffectsReturnAfterTheirLongestSystemOrTheirDelay) {
    struct Case {
        const char* name;
        const Engine::Template& prefab;
        int framesOut;  ///< of 1/16 s
    };
    // At 1/16 s per frame, 2 s are 32 frames and 0.5 s are 8. The 1.5 s system of the first
    // template would end at frame 24, so picking the wrong system would fail the check before the
    // last frame.
    for (const Case& c : {Case{"delay 0: the 2 s system decides", kBurst, 32}, Case{"delay 0.5 s", kQuickBurst, 8}}) {
        SCOPED_TRACE(c.name);
        Pool& pool = MakePool(c.prefab);
        SceneObject* effect = PoolManager::Spawn(c.prefab, {}, Engine::QuatIdentity());
        ASSERT_NE(effect, nullptr);
        // The systems do not play on awake, so finding them playing shows that the hand-out
        // started them.
        for (ParticleSystem* p : effect->GetComponentsInChildren<ParticleSystem>()) EXPECT_TRUE(p->isPlaying());
        Frames(c.framesOut - 1);
        EXPECT_TRUE(pool.IsActive(*effect));
        Frames(1);
        EXPECT_FALSE(pool.IsActive(*effect));
    }
}

TEST_F(EffectsFixture, EveryHandOutReplaysFreshParticlesWithANewSeed) {
    MakePool(kQuickBurst);
    SceneObject* effect = PoolManager::Spawn(kQuickBurst, {}, Engine::QuatIdentity());
    auto& system = *effect->GetComponentInChildren<ParticleSystem>();
    // Copied by value, because the same component is used again and its seed is overwritten at the
    // next hand-out.
    const uint32_t firstSeed = system.randomSeed;
    Frames(2);
    system.Simulate(0.1f);  // particles of the first use are flying
    PoolManager::Despawn(*effect);
    // The pool must hand back the same object, otherwise system would refer to an effect that is
    // not in use. Leftover particles would show as a count above the 5 of the new burst.
    ASSERT_EQ(PoolManager::Spawn(kQuickBurst, {10, 0, 0}, Engine::QuatIdentity()), effect);
    EXPECT_EQ(system.particleCount(), 5u) << "only the new burst, none left from the last use";
    EXPECT_NE(system.randomSeed, firstSeed);
}

TEST_F(EffectsFixture, SetColorTintsTheListedSystemsAndKeepsTheirAlpha) {
    auto& obj = device.CreateObject("Explosion");
    ParticleSystem& fire = AddSystem(obj, "Fire", 1);
    ParticleSystem& smoke = AddSystem(obj, "Smoke", 1);
    fire.startColor = glm::vec4(1, 0.5f, 0.1f, 0.8f);
    smoke.startColor = glm::vec4(0.3f, 0.3f, 0.3f, 0.6f);
    auto& tint = obj.AddComponent<ParticleColor>();
    // Only the fire is listed, so the smoke on the same object must keep its colour. The fire
    // takes red, green and blue from the tint but keeps its own alpha of 0.8, not the tint's 0.2.
    tint.particles = {&fire};
    tint.SetColor(glm::vec4(0.2f, 0.4f, 1, 0.2f));
    EXPECT_EQ(fire.startColor, glm::vec4(0.2f, 0.4f, 1, 0.8f));
    EXPECT_EQ(smoke.startColor, glm::vec4(0.3f, 0.3f, 0.3f, 0.6f));
}

TEST_F(EffectsFixture, TheGamesEffectsPlayAndGoBackOnceTheirLastParticleHasFaded) {
    for (const Engine::Template* prefab : {&MuzzleFlashTemplate(), &HitSparksTemplate(), &ExplosionTemplate()}) {
        SCOPED_TRACE(prefab->name());
        Pool& pool = MakePool(*prefab, 2);
        SceneObject* effect = PoolManager::Spawn(*prefab, {}, Engine::QuatIdentity());
        const auto systems = effect->GetComponentsInChildren<ParticleSystem>();
        // The built template must have as many systems as the effect's particle list has entries,
        // so a change to one without the other fails here.
        ASSERT_EQ(systems.size(), EffectParticles(prefab->name()).size());
        for (ParticleSystem* p : systems) EXPECT_GT(p->particleCount(), 0u) << p->gameObject().name();
        const float delay = EffectReturnDelay(prefab->name());
        // The return is noticed only at a frame's end, so a delay that ends inside a frame rounds
        // up: 0.3 s would be 4.8 frames and so 5.
        const int framesOut = static_cast<int>(std::ceil(delay / kDt));
        Frames(framesOut - 1);
        EXPECT_TRUE(pool.IsActive(*effect));
        Frames(1);
        EXPECT_FALSE(pool.IsActive(*effect));
    }
    // the explosion takes a team colour on its fire and sparks, its smoke stays grey
    SceneObject* explosion = PoolManager::Spawn(ExplosionTemplate(), {}, Engine::QuatIdentity());
    auto* tint = explosion->GetComponent<ParticleColor>();
    ASSERT_NE(tint, nullptr);
    tint->SetColor(glm::vec4(0, 0, 1, 1));
    for (ParticleSystem* p : explosion->GetComponentsInChildren<ParticleSystem>()) {
        // Alpha is left out of the comparison because tinting keeps each system's own. Exact
        // equality works since the colour parts are copied, not calculated.
        const bool teamColoured = p->startColor.x == 0 && p->startColor.y == 0 && p->startColor.z == 1;
        EXPECT_EQ(teamColoured, p->gameObject().name() != "Smoke") << p->gameObject().name();
    }
}

TEST_F(EffectsFixture, BillboardsFaceTheWayTheCameraLooksAndScaleWithDistance) {
    auto& cam = device.CreateObject("Main Camera");
    cam.AddComponent<Engine::Camera>();
    const Engine::Quat view = Engine::QuatFromEuler({10, 30, 5});
    cam.transform().SetRotation(view);
    struct Case {
        const char* name;
        float distance, multiplier;
        bool scale;
        float expected;
    };
    // The scale is distance / 100 x multiplier: 300 / 100 x 1 = 3 and 50 / 100 x 2 = 1. Without
    // scaling the label keeps the 0.5 it is given below.
    for (const Case& c : {Case{"300 units at 1 per 100", 300, 1, true, 3}, Case{"50 units at 2 per 100", 50, 2, true, 1},
                          Case{"no scaling", 300, 1, false, 0.5f}}) {
        SCOPED_TRACE(c.name);
        auto& label = device.CreateObject("Overhead");
        // Turning the forward offset by the camera's rotation puts the label on the line of sight,
        // exactly distance units from a camera at the origin.
        label.transform().SetPosition(view * Vec3(0, 0, c.distance));
        label.transform().SetLocalScale(Vec3(0.5f));
        auto& billboard = label.AddComponent<UIBillboard>();
        billboard.scaleWithDistance = c.scale;
        billboard.scaleMultiplier = c.multiplier;
        Frames(1);
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1 and only its size counts.
        EXPECT_NEAR(std::abs(glm::dot(label.transform().rotation(), view)), 1, 1e-5f) << "same facing and roll";
        EXPECT_NEAR(label.transform().localScale().x, c.expected, 1e-3f);
        EXPECT_NEAR(label.transform().localScale().z, c.expected, 1e-3f);
    }
}

TEST_F(EffectsFixture, TheFirstMarkedObjectSurvivesLoadsAndLaterCopiesGo) {
    // Handles rather than references, so that after a load the test can ask whether the object
    // still exists without touching a destroyed one.
    const Engine::Handle<SceneObject> first = &device.CreateObject("Persistent");
    const Engine::Handle<DontDestroyManager> registered = &first->AddComponent<DontDestroyManager>();
    // The scene creates another object of the same name at every load, as happens when a player
    // returns to the scene that holds the original.
    device.scenes.AddCodeScene("Menu", [](Engine::Device& d) { d.CreateObject("Persistent").AddComponent<DontDestroyManager>(); });
    for (int load = 0; load < 2; ++load) {
        device.scenes.LoadScene("Menu");
        // Two frames leave time for the load and for the removal of the new copy before the
        // objects are counted.
        Frames(2);
        ASSERT_TRUE(first);
        EXPECT_EQ(DontDestroyManager::instance(), registered.Get());
        int copies = 0;
        // The comparison adds 1 for each match. The survivor has this name too, so a count of 1
        // means that it alone is left.
        for (SceneObject* obj : device.AllObjects()) copies += obj->name() == "Persistent";
        EXPECT_EQ(copies, 1) << "the copy the scene brought is gone";
    }
}

}  // namespace
