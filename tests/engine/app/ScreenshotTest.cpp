#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "PngImage.h"
#include "TestDisplay.h"
#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

void AddBox(Device& device, const char* name, Vec3 at, glm::vec4 color) {
    auto& obj = device.CreateObject(name);
    obj.transform().SetPosition(at);
    obj.transform().SetLocalScale(Vec3(2));
    obj.AddComponent<MeshRenderer>().material = Material::Create(name, color);
}

/// The test scene (lit boxes on a floor, an image and a half-filled bar) drawn by `device`.
Camera& BuildScene(Device& device) {
    auto& cam = device.CreateObject("Main Camera");
    cam.transform().SetPosition(Vec3(0, 6, -12));
    cam.transform().LookAt(Vec3(0, 0, 0));
    Camera& camera = cam.AddComponent<Camera>();
    camera.backgroundColor = glm::vec4(0, 0, 0, 1);
    auto& sun = device.CreateObject("Sun");
    sun.transform().SetRotation(QuatFromEuler(Vec3(50, 30, 0)));
    sun.AddComponent<Light>();
    auto& floor = device.CreateObject("Floor");
    floor.AddComponent<MeshRenderer>().mesh = Mesh::Primitive(PrimitiveType::Plane);
    AddBox(device, "Red", Vec3(-3, 1, 0), glm::vec4(1, 0, 0, 1));
    AddBox(device, "Blue", Vec3(3, 1, 0), glm::vec4(0, 0, 1, 1));
    Canvas& canvas = UiFactory::CreateCanvas(device, "Canvas");
    UiFactory::CreateImage(canvas.gameObject(), "Badge", UiLayout::At(Vec2(0, 1), Vec2(120, 120), Vec2(20, -20)),
                           glm::vec4(0, 1, 0, 1));
    Slider& bar = UiFactory::CreateSlider(canvas.gameObject(), "Health", UiLayout::At(Vec2(1, 1), Vec2(300, 40), Vec2(-20, -20)), 0, 1, 0.5f);
    bar.fillColor = glm::vec4(1, 1, 0, 1);
    bar.showHandle = false;
    return camera;
}

struct Shot {
    PngImage png;
    std::string renderer;  ///< the context's description the presentation logged
    Vec2 red, blue, ground;  ///< screen points of the red and blue boxes' front faces and the floor
};

/// The open-air scene: the test scene under a sky, with sun shadows, a patterned crate and a
/// glowing sprite; `shot` learns where the shadow, the open floor, the sky and the sprite are.
Camera& BuildOpenAirScene(Device& device, Shot& shot) {
    Camera& camera = BuildScene(device);
    device.CreateObject("Environment").AddComponent<Environment>();
    auto& crate = device.CreateObject("Crate");
    crate.transform().SetPosition(Vec3(0, 1, 2));
    crate.transform().SetLocalScale(Vec3(2));
    auto& look = *crate.AddComponent<MeshRenderer>().material;
    look = Material("Crate", glm::vec4(0.8f, 0.6f, 0.35f, 1));
    look.pattern = SurfacePattern::Crate;
    auto& glow = device.CreateObject("Glow");
    glow.transform().SetPosition(Vec3(-3.5f, 0.5f, -4));
    auto& p = glow.AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.startSpeed = p.shapeRadius = p.rateOverTime = 0;
    p.burst = 1;
    p.startLifetime = 100;
    p.startSize = 1.5f;
    p.startColor = glm::vec4(1, 0.5f, 0.1f, 1);
    p.blend = BillboardBlend::Additive;
    p.Play();
    // the sun shines towards the camera, so the crate (x -1..1, z 1..3, 2 high) throws its
    // shadow forwards over x -0.6..1.4 at z 0.4; the floor nearer the camera is open
    device.FindObject("Sun")->transform().LookAt(Vec3(0.4f, -1, -0.6f));
    shot.red = Vec2(camera.WorldToScreenPoint(Vec3(0.4f, 0, 0.4f)));
    shot.blue = Vec2(camera.WorldToScreenPoint(Vec3(0.4f, 0, -2.5f)));
    shot.ground = Vec2(camera.WorldToScreenPoint(glow.transform().position()));
    return camera;
}

using SceneBuilder = std::function<Camera&(Device&, Shot&)>;
Camera& BuildBoxes(Device& device, Shot& shot) {
    Camera& camera = BuildScene(device);
    shot.red = Vec2(camera.WorldToScreenPoint(Vec3(-3, 1, -1)));
    shot.blue = Vec2(camera.WorldToScreenPoint(Vec3(3, 1, -1)));
    shot.ground = Vec2(camera.WorldToScreenPoint(Vec3(0, 0, -3)));
    return camera;
}

/// Renders a scene in a window with an OpenGL 3.3 (or, with `gles`, an OpenGL ES 3.0) context
/// and reads the frame back; none when no such window could be opened.
std::optional<Shot> Shoot(TestDisplay& display, bool gles, const SceneBuilder& build = BuildBoxes) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("ruckmoor_shot_" + std::to_string(getpid()) + (gles ? "_es" : "") + ".png");
    for (int attempt = 0; attempt < 2; ++attempt) {
        Device device(DeviceConfig{.manualRealTime = true, .stderrLevel = LogLevel::Warning});
        Device::Scope scope(device);
        auto log = device.log.Capture();
        PresentationConfig config;
        config.headless = false;
        config.window.vsync = false;
        config.window.gles = gles;
        Presentation& presentation = Presentation::Install(device, config);
        if (!presentation.windowed()) {
            if (display.how() != "offscreen") {
                display.UseOffscreen();
                continue;
            }
            return std::nullopt;
        }
        Shot shot;
        build(device, shot);
        for (int i = 0; i < 3; ++i) device.RunFrame(1.0f / 60);
        presentation.RequestScreenshot(file);
        device.RunFrame(1.0f / 60);
        if (!presentation.screenshotOk()) return shot;
        shot.png = PngImage::Load(file);
        std::filesystem::remove(file);
        for (const std::string& line : log->Texts(LogLevel::Info))
            if (line.rfind("Renderer: ", 0) == 0) shot.renderer = line;
        return shot;
    }
    return std::nullopt;
}

void ExpectTestScene(const Shot& shot) {
    const PngImage& png = shot.png;
    ASSERT_EQ(png.w, 1280) << shot.renderer;
    ASSERT_EQ(png.h, 720);
    const auto red = png.At(shot.red);
    const auto blue = png.At(shot.blue);
    EXPECT_GT(red.x, 60) << shot.renderer;
    EXPECT_LT(red.y + red.z, 20);
    EXPECT_GT(blue.z, 60);
    EXPECT_LT(blue.x + blue.y, 20);
    const auto ground = png.At(shot.ground);
    EXPECT_GT(ground.x, 60);  // lit grey floor
    EXPECT_NEAR(ground.x, ground.z, 8);
    EXPECT_EQ(png.At(Vec2(640, 715)), glm::ivec3(0, 0, 0)) << "sky shows the background colour";
    EXPECT_EQ(png.At(Vec2(80, 720 - 80)), glm::ivec3(0, 255, 0)) << "the badge image, top left";
    EXPECT_EQ(png.At(Vec2(1280 - 20 - 250, 720 - 40)), glm::ivec3(255, 255, 0)) << "filled half of the bar";
    const auto empty = png.At(Vec2(1280 - 20 - 50, 720 - 40));
    EXPECT_LT(empty.x, 60) << "unfilled half of the bar";
}

}  // namespace

TEST(Screenshot, RendersLitBoxesAndWidgetsWherePixelsAreExpected) {
    TestDisplay display(1280, 720);
    const auto shot = Shoot(display, false);
    if (!shot) GTEST_SKIP() << "no display: neither Xvfb nor SDL's offscreen driver gave an OpenGL 3.3 window";
    EXPECT_EQ(shot->renderer.rfind("Renderer: OpenGL ES", 0), std::string::npos) << shot->renderer;
    ExpectTestScene(*shot);
}

TEST(Screenshot, AnEsContextDrawsTheSameFrameAsTheDesktopOne) {
    TestDisplay display(1280, 720);
    const auto desktop = Shoot(display, false);
    const auto es = Shoot(display, true);
    if (!desktop || !es) GTEST_SKIP() << "no display: no OpenGL 3.3 and OpenGL ES 3.0 windows under " << display.how();
    EXPECT_EQ(es->renderer.rfind("Renderer: OpenGL ES 3", 0), 0u) << es->renderer;
    ExpectTestScene(*es);
    ASSERT_EQ(es->png.rgb.size(), desktop->png.rgb.size());
    const size_t differing = es->png.PixelsDifferingFrom(desktop->png, 2);
    EXPECT_EQ(differing, 0u) << "pixels that differ between the ES and the desktop frame";
}

TEST(Screenshot, OpenAirScenesGetSkyShadowsAndGlowingSpritesAlikeThroughEsAndDesktop) {
    TestDisplay display(1280, 720);
    const auto desktop = Shoot(display, false, BuildOpenAirScene);
    const auto es = Shoot(display, true, BuildOpenAirScene);
    if (!desktop || !es) GTEST_SKIP() << "no display: no OpenGL 3.3 and OpenGL ES 3.0 windows under " << display.how();
    for (const Shot* shot : {&*desktop, &*es}) {
        const PngImage& png = shot->png;
        ASSERT_EQ(png.w, 1280) << shot->renderer;
        const auto shaded = png.At(shot->red), open = png.At(shot->blue);
        EXPECT_LT(shaded.x + shaded.y + shaded.z, (open.x + open.y + open.z) * 3 / 4)
            << shot->renderer << ": the crate's shadow on the floor, against the open floor";
        const auto sky = png.Pixel(640, 0);
        EXPECT_NE(sky, glm::ivec3(0, 0, 0)) << "the sky, not the camera's background";
        EXPECT_GT(sky.z, sky.x + 20) << "a blue sky";
        const auto glow = png.At(shot->ground);
        EXPECT_GT(glow.x + glow.y + glow.z, 660) << "an additive glow is nearly white at its centre";
    }
    EXPECT_EQ(es->png.PixelsDifferingFrom(desktop->png, 2), 0u) << "pixels that differ between the ES and the desktop frame";
}

// The display stack leaks a few hundred bytes of its own on the way out (D-Bus inside SDL, and
// Mesa's driver, unloaded by then so the reports name no module to suppress). Leak checking
// stays on for every other test binary, which cover the same widgets and renderer state.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
