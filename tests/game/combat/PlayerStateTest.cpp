// A character's replicated state as every device shows it: bars, weapon models, the turret, the
// name and team colour, and the owning device's binding of its local player.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/MessageBox.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/content/SoldierTemplate.h"
#include "tests/game/combat/SoldierWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::SoldierWorld;

namespace {

// A tougher soldier: its template starts it at 20 hit points.
const Engine::Template& ToughSoldier() {
    // Reuses the ordinary soldier's build and then raises the starting health. The value is part
    // of the template, so it is in place before any instance spawns.
    static const Engine::Template t("ToughSoldier", [](Engine::SceneObject& root) {
        SoldierTemplate().Build(root);
        root.GetComponent<Player>()->health.SetInitial(20);
    });
    // A static initialiser runs on the first call only, so asking for the template again does not
    // register it twice.
    static const bool registered = Engine::TemplateRegistry::Register(t);
    (void)registered;
    return t;
}

// A server-owned character spawned by the host; null name and team 0 until the test names it.
Player& SpawnExtra(SoldierWorld& world, const Engine::Template& t, Engine::Vec3 at = {0, 0, 12}) {
    return *SoldierWorld::On(world.host(), [&] {
        Engine::SceneObject& obj = world.host().Instantiate(t, at, Engine::QuatIdentity());
        obj.GetComponent<Engine::NetworkObject>()->Spawn(true);
        return obj.GetComponent<Player>();
    });
}

// An empty handle counts as not shown, so the result is false both for a hidden model and for one
// that does not exist.
bool Shown(const Engine::Handle<Engine::SceneObject>& model, Engine::Device& d) {
    return SoldierWorld::On(d, [&] { return model.Get() && model->activeSelf(); });
}

TEST(PlayerStateTest, BarsShowHealthAsAFractionAndShieldAsItsCountOnEveryDevice) {
    SoldierWorld world(1);
    Player& tough = SpawnExtra(world, ToughSoldier());
    EXPECT_EQ(tough.maxHealth, 20) << "the template's health is the full health";
    SoldierWorld::On(world.host(), [&] {
        tough.health = 15;
        tough.shield = 3;
    });
    Player* copy = nullptr;
    // The copy is looked up anew on each poll, since it is null until the spawn reaches the
    // client. Both values must have arrived before the bars are compared.
    ASSERT_TRUE(world.StepUntil([&] {
        copy = SoldierWorld::CopyOn(world.client(0), tough);
        return copy && copy->health == 15 && copy->shield == 3;
    }));
    for (Player* p : {&tough, copy}) {
        SoldierWorld::On(p->device(), [&] {
            // Health is already down to 15, yet the maximum must stay 20 on the client too, or its
            // bar would show a full 1 instead of 15 / 20 = 0.75. The shield is not divided by
            // anything: 3 shows as 3.
            EXPECT_EQ(p->maxHealth, 20);
            EXPECT_FLOAT_EQ(p->healthSlider->value(), 0.75f);
            EXPECT_FLOAT_EQ(p->shieldSlider->value(), 3);
        });
    }
}

TEST(PlayerStateTest, WeaponModelsFollowTheBulletTypeOnEveryDevice) {
    SoldierWorld world(1);
    Player& host = SoldierWorld::Own(world.host());
    Player* copy = SoldierWorld::CopyOn(world.client(0), host);
    ASSERT_NE(copy, nullptr);
    struct Case { const char* name; int bullet; bool special, sgs, ak, sheller; };
    // The cases run in this order on the same character with no reset between them, so each one
    // also checks that the model of the case before was switched off. Type 2 right after the AK,
    // for instance, must leave all four hidden.
    const Case cases[] = {
        {"AK", 4, false, false, true, false},     {"2 shows no switchable model", 2, false, false, false, false},
        {"sheller only", 5, false, false, false, true}, {"bouncing", 1, true, false, false, false},
        {"SGS", 3, false, true, false, false},    {"standard", 0, false, false, false, false},
        {"unknown types show nothing", 9, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierWorld::On(world.host(), [&] { host.currentBullet = c.bullet; });
        // Polls the client's copy; without this the loop below could still see the previous case's
        // models there.
        ASSERT_TRUE(world.StepUntil([&] { return copy->currentBullet == c.bullet; }));
        for (Player* p : {&host, copy}) {
            EXPECT_EQ(Shown(p->specialWeapon, p->device()), c.special);
            EXPECT_EQ(Shown(p->machineGun_sgs, p->device()), c.sgs);
            EXPECT_EQ(Shown(p->machineGun_ak47, p->device()), c.ak);
            EXPECT_EQ(Shown(p->machineGun_sheller, p->device()), c.sheller);
        }
    }
}

TEST(PlayerStateTest, ARemoteTurretTakesTheReplicatedYawAndTheOwnersHandlerLeavesItAlone) {
    SoldierWorld world(1);
    Player& host = SoldierWorld::Own(world.host());
    Player* copy = SoldierWorld::CopyOn(world.client(0), host);
    ASSERT_NE(copy, nullptr);
    // Writes the replicated value directly rather than through RotateTurret, so nothing turns the
    // owner's own turret and it must still read 0 at the end.
    SoldierWorld::On(world.host(), [&] { host.turretRotation = 400; });
    ASSERT_TRUE(world.StepUntil([&] { return copy->turretRotation == 400; }));
    // One more frame after the value has arrived, before the pose is read. The stored number stays
    // 400; only the pose wraps to 400 - 360 = 40.
    world.Step();
    SoldierWorld::On(world.client(0), [&] { EXPECT_NEAR(SoldierWorld::Yaw(*copy->turret), 40, 0.01f) << "400 is the pose of 40"; });
    SoldierWorld::On(world.host(), [&] { EXPECT_NEAR(SoldierWorld::Yaw(*host.turret), 0, 0.01f) << "the owner turns its turret itself"; });
}

TEST(PlayerStateTest, NameAndTeamColourApplyAtTheEndOfTheFrameTheNameArrives) {
    SoldierWorld world(0);
    Player& extra = SpawnExtra(world, SoldierTemplate());
    // Several frames pass without a name, to show that neither the label nor the colour is applied
    // early.
    world.Step(3);
    SoldierWorld::On(world.host(), [&] {
        EXPECT_EQ(extra.label->text, "");
        ASSERT_FALSE(extra.renderers.empty());
        EXPECT_EQ(extra.renderers.front()->material->name, "Uniform") << "the template's colour until named";
        extra.myName = Engine::FixedText32("Bravo");
        // Set after the name but in the same frame. Because both are applied when the frame ends,
        // the new team's material is already the one picked up.
        extra.teamIndex = 1;
    });
    world.Step();
    SoldierWorld::On(world.host(), [&] {
        const GameManager* match = GameManager::GetInstance();
        EXPECT_EQ(extra.label->text, "Bravo");
        EXPECT_TRUE(extra.label->enabled()) << "others see the name";
        for (const auto& r : extra.renderers) EXPECT_EQ(r->material, match->teams[1].material);
        // a later rename is not applied again
        extra.myName = Engine::FixedText32("Charlie");
    });
    world.Step();
    // The variable now holds Charlie while the label keeps the first name it was given.
    SoldierWorld::On(world.host(), [&] { EXPECT_EQ(extra.label->text, "Bravo"); });
}

// Joins without waiting for admission, because the HUD has to be in place before the client's
// character binds to it.
TEST(PlayerStateTest, TheOwningDeviceBindsItsLocalPlayerOnceToTheHudAndHidesItsOwnLabel) {
    SoldierWorld world(1, false);
    Engine::Device& c = world.client(0);
    world.Join(0, false);
    Engine::Slider* hudBar = nullptr;
    Engine::Text* hudName = nullptr;
    // the match scene's HUD: the health bar and the name text the match manager refers to
    ASSERT_TRUE(world.StepUntil([&] {
        return SoldierWorld::On(c, [&] {
            GameManager* match = GameManager::GetInstance();
            // The match manager does not exist on the client at first, so this returns false and
            // polling goes on. The HUD objects are created once, in the first step that finds it.
            if (!match) return false;
            hudBar = &c.CreateObject("HudHealth").AddComponent<Engine::Slider>();
            hudName = &c.CreateObject("HudName").AddComponent<Engine::Text>();
            match->Slider22 = hudBar;
            match->hudText = hudName;
            return true;
        });
    }));
    ASSERT_TRUE(world.StepUntil([&] { return SoldierWorld::Admitted(c); }));
    // Gives the name its end of frame, when the label and the HUD text are filled in.
    world.Step();
    Player& own = SoldierWorld::Own(c);
    SoldierWorld::On(c, [&] {
        GameManager* match = GameManager::GetInstance();
        EXPECT_EQ(match->localPlayer.Get(), &own);
        EXPECT_EQ(own.healthSlider.Get(), hudBar);
        // The bar shows a fraction, so 1 means full health.
        EXPECT_FLOAT_EQ(hudBar->value(), 1) << "the HUD bar shows the character's health";
        EXPECT_FLOAT_EQ(own.HideHud->value(), 0) << "the overhead bar is emptied";
        EXPECT_TRUE(own.rb);
        EXPECT_EQ(own.label->text, "Player1");
        EXPECT_FALSE(own.label->enabled()) << "a player does not see its own name label";
        EXPECT_EQ(hudName->text, "Player1") << "the HUD names the player once the name has arrived";
    });

    // a further character of this device's client keeps its own bars and binds nothing
    Player* host = SoldierWorld::CopyOn(c, SoldierWorld::Own(world.host()));
    ASSERT_NE(host, nullptr);
    SoldierWorld::On(c, [&] {
        // Remembered before the call by hand, to show that the bar was not swapped for the HUD's.
        // The local player also stays the one bound first, and rb stays unset on this copy.
        Engine::Slider* ownBar = host->healthSlider.Get();
        host->OnStartLocalPlayer();
        EXPECT_EQ(host->healthSlider.Get(), ownBar);
        EXPECT_EQ(GameManager::GetInstance()->localPlayer.Get(), &own);
        EXPECT_FALSE(host->rb);
    });
}

TEST(PlayerStateTest, AMessageBoxShowsItsTextWithOneOkButtonWhereTheSceneHasOne) {
    SoldierWorld world(0);
    Player& own = SoldierWorld::Own(world.host());
    SoldierWorld::On(world.host(), [&] {
        // Called before the scene has a box, and the member stays empty. The second call still
        // finds the box created in between, so an earlier miss is not remembered.
        own.msgbox("Nobody listens");
        EXPECT_FALSE(own.messageBox) << "without a message box nothing happens";
        world.host().CreateObject("MessageBox").AddComponent<Engine::MessageBox>();
        own.msgbox("Out of ammunition");
        ASSERT_TRUE(own.messageBox);
        EXPECT_TRUE(own.messageBox->isShown());
        EXPECT_EQ(own.messageBox->title(), "");
        EXPECT_EQ(own.messageBox->text(), "Out of ammunition");
        EXPECT_EQ(own.messageBox->buttonLabels(), std::vector<std::string>{"Ok"});
        // True means a button with this label was there to choose; choosing it also closes the
        // box.
        EXPECT_TRUE(own.messageBox->Choose("Ok"));
        EXPECT_FALSE(own.messageBox->isShown());
    });
}

}  // namespace
