/*
 * Constructing an Arena builds a complete physics scene in its own Device, ready to be stepped or
 * queried through world. All its random values come from one generator with a fixed seed, so each
 * Arena starts out identical. While the world is stepped, a bullet's trigger contact reaches
 * BouncingBullet, which probes the same world for the surface normal and turns the velocity.
 */
#pragma once
// The benchmark arena: 60 x 60 units of floor, 40 wall boxes (4 around, 36 inside, some turned),
// 20 kinematic characters on layer 8 and 50 bullets flying at 10 units/s that bounce off walls.
#include <random>

#include "engine/core/Device.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace Engine::bench {

/// Reflects its bullet off the walls it touches, as the game's bullets do.
struct BouncingBullet : Component {
    void OnTriggerEnter(Collider& other) override {
        // Soldiers are on layer 8 and bullets on 9, so neither deflects a bullet.
        if (other.layer() != 0) return;
        auto* body = gameObject().GetComponent<Rigidbody>();
        const Vec3 d = glm::normalize(body->velocity);
        // The sweep starts one unit back along the path, because at contact the bullet already
        // touches the wall.
        const auto hit = PhysicsWorld::Current().SphereCast(transform().position() - d, 0.1f, d, 10, 1);
        // With d = (0.6, 0, 0.8) and normal (0, 0, -1) the dot product is -0.8, giving (0.6, 0,
        // -0.8) and velocity (6, 0, -8). Without a hit the velocity stays as it was.
        if (hit) body->velocity = (d - 2 * glm::dot(d, hit->normal) * hit->normal) * 10.0f;
    }
};

struct Arena {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    // Must follow device: members are built in this order and destroyed in reverse.
    Device::Scope scope{device};
    PhysicsWorld& world = device.AddService<PhysicsWorld>();
    std::mt19937 rng{42};
    std::vector<Rigidbody*> characters;

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    void Box(Vec3 center, Vec3 size, float yaw = 0) {
        auto& o = device.CreateObject("Wall");
        o.transform().SetPosition(center);
        o.transform().SetRotation(QuatFromYaw(yaw));
        o.AddComponent<BoxCollider>().size = size;
    }

    Arena() {
        Box(Vec3(0, -0.5f, 0), Vec3(60, 1, 60));  // the floor
        Box(Vec3(0, 1, 30), Vec3(60, 2, 1));
        Box(Vec3(0, 1, -30), Vec3(60, 2, 1));
        Box(Vec3(30, 1, 0), Vec3(1, 2, 60));
        Box(Vec3(-30, 1, 0), Vec3(1, 2, 60));
        for (int i = 0; i < 36; ++i) {
            const float x = -25 + 10 * static_cast<float>(i % 6), z = -25 + 10 * static_cast<float>(i / 6);
            // The test for 45 degrees comes first, so i = 9 is turned by 45 although it is odd.
            Box(Vec3(x, 1, z), Vec3(Uniform(3, 6), 2, 1), i % 3 == 0 ? 45.0f : (i % 2 ? 90.0f : 0.0f));
        }
        for (int i = 0; i < 20; ++i) {
            auto& o = device.CreateObject("Soldier");
            o.SetLayer(8);
            // The extra 5 is half the grid spacing: i = 8 gives (0, 0, -10), while wall box 8 is
            // at (-5, 1, -15).
            o.transform().SetPosition(Vec3(-25 + 10 * static_cast<float>(i % 6) + 5, 0, -25 + 10 * static_cast<float>(i / 6) + 5));
            auto& cap = o.AddComponent<CapsuleCollider>();
            cap.center = Vec3(0, 1, 0);
            characters.push_back(&o.AddComponent<Rigidbody>());
        }
        for (int i = 0; i < 50; ++i) {
            auto& o = device.CreateObject("Bullet");
            o.SetLayer(9);
            o.transform().SetPosition(Vec3(Uniform(-28, 28), 1, Uniform(-28, 28)));
            auto& s = o.AddComponent<SphereCollider>();
            s.radius = 0.1f;
            s.isTrigger = true;
            auto& body = o.AddComponent<Rigidbody>();
            body.isKinematic = false;
            const float a = Uniform(0, 6.2831853f);
            body.velocity = Vec3(std::sin(a), 0, std::cos(a)) * 10.0f;
            o.AddComponent<BouncingBullet>();
        }
        // The query benchmarks never step the world, so the positions set above must reach it
        // here.
        world.SyncTransforms();
    }
};

}  // namespace Engine::bench
