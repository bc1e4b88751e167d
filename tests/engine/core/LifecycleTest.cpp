#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/core/Template.h"

using namespace Engine;

namespace {

std::vector<std::string>* journal = nullptr;

struct Probe : Component {
    std::string tag;
    void Note(const std::string& what) { journal->push_back(tag + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnMessage(const Message& m) override { Note(std::string(m.name())); }
};

struct LifecycleFixture : ::testing::Test {
    std::vector<std::string> log;
    Device device{DeviceConfig{.stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    LifecycleFixture() { journal = &log; }
    Probe& Add(SceneObject& o, std::string tag) {
        auto& p = o.AddComponent<Probe>();
        p.tag = std::move(tag);
        return p;
    }
};

TEST_F(LifecycleFixture, HooksRunInTheDocumentedOrder) {
    auto& obj = device.CreateObject("a");
    Add(obj, "a");  // tag is set after Awake here, so Awake is logged with an empty tag
    device.RunFrame(0.016f);
    device.Destroy(obj);
    device.RunFrame(0.016f);
    // destruction waits for the end of the frame, so the second frame still updates
    EXPECT_EQ(log, (std::vector<std::string>{":Awake", ":OnEnable", "a:Start", "a:Update", "a:LateUpdate",
                                             "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(LifecycleFixture, TemplateBuildsCompleteBeforeAnyAwake) {
    static Template t("Soldier", [](SceneObject& root) {
        auto& p = root.AddComponent<Probe>();
        p.tag = "root";
        auto& child = root.device().CreateObject("Turret", &root);
        child.AddComponent<Probe>().tag = "turret";
    });
    auto& copy = device.Instantiate(t, Vec3(1, 2, 3), QuatIdentity());
    EXPECT_EQ(copy.name(), "Soldier(Clone)");
    EXPECT_EQ(copy.sourceTemplate(), &t);
    EXPECT_EQ(copy.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(log, (std::vector<std::string>{"root:Awake", "turret:Awake", "root:OnEnable", "turret:OnEnable"}));
}

TEST_F(LifecycleFixture, MessagesReachActiveChildrenInOrder) {
    auto& root = device.CreateObject("root");
    auto& a = device.CreateObject("a", &root);
    auto& b = device.CreateObject("b", &root);
    auto& hidden = device.CreateObject("hidden", &a);
    Add(root, "root");
    Add(a, "a");
    Add(b, "b");
    Add(hidden, "hidden");
    root.AddComponent<Component>();  // no handler: skipped
    hidden.SetActive(false);
    log.clear();
    root.SendMessage("OnSpawn");
    EXPECT_EQ(log, (std::vector<std::string>{"root:OnSpawn", "a:OnSpawn", "b:OnSpawn"}));
}

TEST_F(LifecycleFixture, ParentingKeepsTheWorldPose) {
    auto& parent = device.CreateObject("p");
    parent.transform().SetPosition(Vec3(10, 0, 0));
    parent.transform().SetRotation(QuatFromYaw(90));
    auto& child = device.CreateObject("c");
    child.transform().SetPosition(Vec3(10, 0, 5));
    child.transform().SetParent(&parent.transform());
    const Vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.z, 5, 1e-4);
    EXPECT_NEAR(child.transform().localPosition().x, -5, 1e-4);  // +z of the world is -x of a 90 degree yaw
    EXPECT_EQ(parent.transform().children().front(), &child.transform());
}

TEST_F(LifecycleFixture, SceneLoadKeepsSurvivorsAndReplacesTheRest) {
    device.scenes.AddCodeScene("Menu", [](Device& d) { d.CreateObject("MenuThing"); });
    device.scenes.AddCodeScene("Game", [](Device& d) { d.CreateObject("GameThing"); });
    int loads = 0;
    device.scenes.sceneLoaded.Subscribe([&](Scene&) { ++loads; });
    device.scenes.LoadScene("Menu");
    device.RunFrame(0.016f);
    device.CreateObject("Manager").DontDestroyOnLoad();
    device.scenes.LoadScene(1);
    EXPECT_NE(device.FindObject("MenuThing"), nullptr);  // applied at the end of the frame
    device.RunFrame(0.016f);
    EXPECT_EQ(device.FindObject("MenuThing"), nullptr);
    EXPECT_NE(device.FindObject("GameThing"), nullptr);
    EXPECT_NE(device.FindObject("Manager"), nullptr);
    EXPECT_EQ(device.scenes.activeScene().name(), "Game");
    EXPECT_EQ(loads, 2);
}

TEST_F(LifecycleFixture, HandlesGoNullWhenTheObjectIsDestroyed) {
    auto& obj = device.CreateObject("x");
    Handle<SceneObject> h(&obj);
    EXPECT_TRUE(h);
    device.Destroy(obj);
    EXPECT_TRUE(h);  // deferred
    device.RunFrame(0.016f);
    EXPECT_FALSE(h);
}

}  // namespace

namespace {

TEST_F(LifecycleFixture, ActivationAndEnablingAnnounceThemselvesOnce) {
    auto& parent = device.CreateObject("parent");
    auto& child = device.CreateObject("child", &parent);
    auto& p = Add(child, "c");
    device.RunFrame(0.016f);
    log.clear();
    parent.SetActive(false);
    p.SetEnabled(false);  // already inactive: nothing more to announce
    parent.SetActive(true);
    p.SetEnabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable", "c:OnEnable"}));
}

TEST_F(LifecycleFixture, AFailingHookIsLoggedAndTheFrameGoesOn) {
    struct Faulty : Component {
        void Update() override { throw std::runtime_error("bad step"); }
    };
    auto capture = device.log.Capture();
    device.CreateObject("faulty").AddComponent<Faulty>();
    Add(device.CreateObject("fine"), "fine");
    device.RunFrame(0.016f);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Update failed: bad step"));
    EXPECT_NE(std::find(log.begin(), log.end(), "fine:Update"), log.end());
}

TEST_F(LifecycleFixture, ComponentsAddedDuringUpdateStartInTheNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            auto& p = gameObject().AddComponent<Probe>();
            p.tag = "late";
        }
    };
    device.CreateObject("s").AddComponent<Spawner>();
    device.RunFrame(0.016f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late:Start"), 0);
    device.RunFrame(0.016f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late:Start"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late:Update"), 1);
}

}  // namespace

namespace {

TEST_F(LifecycleFixture, DestroyingAParentAndItsChildrenInOneFrame) {
    auto& parent = device.CreateObject("parent");
    auto& child = device.CreateObject("child", &parent);
    Add(child, "child");
    device.Destroy(parent);  // queues the child after its parent, which takes it along
    device.Destroy(child);
    device.RunFrame(0.016f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "child:OnDestroy"), 1);
    EXPECT_TRUE(device.AllObjects().empty());
}

}  // namespace

// components with only some hooks: the device stops visiting the frame hooks they lack, and
// keeps calling the ones they have, through disabling and enabling again
struct StartOnly : Component {
    void Start() override { journal->push_back("StartOnly:Start"); }
};
struct LateOnly : Component {
    void LateUpdate() override { journal->push_back("LateOnly:LateUpdate"); }
};

TEST_F(LifecycleFixture, ComponentsWithoutAFrameHookAreLeftOutAndTheOthersStillRun) {
    auto& obj = device.CreateObject("a");
    obj.AddComponent<StartOnly>();
    auto& late = obj.AddComponent<LateOnly>();
    for (int f = 0; f < 3; ++f) device.RunFrame(0.016f);
    late.SetEnabled(false);
    device.RunFrame(0.016f);
    late.SetEnabled(true);
    device.RunFrame(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"StartOnly:Start", "LateOnly:LateUpdate", "LateOnly:LateUpdate",
                                             "LateOnly:LateUpdate", "LateOnly:LateUpdate"}));
}
