#pragma once
// Soldiers on several devices with what fights need: characters placed where a test wants them
// (well above the arena, where nothing of the scene stands), walls, bullets fired from a given
// point, and the match manager's display events of each device.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/NetworkTransform.h"
#include "engine/physics/BoxCollider.h"
#include "game/combat/Bullet.h"
#include "game/combat/PoseGuard.h"
#include "game/content/BulletTemplates.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "tests/game/combat/SoldierWorld.h"

namespace Ruckmoor::Testing {

/// What a device's match manager told its HUD.
struct DisplayLog {
    std::vector<std::pair<std::string, int>> deathTexts;
    std::vector<float> spawnDelays;
    int deathsCleared = 0;
    std::vector<int> gameOverTexts;
    int gameOverMenus = 0;
    int careerKills = 0;
};

class CombatWorld : public SoldierWorld {
public:
    static constexpr float kHeight = 60;  ///< [Units: world units] the test floor, above every arena

    // the characters are placed by hand, far above the arena: the host takes those poses
    explicit CombatWorld(int clients, bool join = true)
        : SoldierWorld(clients, join, [](Engine::Device& d, int i) {
              if (i == 0) d.settings.Set(PoseGuard::kCheckSetting, false);
          }),
          clients_(clients) {}

    /// Moves `who` on its owner's device and waits until every device shows it there.
    void Place(Player& who, Engine::Vec3 at) {
        On(who.device(), [&] {
            auto* sync = who.gameObject().GetComponent<Engine::NetworkTransform>();
            sync->Teleport(at, Engine::QuatIdentity(), Engine::Vec3(1));
        });
        StepUntil([&] {
            for (int i = 0; i < DeviceCount(); ++i) {
                Player* copy = CopyOn(device(i), who);
                if (copy && glm::length(On(device(i), [&] { return copy->transform().position(); }) - at) > 1e-3f)
                    return false;
            }
            return true;
        });
    }
    int DeviceCount() const { return clients_ + 1; }

    /// A solid box on layer 0 on every device.
    void AddWall(Engine::Vec3 center, Engine::Vec3 size, bool trigger = false) {
        for (int i = 0; i < DeviceCount(); ++i)
            On(device(i), [&] {
                auto& wall = device(i).CreateObject("TestWall");
                wall.transform().SetPosition(center);
                auto& box = wall.AddComponent<Engine::BoxCollider>();
                box.size = size;
                box.isTrigger = trigger;
            });
    }

    /// The server fires bullet `type` of `shooter` (its copy on the host) from `from` at `yaw`
    /// degrees, as its shot would; `owner` overrides the shooter's id (0: unknown).
    Engine::SceneObject* Fire(Player& shooterOnHost, int type, Engine::Vec3 from, float yaw,
                              std::optional<uint64_t> owner = std::nullopt) {
        return On(host(), [&]() -> Engine::SceneObject* {
            Engine::SceneObject* bullet = PoolManager::Spawn(*BulletTemplates()[static_cast<size_t>(type)], from,
                                                             Engine::QuatFromYaw(yaw));
            bullet->GetComponent<Bullet>()->owner = owner.value_or(shooterOnHost.NetworkObjectId());
            bullet->GetComponent<Engine::NetworkObject>()->SpawnWithOwnership(shooterOnHost.OwnerClientId(), true);
            return bullet;
        });
    }

    /// Records what the match manager of device `i` tells its HUD from now on.
    DisplayLog& Watch(int i) {
        // the handlers share the log: the world's last frames may still raise events
        auto l = logs_.emplace_back(std::make_shared<DisplayLog>());
        On(device(i), [&] {
            MatchDisplayEvents& e = GameManager::GetInstance()->display;
            e.deathText.Subscribe([l](const std::string& name, int team) { l->deathTexts.emplace_back(name, team); });
            e.spawnDelay.Subscribe([l](float t) { l->spawnDelays.push_back(t); });
            e.deathCleared.Subscribe([l] { ++l->deathsCleared; });
            e.gameOverText.Subscribe([l](int team) { l->gameOverTexts.push_back(team); });
            e.gameOverMenu.Subscribe([l] { ++l->gameOverMenus; });
            e.careerKill.Subscribe([l] { ++l->careerKills; });
        });
        return *l;
    }

    static GameManager& Match(Engine::Device& d) { return *On(d, [] { return GameManager::GetInstance(); }); }
    /// The server hurts `victim` by `damage`, credited to `shooter` (none: nobody).
    void Hurt(Player& victim, int damage, const Player* shooter) {
        Player* onHost = CopyOn(host(), victim);
        const uint64_t by = shooter ? CopyOn(host(), *shooter)->NetworkObjectId() : 0;
        On(host(), [&] { onHost->TakeDamageServerRpc(damage, by); });
    }
    /// A hit of the victim's whole health (its shield down).
    void Kill(Player& victim, const Player* shooter) { Hurt(victim, CopyOn(host(), victim)->health, shooter); }

private:
    int clients_;
    std::vector<std::shared_ptr<DisplayLog>> logs_;
};

}  // namespace Ruckmoor::Testing
