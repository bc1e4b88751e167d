/*
 * Checks that a camera's projection to the screen and its way back agree, and that its layer mask
 * and enabled state are respected. The fixture sets the screen size, then aims one camera at the
 * world's origin, which therefore lands on the middle pixel and serves as the reference for the
 * other points. The second test also goes through the built-in meshes to check their indices.
 */
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {
struct CameraFixture : ::testing::Test {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    Camera* cam = nullptr;
    CameraFixture() {
        Screen::Of(device) = Screen{1280, 720};
        auto& obj = device.CreateObject("Main Camera");
        obj.transform().SetPosition(Vec3(2, 10, -8));
        obj.transform().LookAt(Vec3(0, 0, 0));
        cam = &obj.AddComponent<Camera>();
    }
};
}  // namespace

TEST_F(CameraFixture, WorldToScreenAndBackMeetAtTheSamePoint) {
    EXPECT_EQ(Camera::main(), cam);
    const Vec3 centre = cam->WorldToScreenPoint(Vec3(0, 0, 0));
    EXPECT_NEAR(centre.x, 640, 1e-2f) << "the looked-at point is the middle of the screen";
    EXPECT_NEAR(centre.y, 360, 1e-2f);
    // The origin lies on the view axis, so its depth equals its full distance, sqrt(4 + 100 + 64),
    // about 12.96.
    EXPECT_NEAR(centre.z, glm::length(Vec3(2, 10, -8)), 1e-3f);
    for (const Vec3 world : {Vec3(3, 0, 4), Vec3(-5, 2, 1), Vec3(0.5f, -1, 7)}) {
        const Vec3 screen = cam->WorldToScreenPoint(world);
        const Vec3 back = cam->ScreenToWorldPoint(screen);
        EXPECT_NEAR(glm::distance(back, world), 0, 1e-3f) << world.x << "," << world.y << "," << world.z;
        // The ray gets only the pixel and not the depth, so the point is checked by projecting it
        // onto the ray. That gives a length because the direction is a unit vector.
        const Ray ray = cam->ScreenPointToRay(Vec2(screen));
        const float along = glm::dot(world - ray.origin, ray.direction);
        EXPECT_NEAR(glm::distance(ray.origin + ray.direction * along, world), 0, 1e-3f);
    }
    // up on the screen is up in the world, right is right (+x)
    EXPECT_GT(cam->WorldToScreenPoint(Vec3(0, 1, 0)).y, centre.y);
    EXPECT_GT(cam->WorldToScreenPoint(Vec3(1, 0, 0)).x, centre.x);
    // This point is 12 behind the camera in z, which comes to about -7.4 along the view direction.
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(2, 10, -20)).z, 0) << "points behind have negative depth";
    const auto hit = IntersectPlane(cam->ScreenPointToRay(Vec2(640, 360)), Vec3(0), Vec3(0, 1, 0));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(glm::length(*hit), 0, 1e-3f);
}

TEST_F(CameraFixture, CullingMaskSelectsLayersAndTheMainCameraFollowsEnabling) {
    // All layers stay on except 9, whose bit is cleared.
    cam->cullingMask = ~0u & ~(1u << 9);
    EXPECT_TRUE(cam->DrawsLayer(0));
    EXPECT_FALSE(cam->DrawsLayer(9));
    // Layer 40 has no bit in a 32-bit mask, and shifting by that much would be undefined.
    EXPECT_FALSE(cam->DrawsLayer(40)) << "no such layer";
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::main(), cam);
    for (auto type : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                      PrimitiveType::Plane, PrimitiveType::Quad}) {
        auto mesh = Mesh::Primitive(type);
        ASSERT_FALSE(mesh->indices.empty());
        // An index at or past the vertex count would make a draw read outside the vertex data.
        for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size()) << mesh->name;
    }
}
