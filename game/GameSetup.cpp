#include "game/GameSetup.h"

#include <memory>
#include <mutex>

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "engine/app/PresentationComponents.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavMesh.h"
#include "engine/net/NetworkComponents.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/RelayTransport.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Layers.h"
#include "game/combat/BotSpawner.h"
#include "game/content/ArenaRequirements.h"
#include "game/content/AimIndicatorTemplate.h"
#include "game/content/BotTemplates.h"
#include "game/content/BulletTemplates.h"
#include "game/content/CollectibleTemplates.h"
#include "game/content/EffectTemplates.h"
#include "game/content/GameSounds.h"
#include "game/content/OneShotAudioTemplate.h"
#include "game/content/RankBadges.h"
#include "game/content/SoldierTemplate.h"
#include "game/core/Encryptor.h"
#include "game/core/GameManager.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/DontDestroyManager.h"
#include "game/presentation/FollowTarget.h"
#include "game/presentation/ParticleColor.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "game/presentation/PoolParticle.h"
#include "game/content/SoldierFigure.h"
#include "game/presentation/UIBillboard.h"
#include "game/ui/UiTypes.h"
#include "matchmaking/MatchmakingComponents.h"
#include "net/lan/NetworkDiscovery.h"
#include "net/registry/BackupRegistry.h"

namespace Ruckmoor {

namespace {
// audio, effects, billboards and the follow camera, with the templates they pool
void RegisterPresentationTypes() {
    for (const Engine::Template* t : {&OneShotAudioTemplate(), &MuzzleFlashTemplate(), &HitSparksTemplate(), &ExplosionTemplate()})
        Engine::TemplateRegistry::Register(*t);
    AudioManager::RegisterComponent();
    DontDestroyManager::RegisterComponent();
    FollowTarget::RegisterComponent();
    ParticleColor::RegisterComponent();
    PoolParticle::RegisterComponent();
    SoldierFigure::RegisterComponent();
    UIBillboard::RegisterComponent();
}
}  // namespace

void RegisterGameTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Engine::RegisterPresentationComponents();
        Engine::RegisterPhysicsComponents();
        Engine::RegisterNavComponents();
        Engine::RegisterNetworkComponents();
        Pairwell::RegisterMatchmakingComponents();
        GameSounds::RegisterGameSounds();
        RegisterRankBadges();
        Engine::TemplateRegistry::Register(SoldierTemplate());
        Engine::TemplateRegistry::Register(AimIndicatorTemplate());
        for (const Engine::Template* bullet : BulletTemplates()) Engine::TemplateRegistry::Register(*bullet);
        for (const Engine::Template* bot : BotTemplates()) Engine::TemplateRegistry::Register(*bot);
        Engine::Layers::SetName(kPlayerLayer, kPlayerLayerName);
        Engine::Layers::SetName(kBulletLayer, "Bullet");
        RegisterCollectibleContent();
        Encryptor::RegisterComponent();
        GameManager::RegisterComponent();
        RegisterArenaRequirements();
        BotSpawner::RegisterComponent();
        NetworkManagerCustom::RegisterComponent();
        NetworkDiscovery::RegisterComponent();
        Pool::RegisterComponent();
        PoolManager::RegisterComponent();
        RegisterPresentationTypes();
        RegisterUiTypes();
    });
}

void InstallGameServices(Engine::Device& device) {
    Engine::Device::Scope scope(device);
    device.settings.MarkSecret(Encryptor::kSecretSetting);
    BackupRegistry::MarkSecrets(device.settings);
    Engine::RelayTransport::MarkSecrets(device.settings);
    auto& net = device.AddService<Engine::NetworkManager>(device);
    auto transport = std::make_unique<Engine::RelayTransport>(device.settings);
    transport->gameClock = [&device] { return double(device.time.time); };
    net.SetTransport(std::move(transport));
    auto& physics = device.AddService<Engine::PhysicsWorld>();
    physics.IgnoreLayerCollision(kBulletLayer, kBulletLayer);
    // bullets fly through pickups and flags, and a carried flag never touches another one
    physics.IgnoreLayerCollision(kBulletLayer, kCollectibleLayer);
    physics.IgnoreLayerCollision(kCollectibleLayer, kCollectibleLayer);
    device.AddService<Engine::NavMesh>();
}

}  // namespace Ruckmoor
