/*
 * Checks where colliders lie in the world, when a changed one shows up in queries, and how scene
 * files create them. The tests make objects through the fixture's device and put their questions
 * to its world. Bounds are read straight from the component, while the resize test runs a step
 * with Frames before it queries again. The scene test goes through the JSON loaders and checks the
 * resulting components, the logged errors and the world's collider count.
 */
#include "PhysicsFixture.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/PhysicsComponents.h"

using namespace Engine;
using namespace Engine::testing;

namespace {

// Google Test builds a new fixture object for each test, so objects and counts do not carry over
// from one to the next.
struct ColliderTest : PhysicsFixture {};

TEST_F(ColliderTest, WorldBoundsOfRotatedAndScaledBoxes) {
    // Sizes are full widths while wanted extents are half widths, so a size of 4 gives an extent
    // of 2.
    struct Case {
        const char* name;
        Vec3 position, euler, scale, center, size;
        Vec3 wantCenter, wantExtents;
    };
    // Each half width adds its share along the axis: 2 * 0.7071 + 1 * 0.7071 is about 2.12.
    const float d45 = (std::sqrt(2.0f) / 2) * (4 + 2) / 2;  // 4 x 2 footprint turned 45 degrees
    // A quarter turn takes z to x, so the offset (0, 3, 1) puts the centre at (11, 3, 0). A scale
    // of -3 still gives a positive extent, 0.5 * 3 = 1.5.
    const Case cases[] = {
        {"axis aligned", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {4, 2, 6}, {1, 2, 3}, {2, 1, 3}},
        {"turned 90 degrees swaps x and z", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {4, 2, 6}, {0, 0, 0}, {3, 1, 2}},
        {"turned 45 degrees grows", {0, 0, 0}, {0, 45, 0}, {1, 1, 1}, {0, 0, 0}, {4, 1, 2}, {0, 0, 0}, {d45, 0.5f, d45}},
        {"centre offset upwards follows the turn", {10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 3, 1}, {2, 2, 2}, {11, 3, 0}, {1, 1, 1}},
        {"scaled and mirrored", {0, 0, 0}, {0, 0, 0}, {2, 1, -3}, {1, 0, 0}, {1, 1, 1}, {2, 0, 0}, {1, 0.5f, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = device.CreateObject(c.name);
        o.transform().SetPosition(c.position);
        o.transform().SetRotation(QuatFromEuler(c.euler));
        o.transform().SetLocalScale(c.scale);
        auto& box = o.AddComponent<BoxCollider>();
        box.center = c.center;
        box.size = c.size;
        const Bounds b = box.bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.center[i], c.wantCenter[i], 1e-4f) << "axis " << i;
            EXPECT_NEAR(b.extents[i], c.wantExtents[i], 1e-4f) << "axis " << i;
        }
    }
}

TEST_F(ColliderTest, BoundsContainTheirFaces) {
    const Bounds b{Vec3(0), Vec3(1, 2, 3)};
    // The second value of Bounds is the half size, so this point is a corner of the box.
    EXPECT_TRUE(b.Contains(Vec3(1, -2, 3)));
    EXPECT_FALSE(b.Contains(Vec3(1.001f, 0, 0)));
}

TEST_F(ColliderTest, ResizedCollidersAreSeenAtTheNextStep) {
    auto& s = Ball("Ball", Vec3(0, 1, 0), 0.5f, false);
    // The line passes 1.5 from the ball's centre: outside a radius of 0.5, inside one of 2.
    EXPECT_FALSE(world.Linecast(Vec3(-3, 1, 1.5f), Vec3(3, 1, 1.5f)));
    s.radius = 2;
    Frames(1);
    EXPECT_TRUE(world.Linecast(Vec3(-3, 1, 1.5f), Vec3(3, 1, 1.5f)));
}

TEST_F(ColliderTest, SceneFileLoadersReadFieldsAndRefuseBadOnes) {
    RegisterPhysicsComponents();
    // Must be in place before the build, whose errors are counted below.
    auto capture = device.log.Capture();
    const auto doc = nlohmann::json::parse(R"({ "objects": [
        { "name": "Spawn", "position": [0, 0, 0], "components": [
            { "type": "BoxCollider", "center": [0, 1, 0], "size": [6, 2, 4], "isTrigger": true } ] },
        { "name": "Bullet", "components": [
            { "type": "SphereCollider", "radius": 0.25, "isTrigger": true },
            { "type": "Rigidbody", "isKinematic": false, "velocity": [0, 0, 5] } ] },
        { "name": "Soldier", "components": [ { "type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "enabled": false } ] },
        { "name": "Broken", "components": [
            { "type": "BoxCollider", "size": [1, -2, 1] },
            { "type": "SphereCollider", "radius": "big" },
            { "type": "Rigidbody", "velocity": [1, 2] } ] } ] })");
    BuildSceneObjects(device, doc, "Test");
    auto* spawn = device.FindObject("Spawn")->GetComponent<BoxCollider>();
    ASSERT_TRUE(spawn);
    EXPECT_TRUE(spawn->isTrigger);
    EXPECT_EQ(spawn->size, Vec3(6, 2, 4));
    // The object stands at the origin, so this is the centre (0, 1, 0) plus half the size, (3, 1,
    // 2).
    EXPECT_EQ(spawn->bounds().max(), Vec3(3, 2, 2));
    auto* bullet = device.FindObject("Bullet");
    EXPECT_EQ(bullet->GetComponent<SphereCollider>()->radius, 0.25f);
    EXPECT_FALSE(bullet->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(bullet->GetComponent<Rigidbody>()->velocity, Vec3(0, 0, 5));
    auto* soldier = device.FindObject("Soldier")->GetComponent<CapsuleCollider>();
    EXPECT_FALSE(soldier->enabled());
    EXPECT_EQ(soldier->height, 1.8f);
    // A component with one bad field is refused as a whole, but its object still exists.
    EXPECT_EQ(device.FindObject("Broken")->components().size(), 0u);
    // One error for each bad component, so the first does not stop the loading of the rest.
    EXPECT_EQ(capture->Texts(LogLevel::Error).size(), 3u);
    EXPECT_EQ(world.colliderCount(), 2u);  // the disabled capsule is not in the world
}

}  // namespace
