#include "PhysicsFixture.h"

using namespace Engine;
using namespace Engine::testing;

namespace {

struct BodyTest : PhysicsFixture {};

TEST_F(BodyTest, RequestedMoveStopsAtAWallAndSlidesAlongIt) {
    Wall("Wall", Vec3(0, 1, 5), Vec3(20, 2, 1));  // face at z = 4.5
    auto& soldier = Character("Soldier", Vec3(0, 0, 0));

    soldier.MovePosition(Vec3(0, 0, 10));  // straight into the wall
    EXPECT_NEAR(soldier.position().z, 4.0f, 0.02f);
    EXPECT_LE(soldier.position().z, 4.0f);
    EXPECT_NEAR(soldier.position().x, 0.0f, 1e-3f);

    // diagonally into it: the part along the wall is kept
    soldier.MovePosition(soldier.position() + Vec3(3, 0, 3));
    EXPECT_NEAR(soldier.position().x, 3.0f, 0.02f);
    EXPECT_NEAR(soldier.position().z, 4.0f, 0.02f);
    EXPECT_LE(soldier.position().z, 4.0f);

    // many small steps of a walk along the wall never pass it
    for (int i = 0; i < 100; ++i) soldier.MovePosition(soldier.position() + Vec3(0.05f, 0, 0.1f));
    EXPECT_NEAR(soldier.position().x, 8.0f, 0.05f);
    EXPECT_LE(soldier.position().z, 4.0f);

    // away from the wall is free
    soldier.MovePosition(soldier.position() + Vec3(0, 0, -2));
    EXPECT_NEAR(soldier.position().z, 2.0f, 0.03f);
}

TEST_F(BodyTest, RequestedMoveStopsInACorner) {
    Wall("North", Vec3(0, 1, 5), Vec3(20, 2, 1));
    Wall("East", Vec3(5, 1, 0), Vec3(1, 2, 20));
    auto& soldier = Character("Soldier", Vec3(0, 0, 0));
    for (int i = 0; i < 50; ++i) soldier.MovePosition(soldier.position() + Vec3(0.3f, 0, 0.3f));
    EXPECT_NEAR(soldier.position().x, 4.0f, 0.03f);
    EXPECT_NEAR(soldier.position().z, 4.0f, 0.03f);
}

TEST_F(BodyTest, OwnCollidersTriggersAndOtherLayersSettings) {
    auto& soldier = Character("Soldier", Vec3(0, 0, 0));
    // a trigger on the soldier's own child and a pickup ahead never block the move
    auto& child = device.CreateObject("Shield", &soldier.gameObject());
    child.AddComponent<SphereCollider>().radius = 2;
    Ball("Pickup", Vec3(0, 1, 3), 0.5f, true);
    Wall("Glass", Vec3(0, 1, 6), Vec3(4, 2, 1), 4);
    world.IgnoreLayerCollision(4, 8);
    soldier.MovePosition(Vec3(0, 0, 10));
    EXPECT_NEAR(soldier.position().z, 10.0f, 1e-4f);
}

TEST_F(BodyTest, AMoveCarriesEveryColliderOfItsBodyWhicheverCameFirst) {
    // the colliders before the body, one of them on a child: a move carries both, seen at once
    auto& crate = device.CreateObject("Crate");
    crate.AddComponent<BoxCollider>().size = Vec3(1);
    auto& handle = device.CreateObject("Handle", &crate);
    handle.transform().SetLocalPosition(Vec3(0, 0, 2));
    handle.AddComponent<SphereCollider>().radius = 0.25f;
    auto& body = crate.AddComponent<Rigidbody>();
    // a child with a body of its own moves with that body, and with the crate's once it is gone
    auto& lid = device.CreateObject("Lid", &crate);
    lid.transform().SetLocalPosition(Vec3(0, 0, -2));
    lid.AddComponent<SphereCollider>().radius = 0.25f;
    auto& lidBody = lid.AddComponent<Rigidbody>();
    Frames(1);
    const auto namesAt = [&](Vec3 at) {
        std::vector<std::string> names;
        for (Collider* c : world.OverlapSphere(at, 0.1f)) names.push_back(c->gameObject().name());
        return names;
    };
    body.MovePosition(Vec3(10, 0, 0));
    EXPECT_EQ(namesAt(Vec3(10, 0, 0)), std::vector<std::string>{"Crate"});
    EXPECT_EQ(namesAt(Vec3(10, 0, 2)), std::vector<std::string>{"Handle"});
    EXPECT_TRUE(namesAt(Vec3(0, 0, 2)).empty());

    device.Destroy(lidBody);
    Frames(2);  // gone at the end of the first frame, the lid is the crate's from the next step
    body.MovePosition(Vec3(20, 0, 0));
    EXPECT_EQ(namesAt(Vec3(20, 0, -2)), std::vector<std::string>{"Lid"});
    EXPECT_TRUE(namesAt(Vec3(10, 0, -2)).empty());

    // a body enabled again takes its colliders back at once
    body.SetEnabled(false);
    Frames(1);
    body.SetEnabled(true);
    body.MovePosition(Vec3(30, 0, 0));
    EXPECT_EQ(namesAt(Vec3(30, 0, 2)), std::vector<std::string>{"Handle"});
    EXPECT_EQ(namesAt(Vec3(30, 0, -2)), std::vector<std::string>{"Lid"});
}

TEST_F(BodyTest, TeleportedKinematicBodyIsSeenAtItsNewPlace) {
    auto& soldier = Character("Soldier", Vec3(0, 0, 0));
    Frames(1);
    soldier.transform().SetPosition(Vec3(20, 0, 0));
    Frames(1);
    EXPECT_TRUE(world.OverlapSphere(Vec3(20, 1, 0), 1, 256).size() == 1);
    EXPECT_TRUE(world.OverlapSphere(Vec3(0, 1, 0), 1, 256).empty());
}

TEST_F(BodyTest, SimulatedSolidBodySlidesAndKinematicBodyIgnoresVelocity) {
    Wall("Wall", Vec3(0, 1, 5), Vec3(20, 2, 1));
    auto& crate = Character("Crate", Vec3(0, 0, 0), 0);
    crate.isKinematic = false;
    crate.velocity = Vec3(2, 0, 10);
    auto& soldier = Character("Soldier", Vec3(-5, 0, 0));
    soldier.velocity = Vec3(0, 0, 10);
    Frames(50);
    EXPECT_LE(crate.position().z, 4.0f);
    EXPECT_NEAR(crate.position().x, 2.0f, 0.05f);
    EXPECT_EQ(soldier.position(), Vec3(-5, 0, 0));
}

}  // namespace
