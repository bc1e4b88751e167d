// A weapon is its row of the weapon table: the bullet template of its name flies and hits with
// the row's numbers, the power-up of the row hands out its type and shots, and the soldier carries
// the row's model as one of its switchable guns.
#include <gtest/gtest.h>

#include "tests/game/presentation/PresentationFixture.h"
#include "engine/core/Template.h"
#include "game/GameSetup.h"
#include "game/collectibles/PowerupBullet.h"
#include "game/combat/Bullet.h"
#include "game/combat/Player.h"
#include "game/combat/Weapons.h"
#include "game/content/BulletTemplates.h"
#include "game/content/SoldierTemplate.h"

using namespace Ruckmoor;

namespace {

using WeaponTable = Testing::PresentationFixture;

TEST_F(WeaponTable, EveryUserOfAWeaponReadsItsRow) {
    RegisterGameTypes();
    ASSERT_EQ(BulletTemplates().size(), kWeapons.size());
    device.BeginConstruction();
    const Player* soldier = device.Instantiate(SoldierTemplate(), {0, 0, 0}, Engine::QuatIdentity()).GetComponent<Player>();
    ASSERT_NE(soldier, nullptr);
    for (size_t type = 0; type < kWeapons.size(); ++type) {
        const Weapon& w = kWeapons[type];
        SCOPED_TRACE(std::string(w.name));
        const Engine::Template& bulletTemplate = *BulletTemplates()[type];
        EXPECT_EQ(bulletTemplate.name(), w.name) << "the soldier's bullets are in table order";
        ASSERT_LT(type, soldier->bullets.size());
        EXPECT_EQ(soldier->bullets[type], &bulletTemplate);
        const Bullet* bullet = device.Instantiate(bulletTemplate, {0, 5, 0}, Engine::QuatIdentity()).GetComponent<Bullet>();
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->speed, w.speed);
        EXPECT_EQ(bullet->damage, w.damage);
        EXPECT_EQ(bullet->bounce, w.bounce);
        EXPECT_EQ(bullet->maxTargets, w.maxTargets);
        EXPECT_EQ(bullet->explosionRange, w.explosionRange);

        if (w.powerup.empty()) {
            EXPECT_EQ(WeaponOfPowerup(w.powerup), -1);
        } else {
            const Engine::Template* powerupTemplate = Engine::TemplateRegistry::Find(std::string(w.powerup));
            ASSERT_NE(powerupTemplate, nullptr) << "the row's power-up has a template";
            const auto* rule = device.Instantiate(*powerupTemplate, {0, 0, 9}, Engine::QuatIdentity()).GetComponent<PowerupBullet>();
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->bulletIndex, static_cast<int>(type));
            EXPECT_EQ(rule->amount, w.ammo);
        }

        int carried = 0;
        for (const auto* gun : {&soldier->specialWeapon, &soldier->machineGun_ak47, &soldier->machineGun_sgs,
                                &soldier->machineGun_sheller})
            carried += gun->Get() && gun->Get()->name() == w.model;
        EXPECT_EQ(carried, w.model.empty() ? 0 : 1) << "a row's model is one of the soldier's switchable guns";
    }
    device.EndConstruction();
}

}  // namespace
