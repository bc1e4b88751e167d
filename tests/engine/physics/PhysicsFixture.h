/*
 * Gives physics tests a device with a physics world and short builders for walls, balls, bullets
 * and characters. Each builder creates a named object, sets its layer where one is given, places
 * it, adds its collider and returns a reference, so a test can adjust the parts before time moves
 * on. Bullets are built on top of balls. Frames then runs the device by whole frames of equal
 * length.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace Engine::testing {

/// Records every trigger contact its object receives.
struct ContactLog : Component {
    std::vector<std::string> others;
    void OnTriggerEnter(Collider& other) override { others.push_back(other.gameObject().name()); }
};

struct PhysicsFixture : ::testing::Test {
    // The order of these members matters: scope and world are initialised from device, and scope
    // is destroyed before the device it refers to.
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    PhysicsWorld& world = device.AddService<PhysicsWorld>();

    BoxCollider& Wall(std::string name, Vec3 center, Vec3 size, int layer = 0, float yaw = 0) {
        auto& o = device.CreateObject(std::move(name));
        o.SetLayer(layer);
        o.transform().SetPosition(center);
        // The yaw is in degrees about y. The size stays in the box's own axes, so a turned wall
        // keeps its length along its turned x axis.
        o.transform().SetRotation(QuatFromYaw(yaw));
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    SphereCollider& Ball(std::string name, Vec3 at, float radius, bool trigger, int layer = 0) {
        auto& o = device.CreateObject(std::move(name));
        o.SetLayer(layer);
        o.transform().SetPosition(at);
        auto& s = o.AddComponent<SphereCollider>();
        s.radius = radius;
        s.isTrigger = trigger;
        return s;
    }
    /// A simulated trigger sphere flying with `velocity` (a bullet).
    Rigidbody& Bullet(std::string name, Vec3 at, Vec3 velocity, float radius = 0.1f) {
        auto& s = Ball(std::move(name), at, radius, true);
        auto& body = s.gameObject().AddComponent<Rigidbody>();
        body.isKinematic = false;
        body.velocity = velocity;
        return body;
    }
    /// A kinematic character: capsule of radius 0.5, height 2, centred 1 above its feet.
    Rigidbody& Character(std::string name, Vec3 feet, int layer = 8) {
        auto& o = device.CreateObject(std::move(name));
        o.SetLayer(layer);
        o.transform().SetPosition(feet);
        auto& cap = o.AddComponent<CapsuleCollider>();
        // Only the centre is set here. Radius and height come from the collider's defaults, and
        // the distances expected by the query tests rely on them.
        cap.center = Vec3(0, 1, 0);
        return o.AddComponent<Rigidbody>();
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) device.RunFrame(dt);
    }
};

}  // namespace Engine::testing
