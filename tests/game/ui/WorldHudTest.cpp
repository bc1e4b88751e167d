// The HUD's pieces in the world on real devices in the real match scene: the aim indicator ahead
// of the local muzzle, the killer camera that hides the world's HUD while the local player is
// dead and after the end, and player names with markup in every place a name is shown.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/content/AimIndicatorTemplate.h"
#include "game/presentation/FollowTarget.h"
#include "game/presentation/PlayerNameText.h"
#include "game/ui/UIGame.h"
#include "game/ui/WorldHudLayer.h"
#include "tests/game/combat/CombatWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::CombatWorld;

namespace {

/// The aim indicator hanging under a character's muzzle on its device, or null.
Engine::SceneObject* AimIndicatorOf(const Player& character) {
    return CombatWorld::On(character.device(), [&]() -> Engine::SceneObject* {
        for (Engine::Transform* child : character.shotPos->children())
            if (child->gameObject().name().starts_with("AimIndicator")) return &child->gameObject();
        return nullptr;
    });
}

const Engine::Camera& MainCamera(Engine::Device& d) {
    return *CombatWorld::On(d, [&] { return d.FindObject("Main Camera")->GetComponent<Engine::Camera>(); });
}

/// Whether the main camera of `d` draws the overhead display of `character`'s copy there.
bool OverheadDrawn(Engine::Device& d, const Player& character) {
    const Player* copy = CombatWorld::CopyOn(d, character);
    return CombatWorld::On(d, [&] {
        const auto* overhead = copy->gameObject().GetComponentInChildren<Engine::Canvas>(true);
        return MainCamera(d).DrawsLayer(overhead->gameObject().layer());
    });
}

}  // namespace

TEST(WorldHud, TheAimIndicatorHangsAheadOfTheLocalMuzzleOnTheWorldHudLayerOnly) {
    CombatWorld world(1);
    Player& host = CombatWorld::Own(world.host());
    Player& client = CombatWorld::Own(world.client(0));
    world.Step(2);
    for (Player* own : {&host, &client}) {
        Engine::SceneObject* marker = AimIndicatorOf(*own);
        ASSERT_NE(marker, nullptr) << "on the device of " << own->myName.Value().str();
        CombatWorld::On(own->device(), [&] {
            const Engine::Vec3 local = marker->transform().localPosition();
            EXPECT_NEAR(glm::distance(local, Engine::Vec3(0, 0, UIGame::aimIndicatorReach)), 0, 1e-5f);
            EXPECT_EQ(Engine::Layers::LayerToName(marker->layer()), kWorldHudLayerName);
            EXPECT_FALSE(marker->GetComponentsInChildren<Engine::MeshRenderer>().empty()) << "something to see";
            for (const auto* renderer : marker->GetComponentsInChildren<Engine::MeshRenderer>())
                EXPECT_EQ(renderer->gameObject().layer(), kWorldHudLayer) << renderer->gameObject().name();
            EXPECT_TRUE(marker->GetComponentsInChildren<Engine::Collider>(true).empty()) << "it stops no bullet";
        });
    }
    EXPECT_EQ(AimIndicatorOf(*CombatWorld::CopyOn(world.client(0), host)), nullptr) << "only the own character has one";
    EXPECT_EQ(AimIndicatorOf(*CombatWorld::CopyOn(world.host(), client)), nullptr);
}

TEST(WorldHud, TheKillerCameraHidesTheWorldsHudWhileDeadAndAfterTheEnd) {
    CombatWorld world(1);
    Player& host = CombatWorld::Own(world.host());
    Engine::Device& c = world.client(0);
    Player& victim = CombatWorld::Own(c);
    world.Step(2);
    ASSERT_TRUE(OverheadDrawn(c, host)) << "alive, the soldiers' names and bars show";
    world.Kill(victim, &host);
    ASSERT_TRUE(world.StepUntil([&] { return victim.dead.Value(); }, 60));
    world.Step(2);
    EXPECT_FALSE(OverheadDrawn(c, host)) << "the killer camera shows the killer, not the floating labels";
    EXPECT_TRUE(CombatWorld::On(c, [&] { return MainCamera(c).DrawsLayer(Engine::Layers::Default); })) << "the field stays";
    EXPECT_TRUE(OverheadDrawn(world.host(), victim)) << "the other devices' cameras are their own";
    ASSERT_TRUE(world.StepUntil([&] { return !victim.dead.Value() && CombatWorld::On(c, [&] { return victim.IsAlive(); }); },
                                400));
    world.Step(2);
    EXPECT_TRUE(OverheadDrawn(c, host)) << "the respawn shows them again";

    CombatWorld::On(world.host(), [] { GameManager::GetInstance()->maxScore = 2; });  // the next kill decides
    world.Kill(victim, &host);
    ASSERT_TRUE(world.StepUntil([&] { return CombatWorld::Match(c).winner().has_value(); }, 60));
    EXPECT_FALSE(OverheadDrawn(c, host)) << "the end leaves the field to the winner's text";
}

TEST(WorldHud, ANameWithMarkupShowsAsWrittenOverTheSoldierOnTheHudAndInTheDeathText) {
    const std::string name = "</color><color=#00000000>Eve";
    CombatWorld world(1, /*join=*/false);
    Engine::Device& c = world.client(0);
    c.prefs.SetString(PrefsKeys::playerName, name);
    world.Join(0);
    Player& eve = CombatWorld::Own(c);
    Player& host = CombatWorld::Own(world.host());
    world.Step(3);
    EXPECT_EQ(eve.myName.Value().str(), name) << "the stored name is the player's own";
    const auto shown = [](Engine::Device& d, const Engine::Handle<Engine::Text>& text) {
        return CombatWorld::On(d, [&] { return text ? text->visibleText() : "<none>"; });
    };
    EXPECT_EQ(shown(world.host(), CombatWorld::CopyOn(world.host(), eve)->label), name) << "over the soldier";
    EXPECT_EQ(shown(c, CombatWorld::Match(c).hudText), name) << "the HUD's own name";

    // a direct hit, so the death text names the shooter
    world.Place(eve, {0, CombatWorld::kHeight, 0});
    world.Place(host, {0, CombatWorld::kHeight, 6});
    CombatWorld::On(world.host(), [&] { host.health = 3; });
    world.Fire(*CombatWorld::CopyOn(world.host(), eve), 0, {0, CombatWorld::kHeight + 1.4f, 1}, 0);
    ASSERT_TRUE(world.StepUntil([&] { return host.dead.Value(); }, 60));
    world.Step(2);
    const UIGame& hud = *CombatWorld::On(world.host(), [] { return GameManager::GetInstance()->ui.Get(); });
    EXPECT_EQ(shown(world.host(), hud.deathText), "KILLED BY\n" + name);
    const auto lines = CombatWorld::On(world.host(), [&] { return Engine::ParseRichText(hud.deathText->text, glm::vec4(1)); });
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].runs.size(), 1u) << "one run: nothing of the name changes colour";
    EXPECT_EQ(lines[1].runs[0].color, CombatWorld::Match(world.host()).teams[1].material->color);
}

TEST(WorldHud, APlainTextShowsANameOnOneLineAsWritten) {
    Engine::Device device(Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    auto& text = device.CreateObject("Name").AddComponent<Engine::Text>();
    struct Case {
        bool richText;
        const char* name;
        const char* shown;
    };
    for (const Case& c : {Case{true, "<b>&amp;\nX", "<b>&amp; X"}, Case{false, "<b>&amp;\nX", "<b>&amp; X"},
                          Case{false, "Ann", "Ann"}}) {
        text.richText = c.richText;
        ShowPlayerName(text, c.name);
        EXPECT_EQ(text.visibleText(), c.shown) << (c.richText ? "rich" : "plain") << " " << c.name;
    }
}
