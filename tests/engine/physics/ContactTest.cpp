#include "PhysicsFixture.h"

using namespace Engine;
using namespace Engine::testing;

namespace {

struct ContactTest : PhysicsFixture {};

TEST_F(ContactTest, OneContactPerOverlapStartAndAgainAfterReEntering) {
    auto& pickup = Ball("Pickup", Vec3(0, 1, 0), 0.5f, true);
    auto& pickupLog = pickup.gameObject().AddComponent<ContactLog>();
    auto& soldier = Character("Soldier", Vec3(5, 0, 0));
    auto& soldierLog = soldier.gameObject().AddComponent<ContactLog>();

    Frames(3);
    EXPECT_TRUE(pickupLog.others.empty());
    soldier.transform().SetPosition(Vec3(0.5f, 0, 0));  // a teleport, as the network does
    Frames(10);
    EXPECT_EQ(pickupLog.others, std::vector<std::string>{"Soldier"});
    EXPECT_EQ(soldierLog.others, std::vector<std::string>{"Pickup"});

    soldier.MovePosition(Vec3(0.6f, 0, 0));  // moving inside the overlap is no new beginning
    Frames(5);
    EXPECT_EQ(pickupLog.others.size(), 1u);

    soldier.transform().SetPosition(Vec3(5, 0, 0));
    Frames(2);
    soldier.transform().SetPosition(Vec3(0, 0, 0.4f));
    Frames(2);
    EXPECT_EQ(pickupLog.others, (std::vector<std::string>{"Soldier", "Soldier"}));
    EXPECT_EQ(soldierLog.others, (std::vector<std::string>{"Pickup", "Pickup"}));
}

TEST_F(ContactTest, BulletReportsTheWallItFliesInto) {
    Wall("Wall", Vec3(0, 1, 5), Vec3(10, 2, 1));
    auto& bullet = Bullet("Bullet", Vec3(0, 1, 0), Vec3(0, 0, 10));
    auto& log = bullet.gameObject().AddComponent<ContactLog>();
    Frames(60);
    EXPECT_EQ(log.others, std::vector<std::string>{"Wall"});
    // the trigger passes through: it flew on beyond the wall
    EXPECT_GT(bullet.position().z, 6.0f);
}

TEST_F(ContactTest, FastBulletStillReportsAThinWall) {
    Wall("Thin", Vec3(0, 1, 5), Vec3(10, 2, 0.05f));
    auto& bullet = Bullet("Bullet", Vec3(0, 1, 0.3f), Vec3(0, 0, 60));  // 1.2 units per step
    auto& log = bullet.gameObject().AddComponent<ContactLog>();
    Frames(10);
    EXPECT_EQ(log.others, std::vector<std::string>{"Thin"});
}

TEST_F(ContactTest, AFastSphereThatTurnsOrCirclesStillReportsThinWalls) {
    // turned between steps, as a bounce turns a bullet: its next steps leave the way it was heading
    Wall("Ahead", Vec3(0, 1, 12), Vec3(10, 2, 0.05f));
    Wall("Aside", Vec3(-3, 1, 5), Vec3(0.05f, 2, 10));
    auto& bullet = Bullet("Bullet", Vec3(0, 1, 0), Vec3(0, 0, 30));  // 0.6 units per step
    auto& log = bullet.gameObject().AddComponent<ContactLog>();
    Frames(5);
    bullet.velocity = Vec3(-30, 0, 0);
    Frames(10);
    EXPECT_EQ(log.others, std::vector<std::string>{"Aside"});

    // a sphere off the centre of a fast-turning body moves along an arc, not along the velocity
    Wall("Spoke", Vec3(0, 1, -22), Vec3(0.05f, 2, 2));
    auto& hub = device.CreateObject("Hub");
    hub.transform().SetPosition(Vec3(0, 0, -20));
    auto& tip = device.CreateObject("Tip", &hub);
    tip.transform().SetLocalPosition(Vec3(2, 1, 0));
    auto& sphere = tip.AddComponent<SphereCollider>();
    sphere.radius = 0.1f;
    sphere.isTrigger = true;
    auto& spin = hub.AddComponent<Rigidbody>();
    spin.isKinematic = false;
    spin.velocity = Vec3(0, 0, 0.01f);
    spin.angularVelocity = Vec3(0, 25, 0);  // half a radian, one unit of the arc, per step
    auto& tipLog = tip.AddComponent<ContactLog>();
    Frames(4);  // a quarter turn brings the tip from x = 2 to z = -22, across the spoke
    EXPECT_EQ(tipLog.others, std::vector<std::string>{"Spoke"});
}

TEST_F(ContactTest, ASphereTouchesBoxesAndCapsulesExactlyAtTheirSurfaces) {
    // a box of 2 x 2 x 2 turned by 30 degrees and a capsule of radius 0.5, height 3, at the origin;
    // a sphere of radius 0.5 just inside or just outside touching distance
    const Quat turn = QuatFromYaw(30);
    const Vec3 face = turn * Vec3(0, 0, 1), edge = turn * glm::normalize(Vec3(1, 0, 1));
    const Vec3 corner = turn * Vec3(1, 1, 1), cornerOut = turn * glm::normalize(Vec3(1, 1, 1));
    struct Case {
        const char* name;
        bool capsule;
        Vec3 centre;
        bool touches;
    };
    const Case cases[] = {
        {"face, inside", false, face * 1.49f, true},
        {"face, outside", false, face * 1.51f, false},
        {"edge, inside", false, turn * Vec3(1, 0, 1) + edge * 0.49f, true},
        {"edge, outside", false, turn * Vec3(1, 0, 1) + edge * 0.51f, false},
        {"corner, inside", false, corner + cornerOut * 0.49f, true},
        {"corner, outside", false, corner + cornerOut * 0.51f, false},
        {"centre inside the box", false, Vec3(0.2f, 0.1f, 0), true},
        {"side, inside", true, Vec3(0.99f, 0.3f, 0), true},
        {"side, outside", true, Vec3(0, -0.5f, 1.01f), false},
        {"cap, inside", true, Vec3(0, 1.99f, 0), true},
        {"cap, outside", true, Vec3(0.6f, 1 + 0.8f * 1.01f, 0), false},
        {"centre on the axis", true, Vec3(0, 0.7f, 0), true},
    };
    for (const Case& c : cases) {
        for (const bool sphereFirst : {true, false}) {  // either may come first in Bullet's pair
            SCOPED_TRACE(std::string(c.name) + (sphereFirst ? ", sphere made first" : ", sphere made last"));
            auto makeSphere = [&]() -> SceneObject& {
                auto& probe = Ball("Probe", c.centre, 0.5f, true);
                probe.gameObject().AddComponent<Rigidbody>();
                return probe.gameObject();
            };
            auto makeShape = [&]() -> SceneObject& {
                if (!c.capsule) return Wall("Shape", Vec3(0), Vec3(2), 0, 30).gameObject();
                auto& o = device.CreateObject("Shape");
                auto& cap = o.AddComponent<CapsuleCollider>();
                cap.radius = 0.5f;
                cap.height = 3;
                return o;
            };
            SceneObject& first = sphereFirst ? makeSphere() : makeShape();
            SceneObject& second = sphereFirst ? makeShape() : makeSphere();
            SceneObject& probe = sphereFirst ? first : second;
            auto& log = probe.AddComponent<ContactLog>();
            Frames(2);
            EXPECT_EQ(log.others.size(), c.touches ? 1u : 0u);
            device.Destroy(first);
            device.Destroy(second);
            Frames(1);
        }
    }
}

TEST_F(ContactTest, InactiveObjectsAndDisabledCollidersTakePartInNothing) {
    auto& pickup = Ball("Pickup", Vec3(0, 1, 0), 0.5f, true);
    auto& log = pickup.gameObject().AddComponent<ContactLog>();
    auto& a = Character("Inactive", Vec3(10, 0, 0));
    auto& b = Character("Disabled", Vec3(-10, 0, 0));
    a.gameObject().SetActive(false);
    b.gameObject().GetComponent<CapsuleCollider>()->SetEnabled(false);
    a.transform().SetPosition(Vec3(0, 0, 0));
    b.transform().SetPosition(Vec3(0, 0, 0));
    Frames(5);
    EXPECT_TRUE(log.others.empty());
    EXPECT_TRUE(world.OverlapSphere(Vec3(0, 1, 0), 2, LayerMask::Of(8)).empty());
    EXPECT_FALSE(world.Linecast(Vec3(-3, 1, 0), Vec3(3, 1, 0), LayerMask::Of(8)));

    b.gameObject().GetComponent<CapsuleCollider>()->SetEnabled(true);  // re-enabled inside: a beginning
    Frames(2);
    EXPECT_EQ(log.others, std::vector<std::string>{"Disabled"});
}

TEST_F(ContactTest, StaticPairsAndIgnoredLayersDoNotReport) {
    auto& zone = Wall("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));
    zone.isTrigger = true;
    auto& log = zone.gameObject().AddComponent<ContactLog>();
    Wall("Floor", Vec3(0, -1, 0), Vec3(20, 1, 20));  // static against static
    world.IgnoreLayerCollision(0, 3);
    Character("Ghost", Vec3(0, 0, 0), 3);
    Frames(3);
    EXPECT_TRUE(log.others.empty());
    world.IgnoreLayerCollision(0, 3, false);  // still overlapping: the contact begins now
    Frames(2);
    EXPECT_EQ(log.others, std::vector<std::string>{"Ghost"});
}

TEST_F(ContactTest, BodiesAddedLaterCountAndPartsOfOneBodyNeverTouch) {
    auto& pickup = Ball("Pickup", Vec3(0, 1, 0), 0.5f, true);
    auto& log = pickup.gameObject().AddComponent<ContactLog>();
    auto& crate = Wall("Crate", Vec3(0, 1, 0.5f), Vec3(1, 1, 1));  // static: no contact yet
    Frames(2);
    EXPECT_TRUE(log.others.empty());
    crate.gameObject().AddComponent<Rigidbody>();  // now a body, still overlapping: a beginning
    Frames(2);
    EXPECT_EQ(log.others, std::vector<std::string>{"Crate"});

    // a flag carried as a child of a soldier is part of the soldier's body
    auto& soldier = Character("Soldier", Vec3(10, 0, 0));
    auto& soldierLog = soldier.gameObject().AddComponent<ContactLog>();
    auto& flag = Ball("Flag", Vec3(20, 1, 0), 0.5f, true);
    Frames(1);
    flag.transform().SetParent(&soldier.transform(), false);
    flag.transform().SetLocalPosition(Vec3(0, 1, 0));
    Frames(3);
    EXPECT_TRUE(soldierLog.others.empty());
}

TEST_F(ContactTest, DestroyedObjectsLeaveTheWorld) {
    auto& wall = Wall("Wall", Vec3(0, 1, 0), Vec3(2, 2, 2));
    EXPECT_EQ(world.colliderCount(), 1u);
    device.Destroy(wall.gameObject());
    Frames(1);
    EXPECT_EQ(world.colliderCount(), 0u);
    EXPECT_FALSE(world.Raycast(Vec3(-5, 1, 0), Vec3(1, 0, 0), 10));
}

TEST_F(ContactTest, FixedStepsFollowGameTime) {
    auto& bullet = Bullet("Bullet", Vec3(0, 1, 0), Vec3(1, 0, 0));
    for (int i = 0; i < 60; ++i) device.RunFrame(1.0f / 60);  // one second in frames shorter than a step
    EXPECT_NEAR(bullet.position().x, 1.0f, 0.021f);
    device.time.timeScale = 0;
    Frames(10);
    EXPECT_NEAR(bullet.position().x, 1.0f, 0.021f);
}

TEST_F(ContactTest, SimulatedBodiesTurnByAngularVelocity) {
    auto& body = Bullet("Spinner", Vec3(0), Vec3(0));
    body.angularVelocity = Vec3(0, glm::radians(90.0f), 0);
    Frames(50);  // one second
    EXPECT_NEAR(body.transform().eulerAngles().y, 90.0f, 0.5f);
}

}  // namespace
