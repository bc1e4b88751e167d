/*
 * Writes scene JSON into a temporary asset root, loads it through a Device and inspects the
 * objects that come out. The fixture registers a template and a component type first, because
 * scene files refer to both by name. A test then sets the build list, calls LoadScene and steps
 * one frame before looking at the result. While loading, the registered function adds the
 * component and defers its reference to another object, which is resolved before Awake. Bad input
 * is expected to leave a log entry and everything around it intact.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"

using namespace Engine;

namespace {

struct Marker : Component {
    float speed = 0;
    SceneObject* target = nullptr;
    bool sawTargetInAwake = false;
    // Samples the reference at this moment, since by the time a test looks, a target resolved too
    // late would look the same as one resolved in time.
    void Awake() override { sawTargetInAwake = target != nullptr; }
};

// Built objects report this very instance as their source, which the test checks by address. Layer
// 3 is set here and in no scene file, so it proves that the function ran.
const Template kCrate("Crate", [](SceneObject& root) { root.SetLayer(3); });

// Runs for every fixture, so within one process the same names are registered again and again, and
// the registries have to accept that.
void RegisterMarker() {
    TemplateRegistry::Register(kCrate);
    ComponentFactory::Register("Marker", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext& ctx) {
        auto& m = obj.AddComponent<Marker>();
        m.speed = ReadFloat(j, "speed", 1);
        const std::string path = ReadString(j, "target");
        // The target may stand later in the file or in a later include, so the lookup waits until
        // the objects exist. The path is captured by value because it is a local of this call,
        // while the component and the context are captured by reference and must live until the
        // deferred call has run.
        if (!path.empty()) ctx.Defer([&m, &ctx, path] { m.target = ctx.Find(path); });
    });
}

struct SceneFileFixture : ::testing::Test {
    // Tests in one process share this path one after another, so the destructor has to clear it or
    // files would leak into the next test.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("ruckmoor-scenes-" + std::to_string(::getpid()));
    std::unique_ptr<Device> device;
    std::shared_ptr<CaptureSink> log;

    SceneFileFixture() {
        RegisterMarker();
        std::filesystem::create_directories(root / "scenes");
        device = std::make_unique<Device>(DeviceConfig{.assetRoot = root, .stderrLevel = std::nullopt});
        log = device->log.Capture();
    }
    ~SceneFileFixture() override { std::filesystem::remove_all(root); }
    // The stream is a temporary, so the file is complete and closed when this returns. An existing
    // file of that name is replaced.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / "scenes" / name) << text; }
};

TEST_F(SceneFileFixture, ObjectsComponentsTemplatesAndReferencesAreBuilt) {
    Write("build.json", R"({"scenes": ["scenes/Menu.json", "scenes/TDM_Yard.json"]})");
    Write("Menu.json", R"({"objects": []})");
    // Good and bad entries share one scene to show that they do not disturb each other. "Broken"
    // has text where a number belongs and an unknown type, and "Huge" has 1e40, which is beyond
    // the float range of about 3.4e38.
    Write("TDM_Yard.json", R"({
      "settings": {"navigation": {"agentRadius": 0.5}},
      "objects": [
        {"name": "Arena", "children": [
          {"name": "Spawn", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": 8},
          {"name": "Hidden", "active": false}]},
        {"name": "Runner", "components": [{"type": "Marker", "speed": 4.5, "target": "Arena/Spawn"}]},
        {"name": "Box", "template": "Crate", "position": [5, 0, 0]},
        {"name": "Broken", "components": [{"type": "Marker", "speed": "fast"}, {"type": "Nope"}]},
        {"name": "Huge", "components": [{"type": "Marker", "speed": 1e40}]}
      ]})");
    Device::Scope scope(*device);
    ASSERT_TRUE(device->scenes.LoadBuildList(root / "scenes" / "build.json"));
    // The name comes from the path without directory and extension: "scenes/TDM_Yard.json" becomes
    // "TDM_Yard".
    EXPECT_EQ(device->scenes.buildList()[1].name, "TDM_Yard");
    ASSERT_TRUE(device->scenes.LoadScene("TDM_Yard"));
    device->RunFrame(0.016f);

    EXPECT_EQ(device->scenes.activeScene().data()["settings"]["navigation"]["agentRadius"], 0.5);
    SceneObject* spawn = device->FindObject("Spawn");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->layer(), 8);
    // The rotation is in degrees: a quarter turn about y brings the forward direction onto +x.
    EXPECT_NEAR(spawn->transform().forward().x, 1, 1e-5);
    EXPECT_NE(spawn->sceneId(), 0u);
    EXPECT_EQ(device->FindObject("Hidden"), nullptr);  // inactive objects are not found by name

    auto* marker = device->FindObject("Runner")->GetComponent<Marker>();
    EXPECT_EQ(marker->speed, 4.5f);
    EXPECT_EQ(marker->target, spawn);
    EXPECT_TRUE(marker->sawTargetInAwake);  // references resolve before Awake

    SceneObject* box = device->FindObject("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->layer(), 3);
    EXPECT_EQ(box->sourceTemplate(), &kCrate);

    EXPECT_TRUE(log->Contains(LogLevel::Error, "Scene file: component Marker: field \"speed\" must be a number"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Scene file: unknown component type \"Nope\""));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Scene file: component Marker: field \"speed\" must be a finite number"));
    EXPECT_NE(device->FindObject("Broken"), nullptr);  // a bad component skips only itself
}

TEST_F(SceneFileFixture, SceneIdsAreTheSameOnEveryDevice) {
    Write("A.json", R"({"objects": [{"name": "x", "children": [{"name": "y"}, {"name": "y"}]}]})");
    // A second device over the same files stands for another process loading the same scene.
    Device other(DeviceConfig{.assetRoot = root, .stderrLevel = std::nullopt});
    std::vector<uint64_t> ids[2];
    int k = 0;
    for (Device* d : {device.get(), &other}) {
        // Entered anew for each device, so that loading and stepping happen with that device as
        // the current one.
        Device::Scope scope(*d);
        d->scenes.SetBuildList({{"A", "scenes/A.json"}});
        d->scenes.LoadScene(0);
        d->RunFrame(0.016f);
        for (SceneObject* o : d->AllObjects()) ids[k].push_back(o->sceneId());
        ++k;
    }
    // Compares the order of the objects as well as their ids. There are three: x and its two
    // children.
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[0].size(), 3u);
    EXPECT_NE(ids[0][1], ids[0][2]);  // same name, different place
}

TEST_F(SceneFileFixture, AnUnreadableSceneKeepsTheCurrentOne) {
    Write("Good.json", R"({"objects": [{"name": "keep"}]})");
    Write("Bad.json", R"({"objects": [ {"name": )");
    Device::Scope scope(*device);
    // "Bad" is cut off in the middle of its text, and "Gone" is listed but has no file. Both must
    // leave the loaded scene in place.
    device->scenes.SetBuildList({{"Good", "scenes/Good.json"}, {"Bad", "scenes/Bad.json"}, {"Gone", "scenes/Gone.json"}});
    device->scenes.LoadScene(0);
    device->RunFrame(0.016f);
    for (int index : {1, 2}) {
        device->scenes.LoadScene(index);
        device->RunFrame(0.016f);
        EXPECT_EQ(device->scenes.activeScene().name(), "Good");
        EXPECT_NE(device->FindObject("keep"), nullptr);
    }
    // The list holds three entries, so index 7 is refused by the call itself and no frame is
    // needed to see it.
    EXPECT_FALSE(device->scenes.LoadScene(7));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: " + (root / "scenes/Bad.json").string()));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Scene 7 is not in the build list"));
}

TEST_F(SceneFileFixture, ASceneNestedTooDeeplyIsRefusedWithoutOverflowingTheStack) {
    Write("Good.json", R"({"objects": [{"name": "keep"}]})");
    std::string deep = R"({"objects": [)";
    // Each round opens one object and one array, and the next loop closes them in pairs. The
    // result is well-formed JSON, so the depth alone is the ground for refusing it.
    for (int i = 0; i < 100000; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 100000; ++i) deep += "]}";
    Write("Deep.json", deep + "]}");
    Device::Scope scope(*device);
    device->scenes.SetBuildList({{"Good", "scenes/Good.json"}, {"Deep", "scenes/Deep.json"}});
    device->scenes.LoadScene(0);
    device->RunFrame(0.016f);
    device->scenes.LoadScene(1);
    device->RunFrame(0.016f);
    EXPECT_EQ(device->scenes.activeScene().name(), "Good");
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: " + (root / "scenes/Deep.json").string()));
}

TEST_F(SceneFileFixture, IncludedFilesAddTheirObjectsAndBadIncludesAreSkipped) {
    Write("Hud.json", R"({"objects": [{"name": "HUD", "children": [{"name": "Score"}]}, {"include": "scenes/Bar.json"}]})");
    Write("Bar.json", R"({"objects": [{"name": "Bar"}]})");
    Write("Loop.json", R"({"objects": [{"name": "Loop"}, {"include": "scenes/Loop.json"}]})");
    // "Runner" names HUD/Score before the include that brings it in. The bad includes are a path
    // that climbs out of the assets, an absolute path, a number and a missing file. "After" comes
    // last to show that loading carries on past them.
    Write("Arena.json", R"({"objects": [
        {"name": "Runner", "components": [{"type": "Marker", "target": "HUD/Score"}]},
        {"include": "scenes/Hud.json"},
        {"include": "../outside.json"}, {"include": "/etc/passwd"}, {"include": 5},
        {"include": "scenes/Missing.json"},
        {"include": "scenes/Loop.json"},
        {"name": "After"}]})");
    Device::Scope scope(*device);
    device->scenes.SetBuildList({{"Arena", "scenes/Arena.json"}});
    device->scenes.LoadScene(0);
    device->RunFrame(0.016f);
    for (const char* name : {"HUD", "Score", "Bar", "After"}) EXPECT_NE(device->FindObject(name), nullptr) << name;
    auto* runner = device->FindObject("Runner")->GetComponent<Marker>();
    EXPECT_EQ(runner->target, device->FindObject("Score"));  // paths reach included objects
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: an include must name a file under the assets: \"../outside.json\""));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: an include must name a file under the assets: \"/etc/passwd\""));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: cannot read"));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: includes nest deeper than 4"));
    size_t loops = 0;
    for (SceneObject* o : device->AllObjects()) loops += o->name() == "Loop";
    // The scene includes Loop at level 1, and that file includes itself at levels 2, 3 and 4. Each
    // level adds one object, and the fifth is refused.
    EXPECT_EQ(loops, 4u);  // the self-include stops at the depth limit
}

}  // namespace
