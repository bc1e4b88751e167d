#include <cmath>
#include <optional>

#include "PhysicsFixture.h"
#include "engine/physics/Layers.h"

using namespace Engine;
using namespace Engine::testing;

namespace {

struct QueryTest : PhysicsFixture {};

TEST_F(QueryTest, NamedLayers) {
    EXPECT_EQ(Layers::NameToLayer("Player"), -1) << "the engine names no layer of a game";
    EXPECT_TRUE(Layers::SetName(8, "Player"));  // as a game does at start-up
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(Layers::GetMask({"Player", "Default"}).value, 257u);
    EXPECT_FALSE(Layers::SetName(32, "Too far"));
    EXPECT_FALSE(Layers::SetName(9, "Player"));  // a name belongs to one layer
}

TEST_F(QueryTest, OverlapSphereRespectsMasksAndTriggersAndOrdersByDistance) {
    Character("Far", Vec3(3, 0, 0));
    Character("Near", Vec3(1, 0, 0));
    Character("Outside", Vec3(9, 0, 0));
    Wall("Wall", Vec3(0, 1, -2), Vec3(4, 2, 1));
    Ball("Pickup", Vec3(-1, 1, 0), 0.3f, true, 8);

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(world.OverlapSphere(Vec3(0, 1, 0), 4, 256)), (std::vector<std::string>{"Near", "Pickup", "Far"}));
    EXPECT_EQ(names(world.OverlapSphere(Vec3(0, 1, 0), 4, 256, QueryTriggers::Ignore)),
              (std::vector<std::string>{"Near", "Far"}));
    EXPECT_EQ(names(world.OverlapSphere(Vec3(0, 1, 0), 4, 1)), std::vector<std::string>{"Wall"});
    EXPECT_EQ(world.OverlapSphere(Vec3(0, 1, 0), 4).size(), 4u);
    EXPECT_TRUE(world.OverlapSphere(Vec3(0, 1, 0), 4, LayerMask::None()).empty());
    EXPECT_TRUE(world.OverlapSphere(Vec3(0, 1, 0), -1).empty());  // refused, logged
}

TEST_F(QueryTest, LineTestsSeeWhatTheMaskAllowsAndSkipTheirStartingCollider) {
    auto& shooter = Character("Shooter", Vec3(0, 0, 0));
    Character("Enemy", Vec3(0, 0, 10));
    Wall("Wall", Vec3(0, 1, 5), Vec3(4, 2, 1));
    const Vec3 from = shooter.position() + Vec3(0, 1, 0);  // inside the shooter's capsule
    const auto any = world.Linecast(from, Vec3(0, 1, 10));
    ASSERT_TRUE(any);
    EXPECT_EQ(any->collider->gameObject().name(), "Wall");
    EXPECT_NEAR(any->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(any->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(any->normal.z, -1.0f, 1e-3f);

    const auto players = world.Linecast(from, Vec3(0, 1, 10), 256);
    ASSERT_TRUE(players);
    EXPECT_EQ(players->collider->gameObject().name(), "Enemy");
    EXPECT_NEAR(players->distance, 9.5f, 1e-3f);

    EXPECT_FALSE(world.Raycast(from, Vec3(0, 0, 1), 4.4f));
    EXPECT_TRUE(world.Raycast(from, Vec3(0, 0, 2), 4.6f));
    EXPECT_FALSE(world.Raycast(from, Vec3(0, 0, 0), 5));  // refused, logged
}

TEST_F(QueryTest, LineTestsMeetTurnedWallsOnTheirFaces) {
    Wall("Turned", Vec3(0, 1, 5), Vec3(4, 2, 1), 0, 30.0f);  // its near face looks 30 degrees aside
    const auto hit = world.Linecast(Vec3(0, 1, 0), Vec3(0, 1, 10));
    ASSERT_TRUE(hit);
    const float face = 5 - 0.5f / std::cos(glm::radians(30.0f));  // where the face crosses x = 0
    EXPECT_NEAR(hit->distance, face, 1e-4f);
    EXPECT_NEAR(hit->point.z, face, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -0.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -std::cos(glm::radians(30.0f)), 1e-4f);
}

TEST_F(QueryTest, TriggersAreHitUnlessAskedNotTo) {
    Ball("Pickup", Vec3(0, 1, 3), 0.5f, true);
    EXPECT_TRUE(world.Linecast(Vec3(0, 1, 0), Vec3(0, 1, 6)));
    EXPECT_FALSE(world.Linecast(Vec3(0, 1, 0), Vec3(0, 1, 6), LayerMask::All(), QueryTriggers::Ignore));
    EXPECT_TRUE(world.SphereCast(Vec3(0, 1, 0), 0.1f, Vec3(0, 0, 1), 6));
    EXPECT_FALSE(world.SphereCast(Vec3(0, 1, 0), 0.1f, Vec3(0, 0, 1), 6, LayerMask::All(), QueryTriggers::Ignore));
}

// The bounce of a bullet: d - 2 (d . n) n must mirror the direction about the wall's face.
TEST_F(QueryTest, SweepNormalsReflectOffWallsAtSeveralAngles) {
    Wall("North", Vec3(0, 1, 10), Vec3(60, 2, 1));              // face at z = 9.5, normal -z
    Wall("Slanted", Vec3(-10, 1, 0), Vec3(1, 2, 40), 0, 30.0f);  // turned 30 degrees about y
    Wall("Long", Vec3(0, 1, 30), Vec3(400, 2, 1));               // face at z = 29.5
    struct Case {
        const char* name;
        float yaw;  // direction of travel, degrees from +z towards +x
        Vec3 origin;
        const char* wall;
        Vec3 wallNormal;
    };
    const Vec3 slantNormal = QuatFromYaw(30) * Vec3(1, 0, 0);
    const Case cases[] = {
        {"head on", 0, Vec3(0, 1, 0), "North", Vec3(0, 0, -1)},
        {"20 degrees", 20, Vec3(0, 1, 0), "North", Vec3(0, 0, -1)},
        {"45 degrees", 45, Vec3(0, 1, 0), "North", Vec3(0, 0, -1)},
        {"grazing 70 degrees", 70, Vec3(-5, 1, 0), "North", Vec3(0, 0, -1)},
        {"into a turned wall", -90, Vec3(-2, 1, 0), "Slanted", slantNormal},
        {"turned wall at 60 degrees", -120, Vec3(-2, 1, 0), "Slanted", slantNormal},
        {"a long wall, close and grazing", 73.6f, Vec3(28, 1, 29.1f), "Long", Vec3(0, 0, -1)},
        {"a long wall, close and steep", 11.5f, Vec3(23, 1, 29.1f), "Long", Vec3(0, 0, -1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 d = QuatFromYaw(c.yaw) * Vec3(0, 0, 1);
        const auto hit = world.SphereCast(c.origin, 0.2f, d, 30, 1);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->gameObject().name(), c.wall);
        EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(hit->normal, c.wallNormal), 1.0f, 1e-5f);
        const Vec3 reflected = d - 2 * glm::dot(d, hit->normal) * hit->normal;
        const Vec3 expected = d - 2 * glm::dot(d, c.wallNormal) * c.wallNormal;
        EXPECT_NEAR(glm::length(reflected - expected), 0.0f, 1e-4f);
        // the sphere stops touching the face: its centre lies one radius off the surface
        const Vec3 centre = c.origin + d * hit->distance;
        EXPECT_NEAR(glm::dot(centre - hit->point, c.wallNormal), 0.2f, 2e-3f);
    }
}

TEST_F(QueryTest, ASphereSweptPastABoxTouchesItsEdgesAndCornersWhereTheyAreRound) {
    Wall("Cube", Vec3(0, 1, 20), Vec3(2, 2, 2));  // x -1..1, y 0..2, z 19..21
    struct Case { const char* name; Vec3 origin; std::optional<float> distance; Vec3 normal; };
    const Case cases[] = {
        {"a face", Vec3(0.5f, 1, 15), 3.7f, Vec3(0, 0, -1)},
        {"the vertical edge, 0.2 off", Vec3(1.2f, 1, 15), 4 - std::sqrt(0.05f), glm::normalize(Vec3(0.2f, 0, -std::sqrt(0.05f)))},
        {"the corner, 0.2 off on two axes", Vec3(1.2f, 2.2f, 15), 4 - 0.1f, glm::normalize(Vec3(0.2f, 0.2f, -0.1f))},
        {"past the edge by more than the radius", Vec3(1.35f, 1, 15), std::nullopt, Vec3(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = world.SphereCast(c.origin, 0.3f, Vec3(0, 0, 1), 10);
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, *c.distance, 1e-3f);
        EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, 1e-4f);
    }
}

TEST_F(QueryTest, SphereCastMissesBeyondItsDistanceAndOutsideItsMask) {
    Wall("Wall", Vec3(0, 1, 10), Vec3(4, 2, 1));
    EXPECT_FALSE(world.SphereCast(Vec3(0, 1, 0), 0.2f, Vec3(0, 0, 1), 9.0f));
    EXPECT_TRUE(world.SphereCast(Vec3(0, 1, 0), 0.2f, Vec3(0, 0, 1), 9.5f));
    EXPECT_FALSE(world.SphereCast(Vec3(0, 1, 0), 0.2f, Vec3(0, 0, 1), 20, 256));
}

TEST_F(QueryTest, SphereCastFromInsideReportsOnlyMovingFurtherIn) {
    Wall("Wall", Vec3(0, 1, 0), Vec3(2, 2, 2));
    const auto in = world.SphereCast(Vec3(1.1f, 1, 0), 0.25f, Vec3(-1, 0, 0), 5);
    ASSERT_TRUE(in);
    EXPECT_NEAR(in->distance, 0.0f, 1e-4f);
    EXPECT_FALSE(world.SphereCast(Vec3(0, 1, 0), 0.25f, Vec3(1, 0, 0), 5));
}

TEST_F(QueryTest, QueriesSeeObjectsMovedSinceTheLastStep) {
    auto& wall = Wall("Wall", Vec3(0, 1, 10), Vec3(4, 2, 1));
    Frames(1);
    wall.transform().SetPosition(Vec3(0, 1, 3));
    device.RunFrame(0.005f);  // shorter than a fixed step: no step runs in this frame
    auto hit = world.Linecast(Vec3(0, 1, 0), Vec3(0, 1, 20));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);

    wall.transform().SetPosition(Vec3(0, 1, 6));  // within the frame, SyncTransforms makes it seen
    world.SyncTransforms();
    hit = world.Linecast(Vec3(0, 1, 0), Vec3(0, 1, 20));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
}

}  // namespace
