#include <gtest/gtest.h>

#include <filesystem>

#include <stb_image.h>

#include "TestDisplay.h"
#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/render/Camera.h"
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

struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    glm::ivec3 At(Vec2 screen) const {  // screen: bottom-left origin
        const int x = static_cast<int>(screen.x), y = h - 1 - static_cast<int>(screen.y);
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Png Load(const std::filesystem::path& file) {
    Png png;
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &png.w, &png.h, &n, 3);
    if (data) png.px.assign(data, data + static_cast<size_t>(png.w) * png.h * 3);
    stbi_image_free(data);
    return png;
}

void AddBox(Device& device, const char* name, Vec3 at, glm::vec4 color) {
    auto& obj = device.CreateObject(name);
    obj.transform().SetPosition(at);
    obj.transform().SetLocalScale(Vec3(2));
    obj.AddComponent<MeshRenderer>().material = Material::Create(name, color);
}

}  // namespace

TEST(Screenshot, RendersLitBoxesAndWidgetsWherePixelsAreExpected) {
    TestDisplay display(1280, 720);
    const auto file = std::filesystem::temp_directory_path() / ("ruckmoor_shot_" + std::to_string(getpid()) + ".png");
    for (int attempt = 0; attempt < 2; ++attempt) {
        Device device(DeviceConfig{.manualRealTime = true, .stderrLevel = LogLevel::Warning});
        Device::Scope scope(device);
        PresentationConfig config;
        config.headless = false;
        config.window.vsync = false;
        Presentation& presentation = Presentation::Install(device, config);
        if (!presentation.windowed()) {
            if (display.how() != "offscreen") {
                display.UseOffscreen();
                continue;
            }
            GTEST_SKIP() << "no display: neither Xvfb nor SDL's offscreen driver gave an OpenGL 3.3 window";
        }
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
        for (int i = 0; i < 3; ++i) device.RunFrame(1.0f / 60);
        presentation.RequestScreenshot(file);
        device.RunFrame(1.0f / 60);
        ASSERT_TRUE(presentation.screenshotOk());
        const Png png = Load(file);
        ASSERT_EQ(png.w, Screen::Of(device).width) << display.how();
        ASSERT_EQ(png.h, Screen::Of(device).height);

        const auto red = png.At(Vec2(camera.WorldToScreenPoint(Vec3(-3, 1, -1))));  // the face towards the camera
        const auto blue = png.At(Vec2(camera.WorldToScreenPoint(Vec3(3, 1, -1))));
        EXPECT_GT(red.x, 60) << display.how();
        EXPECT_LT(red.y + red.z, 20);
        EXPECT_GT(blue.z, 60);
        EXPECT_LT(blue.x + blue.y, 20);
        const auto ground = png.At(Vec2(camera.WorldToScreenPoint(Vec3(0, 0, -3))));
        EXPECT_GT(ground.x, 60);  // lit grey floor
        EXPECT_NEAR(ground.x, ground.z, 8);
        EXPECT_EQ(png.At(Vec2(640, 715)), glm::ivec3(0, 0, 0)) << "sky shows the background colour";
        EXPECT_EQ(png.At(Vec2(80, 720 - 80)), glm::ivec3(0, 255, 0)) << "the badge image, top left";
        EXPECT_EQ(png.At(Vec2(1280 - 20 - 250, 720 - 40)), glm::ivec3(255, 255, 0)) << "filled half of the bar";
        const auto empty = png.At(Vec2(1280 - 20 - 50, 720 - 40));
        EXPECT_LT(empty.x, 60) << "unfilled half of the bar";
        std::filesystem::remove(file);
        return;
    }
}

// The display stack leaks a few hundred bytes of its own on the way out (D-Bus inside SDL, and
// Mesa's driver, unloaded by then so the reports name no module to suppress). Leak checking
// stays on for every other test binary, which cover the same widgets and renderer state.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
