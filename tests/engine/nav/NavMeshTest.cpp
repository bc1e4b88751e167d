/*
 * Builds navigation meshes from box colliders and asks them for nearest points and paths, then
 * does the same through scene files. The direct tests place boxes, call Build and query the
 * result. SceneFiles writes scenes to a temporary directory and loads them by name, so the mesh is
 * built by the load itself with the settings of each file. The expected distances follow from the
 * agent radius, by which the walkable area shrinks back from edges and walls.
 */
#include <filesystem>
#include <fstream>

#include "NavFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/PhysicsComponents.h"

using namespace Engine;
using namespace Engine::testing;

namespace {

struct NavMeshTest : NavFixture {};

TEST_F(NavMeshTest, NearestPointIsFoundWithinTheDistanceAndNotBeyondIt) {
    Floor(20);  // walkable to 9.5 on each side: the agent keeps its radius from the edge
    Box("Pillar", Vec3(0, 1, 0), Vec3(2, 2, 2));  // walkable ring starts at 1.5 from its centre
    ASSERT_TRUE(nav.Build(device, NavMeshSettings{}));
    struct Case {
        const char* name;
        Vec3 point;
        float maxDistance;
        bool found;
    };
    // Distances run to the walkable area, not to the collider. The point at x = 10 is 0.5 from the
    // limit at 9.5, the one at x = 11 is 1.5 away. At the pillar, z = 1.2 lies 0.3 from the ring
    // at 1.5, while the centre is 1.5 from it: too far for a reach of 1, near enough for 2.
    const Case cases[] = {
        {"on the floor", {5, 0, 5}, 1, true},
        {"half a unit above the floor", {5, 0.5f, 5}, 1, true},
        {"beside the floor, within reach", {10, 0, 0}, 1, true},
        {"beside the floor, out of reach", {11, 0, 0}, 1, false},
        {"high above the floor", {5, 3, 5}, 1, false},
        {"inside the pillar, near its rim", {0, 0, 1.2f}, 1, true},
        {"pillar centre, too far from the rim", {0, 0, 0}, 1, false},
        {"pillar centre, with a larger reach", {0, 0, 0}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = nav.SamplePosition(c.point, c.maxDistance);
        ASSERT_EQ(p.has_value(), c.found);
        if (p) {
            // The distance is measured in all three directions, so height above the floor uses up
            // reach as well.
            EXPECT_LE(glm::length(*p - c.point), c.maxDistance);
            EXPECT_NEAR(p->y, 0.0f, 0.02f);
        }
    }
    EXPECT_FALSE(nav.SamplePosition(Vec3(0), 0));  // refused
}

TEST_F(NavMeshTest, PathsGoAroundWallsAndReportUnreachableEndsAsPartial) {
    Floor(30);
    auto& wall = Box("Wall", Vec3(0, 1, 0), Vec3(20, 2, 1));
    // a closed pen in a corner: reachable from nowhere
    Box("PenN", Vec3(11, 1, 14), Vec3(6, 2, 0.5f));
    // Each pen wall is 6 long and centred on one side of a square from 8 to 14 in x and z, so the
    // ends meet at the corners and leave no gap.
    Box("PenS", Vec3(11, 1, 8), Vec3(6, 2, 0.5f));
    Box("PenE", Vec3(14, 1, 11), Vec3(0.5f, 2, 6));
    Box("PenW", Vec3(8, 1, 11), Vec3(0.5f, 2, 6));
    ASSERT_TRUE(nav.Build(device, NavMeshSettings{}));

    const NavPath around = nav.CalculatePath(Vec3(0, 0, -5), Vec3(0, 0, 5));
    ASSERT_EQ(around.status, PathStatus::Complete);
    // Two corners would be a straight line, so a third proves a bend.
    EXPECT_GT(around.corners.size(), 2u);
    // The wall ends at x = 10. Going from z = -5 out to that end is about 11.2, and the same again
    // back, against 10 for the straight line.
    EXPECT_GT(around.Length(), 20.0f);  // at least out to the wall's end and back
    // Samples every stretch between two corners in steps of a twentieth, since corners can lie
    // clear of the wall while the line between them cuts it.
    for (size_t i = 1; i < around.corners.size(); ++i)
        for (float t = 0; t <= 1; t += 0.05f)
            EXPECT_FALSE(InsideFootprint(wall, glm::mix(around.corners[i - 1], around.corners[i], t), 0.4f));

    // The target has mesh beneath it but no way in, so the path is partial and still has corners
    // to walk. A target far from any mesh fails outright.
    const NavPath blocked = nav.CalculatePath(Vec3(0, 0, -5), Vec3(11, 0, 11));
    EXPECT_EQ(blocked.status, PathStatus::Partial);
    EXPECT_FALSE(blocked.corners.empty());
    EXPECT_EQ(nav.CalculatePath(Vec3(0, 0, -5), Vec3(100, 0, 0)).status, PathStatus::Failed);
}

TEST_F(NavMeshTest, BodiesAndTriggersCutNoHoles) {
    Floor(20);
    auto& character = Box("Character", Vec3(3, 1, 3), Vec3(1, 2, 1));
    // The body makes this box a moving thing, and what moves must not leave a permanent hole in
    // the mesh.
    character.gameObject().AddComponent<Rigidbody>();
    Box("Zone", Vec3(-3, 1, -3), Vec3(2, 2, 2)).isTrigger = true;
    Box("Hidden", Vec3(-3, 1, 3), Vec3(2, 2, 2)).gameObject().SetActive(false);
    ASSERT_TRUE(nav.Build(device, NavMeshSettings{}));
    for (Vec3 p : {Vec3(3, 0, 3), Vec3(-3, 0, -3), Vec3(-3, 0, 3)}) {
        // The reach is too short to climb out of a hole: even the 1 wide box would clear 0.5 + 0.5
        // around its centre. A point found within 0.3 therefore proves there is none.
        const auto s = nav.SamplePosition(p, 0.3f);
        EXPECT_TRUE(s) << p.x << "," << p.z;
    }
}

TEST_F(NavMeshTest, OversizedGridIsRefusedNotAllocated) {
    auto capture = device.log.Capture();
    // That would be 100 million cells in all.
    Floor(2000);  // 10000 cells a side at the default cell size
    EXPECT_FALSE(nav.Build(device, NavMeshSettings{}));
    EXPECT_FALSE(nav.built());
    EXPECT_TRUE(capture->ContainsPrefix(LogLevel::Error, "Navigation mesh not built: the scene is too large"));
    EXPECT_FALSE(nav.SamplePosition(Vec3(0), 1));
}

struct SceneFiles : NavMeshTest {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("nav-scenes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    SceneFiles() {
        // The scene files name BoxCollider, so the physics types must be known before the first
        // load.
        RegisterPhysicsComponents();
        std::filesystem::create_directories(root);
        device.scenes.SetAssetRoot(root);
    }
    ~SceneFiles() override { std::filesystem::remove_all(root); }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a scene is loaded from it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / (name + ".json")) << text; }
};

// The four scenes are loaded in turn on one device, so each check also shows that nothing of the
// previous scene's mesh or settings remains.
TEST_F(SceneFiles, EveryLoadBuildsTheMeshWithTheSceneSettings) {
    const std::string arena = R"("objects": [
        { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] } ])";
    Write("Menu", R"({ "objects": [] })");
    Write("Wide", R"({ "settings": { "navigation": { "agentRadius": 2 } }, )" + arena + "}");
    Write("Off", R"({ "settings": { "navigation": { "enabled": false } }, )" + arena + "}");
    Write("Odd", R"({ "settings": { "navigation": { "agentRadius": -1, "cellSize": "fine" } }, )" + arena + "}");
    device.scenes.SetBuildList({{"Menu", "Menu.json"}, {"Wide", "Wide.json"}, {"Off", "Off.json"}, {"Odd", "Odd.json"}});
    auto capture = device.log.Capture();

    device.scenes.LoadScene("Menu");
    device.RunFrame(0.02f);
    EXPECT_FALSE(nav.built());
    EXPECT_TRUE(capture->Texts(LogLevel::Error).empty());  // a menu without colliders is no fault

    device.scenes.LoadScene("Wide");
    device.RunFrame(0.02f);
    ASSERT_TRUE(nav.built());
    EXPECT_EQ(nav.settings().agentRadius, 2.0f);
    // The floor reaches 10 and the radius takes 2, so the mesh ends at 8. From x = 9 that is 1
    // away, beyond the reach of 0.5, while x = 7.5 lies on it.
    EXPECT_FALSE(nav.SamplePosition(Vec3(9, 0, 0), 0.5f));  // within 2 of the edge: eroded away
    EXPECT_TRUE(nav.SamplePosition(Vec3(7.5f, 0, 0), 0.5f));

    device.scenes.LoadScene("Off");
    device.RunFrame(0.02f);
    // The mesh built for "Wide" must be gone, not merely left unrebuilt.
    EXPECT_FALSE(nav.built());

    device.scenes.LoadScene("Odd");
    device.RunFrame(0.02f);
    EXPECT_TRUE(nav.built());  // the bad fields fall back to their defaults
    EXPECT_EQ(nav.settings().agentRadius, 0.5f);
    // One error for the negative radius and one for the text given as cell size. The capture spans
    // all four loads, so the other scenes must have logged none.
    EXPECT_EQ(capture->Texts(LogLevel::Error).size(), 2u);
}

}  // namespace
