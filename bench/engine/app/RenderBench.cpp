// The frame time of a full match view drawn by the software renderer: 100 boxes, 20 animated
// soldiers with overhead names and bars, 300 particles and a full HUD, at 1280x720 under an Xvfb
// the benchmark starts itself (or SDL's offscreen driver). Three looks: flat light on a plain
// background; the open air (sky, haze, patterned crates and floor) with sun shadows; and the
// open air without shadows. Run it pinned to two cores
// (taskset -c 0,1) to see the phone-class budget; llvmpipe is held to two threads here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "../../../tests/engine/app/TestDisplay.h"
#include "engine/anim/Animator.h"
#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

using namespace Engine;

namespace {

// Returns the renderer so that the caller can still adjust it, as BuildWorld does with castShadows
// for the floor and with the pattern through the material. The renderer keeps a share of the
// material.
MeshRenderer& AddMesh(SceneObject& obj, PrimitiveType type, const std::shared_ptr<Material>& material) {
    auto& r = obj.AddComponent<MeshRenderer>();
    r.mesh = Mesh::Primitive(type);
    r.material = material;
    return r;
}

// The position and scale are local to the parent. The head and arms hang on the body and the legs
// on the soldier itself, so moving a part to another parent means working out its numbers again.
SceneObject& AddPart(SceneObject& parent, const char* name, PrimitiveType type, Vec3 at, Vec3 scale,
                     const std::shared_ptr<Material>& material) {
    SceneObject& part = parent.device().CreateObject(name, &parent);
    part.transform().SetLocalPosition(at);
    part.transform().SetLocalScale(scale);
    AddMesh(part, type, material);
    return part;
}

// The order is fixed: BM_MatchFrame casts its benchmark argument, 0 to 2, straight to this type.
enum class Look { Flat, OpenAir, OpenAirNoShadows };

void BuildWorld(Device& device, Look look) {
    auto& cam = device.CreateObject("Main Camera");
    cam.transform().SetPosition(Vec3(0, 22, -30));
    cam.transform().LookAt(Vec3(0, 0, 2));
    cam.AddComponent<Camera>();
    device.CreateObject("Sun").AddComponent<Light>().transform().SetRotation(QuatFromEuler(Vec3(50, -30, 0)));
    auto& floor = device.CreateObject("Floor");
    floor.transform().SetLocalScale(Vec3(6, 1, 6));
    MeshRenderer& floorRenderer = AddMesh(floor, PrimitiveType::Plane, Material::Create("Floor", {0.55f, 0.56f, 0.52f, 1}));
    floorRenderer.castShadows = false;  // as the arenas' floors: nothing lies below them
    // The renderer's own shared_ptr keeps this reference valid after the temporary passed to
    // AddMesh is gone.
    Material& ground = *floorRenderer.material;
    const bool openAir = look != Look::Flat;
    if (openAir) {
        // The flat look gets no Environment at all. The other two differ only in this shadows
        // flag, so the gap between their times is the cost of the shadows.
        device.CreateObject("Environment").AddComponent<Environment>().shadows = look == Look::OpenAir;
        ground.pattern = SurfacePattern::Tiles;
    }
    for (int i = 0; i < 100; ++i) {
        auto& box = device.CreateObject("Box" + std::to_string(i));
        // Ten columns by ten rows, 5 apart: box 0 stands at x -22.5, z -20 and box 99 at x 22.5, z
        // 25. i / 10 must stay an integer division to give the row. The height 0.75 is half the
        // 1.5 scale.
        box.transform().SetPosition(Vec3((i % 10) * 5.0f - 22.5f, 0.75f, (i / 10) * 5.0f - 20.0f));
        box.transform().SetLocalScale(Vec3(1.5f));
        // The red and blue steps repeat every 7 and 5 boxes, so the colour pairs repeat only after
        // 35. Material::Create runs once per box here, while the soldiers share two team
        // materials.
        auto& crate = *AddMesh(box, PrimitiveType::Box, Material::Create("Crate", {0.3f + (i % 7) * 0.1f, 0.4f, 0.9f - (i % 5) * 0.15f, 1})).material;
        if (openAir) crate.pattern = i % 2 ? SurfacePattern::Crate : SurfacePattern::Ribs;
    }
    // This is a std::initializer_list, whose backing array lives as long as the variable. It has
    // no operator[], hence begin() + i % 2 below: even soldiers are red, odd ones blue.
    const auto teams = {Material::Create("Red", {0.85f, 0.2f, 0.2f, 1}), Material::Create("Blue", {0.2f, 0.35f, 0.9f, 1})};
    for (int i = 0; i < 20; ++i) {
        auto& soldier = device.CreateObject("Soldier" + std::to_string(i));
        // Five columns 6 apart and four rows 8 apart: soldier 0 stands at -9.5, -9.5 and soldier
        // 19 at 14.5, 14.5.
        soldier.transform().SetPosition(Vec3((i % 5) * 6.0f - 12 + 2.5f, 0, (i / 5) * 8.0f - 12 + 2.5f));
        const auto& team = *(teams.begin() + i % 2);
        auto& body = AddPart(soldier, "Body", PrimitiveType::Capsule, Vec3(0, 1.2f, 0), Vec3(0.7f, 0.45f, 0.5f), team);
        AddPart(body, "Head", PrimitiveType::Sphere, Vec3(0, 1.6f, 0), Vec3(0.7f), team);
        AddPart(body, "ArmL", PrimitiveType::Box, Vec3(-0.8f, 0.3f, 0), Vec3(0.3f, 1.2f, 0.3f), team);
        AddPart(body, "ArmR", PrimitiveType::Box, Vec3(0.8f, 0.3f, 0), Vec3(0.3f, 1.2f, 0.3f), team);
        AddPart(soldier, "LegL", PrimitiveType::Box, Vec3(-0.25f, 0.45f, 0), Vec3(0.3f, 0.9f, 0.3f), team);
        AddPart(soldier, "LegR", PrimitiveType::Box, Vec3(0.25f, 0.45f, 0), Vec3(0.3f, 0.9f, 0.3f), team);
        auto& anim = soldier.AddComponent<Animator>();
        // The state is added first because Play looks for it by the same name.
        anim.AddState("Armature_soldier|A_walk", Pose::Walk);
        anim.Play("Armature_soldier|A_walk");
        Canvas& overhead = UiFactory::CreateWorldCanvas(soldier, "Overhead", Vec2(200, 60), 0.012f);
        overhead.transform().SetLocalPosition(Vec3(0, 3.2f, 0));
        // Copied once, which is enough because neither the camera nor the soldiers turn
        // afterwards. The camera must already have had its LookAt.
        overhead.transform().SetRotation(cam.transform().rotation());  // facing the camera, as the billboard does
        // The name takes the upper half of the canvas, the health bar 0.2 to 0.45 of its height
        // and the shield bar 0 to 0.18, so the three do not overlap.
        auto& name = UiFactory::CreateText(overhead.gameObject(), "Label", UiLayout{Vec2(0, 0.5f), Vec2(1, 1), Vec2(0.5f), Vec2(0), Vec2(0)},
                                           "<color=#FFD34D>Bot</color>" + std::to_string(i), 28);
        name.alignment = TextAnchor::MiddleCenter;
        UiFactory::CreateSlider(overhead.gameObject(), "Health", UiLayout{Vec2(0, 0.2f), Vec2(1, 0.45f), Vec2(0.5f), Vec2(0), Vec2(0)}, 0, 1, 0.7f)
            .interactable = false;
        UiFactory::CreateSlider(overhead.gameObject(), "Shield", UiLayout{Vec2(0, 0), Vec2(1, 0.18f), Vec2(0.5f), Vec2(0), Vec2(0)}, 0, 3, 2)
            .interactable = false;
    }
    for (int i = 0; i < 3; ++i) {
        auto& fx = device.CreateObject("Fire" + std::to_string(i));
        fx.transform().SetPosition(Vec3(i * 10.0f - 10, 1, 0));
        auto& p = fx.AddComponent<ParticleSystem>();
        p.loop = true;
        // 100 a second, each living 1 second, settles at 100 live particles, exactly the cap
        // below. Three systems give the 300; raising the rate alone would only run into the cap.
        p.rateOverTime = 100;
        p.startLifetime = 1;
        p.maxParticles = 100;
        p.startColor = glm::vec4(1, 0.6f, 0.2f, 0.8f);
        // System 0 keeps the default shape and blend, so the three systems draw in three different
        // ways.
        if (i == 1) p.shape = BillboardShape::Puff;
        if (i == 2) p.blend = BillboardBlend::Additive;
        // Fixed seeds, 7 to 9, keep runs comparable while the systems differ from one another.
        p.randomSeed = 7 + i;
        p.Play();
    }
}

void BuildHud(Device& device) {
    Canvas& hud = UiFactory::CreateCanvas(device, "HUD", Vec2(1280, 720));
    SceneObject& root = hud.gameObject();
    // Places are fractions of the canvas: 0.12 and 0.22 of 1280x720 is 153.6, 158.4. The thumb is
    // a child of its base, at the base's centre.
    for (float x : {0.12f, 0.88f}) {
        Image& base = UiFactory::CreateImage(root, "Joystick", UiLayout::At(Vec2(x, 0.22f), Vec2(200, 200)), glm::vec4(1, 1, 1, 0.7f), "JoystickBase");
        UiFactory::CreateImage(base.gameObject(), "Thumb", UiLayout::At(Vec2(0.5f), Vec2(90, 90)), glm::vec4(1), "JoystickThumb");
    }
    for (int t = 0; t < 2; ++t) {
        const float x = t == 0 ? 0.3f : 0.7f;
        UiFactory::CreateSlider(root, "TeamSize", UiLayout::At(Vec2(x, 0.95f), Vec2(200, 20)), 0, 10, 4).interactable = false;
        UiFactory::CreateText(root, "TeamScore", UiLayout::At(Vec2(x, 0.89f), Vec2(120, 40)), "17", 36).alignment = TextAnchor::MiddleCenter;
    }
    UiFactory::CreateText(root, "KillCounter", UiLayout::At(Vec2(0.5f, 0.95f), Vec2(100, 40)), "3", 32);
    UiFactory::CreateImage(root, "MainRankImage", UiLayout::At(Vec2(0.05f, 0.92f), Vec2(80, 80)), glm::vec4(1), "RankBadge3");
    UiFactory::CreateText(root, "GlobalScore", UiLayout::At(Vec2(0.12f, 0.92f), Vec2(100, 40)), "21", 32);
    // The line break and the colour tag make this text exercise multi-line and rich text layout.
    UiFactory::CreateText(root, "DeathText", UiLayout::At(Vec2(0.5f, 0.6f), Vec2(600, 100)), "KILLED BY\n<color=#FF3333>Bot7</color>", 40)
        .alignment = TextAnchor::MiddleCenter;
    UiFactory::CreateText(root, "SpawnDelay", UiLayout::At(Vec2(0.5f, 0.45f), Vec2(100, 60)), "3", 48);
    UiFactory::CreateSlider(root, "JoystickFeel", UiLayout::At(Vec2(0.9f, 0.6f), Vec2(200, 24)), 0.05f, 1, 0.1f);
    UiFactory::CreateButton(root, "Quit", UiLayout::At(Vec2(0.96f, 0.94f), Vec2(70, 50)), "II");
}

void BM_MatchFrame(benchmark::State& state) {
    // Set before the display and device exist, because llvmpipe reads it when the driver starts.
    setenv("LP_NUM_THREADS", "2", 1);
    // Declared before the device, so it is destroyed after it and the window never outlives its
    // display.
    Engine::Testing::TestDisplay display(1280, 720);
    Device device(DeviceConfig{.manualRealTime = true, .stderrLevel = LogLevel::Warning});
    Device::Scope scope(device);
    PresentationConfig config;
    config.headless = false;
    // With vsync on, the figure would be the refresh interval instead of the drawing time.
    config.window.vsync = false;
    Presentation& presentation = Presentation::Install(device, config);
    if (!presentation.windowed()) {
        state.SkipWithError("no display for a window");
        // SkipWithError does not leave the function, so the return is needed to avoid building the
        // scene.
        return;
    }
    BuildWorld(device, static_cast<Look>(state.range(0)));
    BuildHud(device);
    for (int i = 0; i < 30; ++i) device.RunFrame(1.0f / 60);  // fill the particle systems
    for (auto _ : state) device.RunFrame(1.0f / 60);
    // A snapshot of the last frame, not an average.
    state.counters["ui_shapes"] = static_cast<double>(presentation.lastFrame().shapes);
    state.SetLabel(display.how());
}
// Wall time is the measure because the rasteriser's work runs on other threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_MatchFrame)
    ->ArgName("look")  // 0 flat, 1 open air with shadows, 2 open air without
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace
