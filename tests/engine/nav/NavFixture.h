/*
 * Gives navigation tests a device with physics and navigation services, helpers that place boxes,
 * a floor and an agent, and a footprint check for keeping paths clear of obstacles. No mesh is
 * built here: a test places its colliders first and then calls nav.Build.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine::testing {

struct NavFixture : ::testing::Test {
    // Members are initialised in this order, and the scope and both services need the device to
    // exist.
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    PhysicsWorld& world = device.AddService<PhysicsWorld>();
    NavMesh& nav = device.AddService<NavMesh>();

    BoxCollider& Box(std::string name, Vec3 center, Vec3 size, float yaw = 0) {
        auto& o = device.CreateObject(std::move(name));
        o.transform().SetPosition(center);
        o.transform().SetRotation(QuatFromYaw(yaw));
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    /// A floor of `width` x `width` whose top is at y = 0.
    void Floor(float width = 20) { Box("Floor", Vec3(0, -0.5f, 0), Vec3(width, 1, width)); }
    NavMeshAgent& Agent(Vec3 at) {
        auto& o = device.CreateObject("Agent");
        o.transform().SetPosition(at);
        return o.AddComponent<NavMeshAgent>();
    }
};

/// Whether a point lies inside a (possibly turned) box's footprint grown by `margin`, ignoring height.
inline bool InsideFootprint(const BoxCollider& box, Vec3 p, float margin) {
    // In the box's own space a turned footprint becomes a plain rectangle around the origin, so
    // two comparisons are enough.
    const Vec3 local = box.transform().InverseTransformPoint(p) - box.center;
    const Vec3 half = box.size * 0.5f + Vec3(margin);
    return std::abs(local.x) < half.x && std::abs(local.z) < half.z;
}

}  // namespace Engine::testing
