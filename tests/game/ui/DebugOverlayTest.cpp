#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/core/TextAsset.h"
#include "engine/render/Screen.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ProceduralSprites.h"
#include "game/ui/DebugGui.h"
#include "game/ui/GUILabelFromText.h"

using namespace Ruckmoor;
using Engine::GuiDrawCall;
using Engine::LogLevel;

namespace {

struct OverlayFixture : ::testing::Test {
    std::filesystem::path assets = std::filesystem::path(::testing::TempDir()) / ("overlay-assets-" + std::to_string(getpid()));
    Engine::Device device{Engine::DeviceConfig{.manualRealTime = true, .assetRoot = assets, .stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();

    OverlayFixture() {
        Engine::PresentationConfig config;
        config.headlessWidth = 1080;  // a portrait phone
        config.headlessHeight = 1920;
        Engine::Presentation::Install(device, config);
        std::filesystem::create_directories(assets / "text");
    }
    ~OverlayFixture() override { std::filesystem::remove_all(assets); }
    const std::vector<GuiDrawCall>& Drawn() {
        device.RunFrame(1.0f / 60);
        return Engine::GuiRegistry::Of(device).lastFrame;
    }
    DebugGui& MakeDebugGui(bool on) {
        device.BeginConstruction();  // fields set before Awake, as a scene file does
        auto& gui = device.CreateObject("DebugGui").AddComponent<DebugGui>();
        gui.DebugModeOn = on;
        device.EndConstruction();
        return gui;
    }
};

TEST_F(OverlayFixture, MessagesCollectInOneBufferAndTheBoxFillsTheMiddleOfTheScreen) {
    DebugGui& overlay = MakeDebugGui(false);
    DebugGui::DebugMsg("a");
    DebugGui::DebugMsg("b");
    EXPECT_EQ(DebugGui::msg(), "a\nb\n");
    EXPECT_TRUE(Drawn().empty()) << "switched off: nothing drawn, messages still kept";

    overlay.DebugModeOn = true;
    const auto& calls = Drawn();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, GuiDrawCall::Kind::Box);
    EXPECT_EQ(calls[0].rect.x, 270);
    EXPECT_EQ(calls[0].rect.x + calls[0].rect.width, 810);
    EXPECT_EQ(calls[0].rect.y, 480);
    EXPECT_EQ(calls[0].rect.y + calls[0].rect.height, 1440);
    EXPECT_EQ(calls[0].text, "a\nb\n");

    MakeDebugGui(true);  // every overlay shows the same buffer
    DebugGui::DebugMsg("POP");
    const auto& both = Drawn();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].text, "a\nb\nPOP\n");

    Engine::Device other(Engine::DeviceConfig{.stderrLevel = std::nullopt});
    Engine::Device::Scope otherScope(other);
    EXPECT_EQ(DebugGui::msg(), "") << "each device keeps its own buffer";
}

TEST_F(OverlayFixture, TheOverlaySettingSwitchesTheBoxOn) {
    device.settings.Set(DebugGui::kOverlaySetting, true);
    MakeDebugGui(false);
    ASSERT_EQ(Drawn().size(), 1u);
}

TEST_F(OverlayFixture, LabelShowsItsTextAssetOverItsBackgroundWithPadding) {
    std::ofstream(assets / "text" / "Hint.txt") << "Move: W A S D\nFire: hold the left button";
    device.BeginConstruction();
    auto& label = device.CreateObject("Hint").AddComponent<GUILabelFromText>();
    label.textFile = "text/Hint.txt";
    label.textBackground = Engine::ProceduralSprites::Panel()->texture;
    label.position = {24, 140};
    device.EndConstruction();
    const auto& calls = Drawn();
    EXPECT_EQ(label.text(), "Move: W A S D\nFire: hold the left button");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, GuiDrawCall::Kind::Label);
    EXPECT_EQ(calls[0].text, label.text());
    EXPECT_EQ(calls[0].rect.x, 24);
    EXPECT_EQ(calls[0].rect.y, 140);
    // two lines of the label style's 20 px font and 10 px of padding above and below
    EXPECT_EQ(calls[0].rect.height, 2 * 20 + 2 * GUILabelFromText::kPadding);
    EXPECT_GT(calls[0].rect.width, 2 * GUILabelFromText::kPadding + 100);
}

TEST_F(OverlayFixture, LabelRefusesPathsOutsideTheAssetFolder) {
    std::ofstream(assets / ".." / "outside.txt") << "secret";
    std::ofstream(assets / "text" / "huge.txt") << std::string(Engine::kMaxTextAssetBytes + 1, 'x');
    struct Case {
        const char* name;
        const char* path;
        const char* error;
    };
    const std::string absolute = (assets / "text" / "x.txt").string();
    for (const Case& c : {Case{"climbing out", "../outside.txt", "must be a path inside the asset folder"},
                          Case{"an absolute path", absolute.c_str(), "must be a path inside the asset folder"},
                          Case{"a missing file", "text/none.txt", "no text asset at "},
                          Case{"a folder", "text", "no text asset at "},
                          Case{"an oversized file", "text/huge.txt", "is larger than 65536 bytes"}}) {
        SCOPED_TRACE(c.name);
        log->Clear();
        auto& label = device.CreateObject("Label").AddComponent<GUILabelFromText>();
        label.textFile = c.path;
        Drawn();
        EXPECT_EQ(label.text(), "");
        const auto errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        device.Destroy(label.gameObject());
    }
    std::filesystem::remove(assets / ".." / "outside.txt");
}

}  // namespace
