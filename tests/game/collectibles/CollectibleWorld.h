#pragma once
// A host in a chosen arena with joined clients, and server-owned soldiers the test places by hand
// on the arena's spawn points: a touch begins at the host's next physics step.
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/net/NetworkObject.h"
#include "game/collectibles/Collectible.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/collectibles/TeamFlags.h"
#include "game/combat/PoseGuard.h"
#include "game/combat/Player.h"
#include "game/content/SoldierTemplate.h"
#include "game/core/NetworkManagerCustom.h"
#include "tests/game/GameTestWorld.h"

namespace Ruckmoor::Testing {

class CollectibleWorld : public GameTestWorld {
public:
    /// Somewhere no spawn point reaches.
    static constexpr Engine::Vec3 kAway{0, 0, -26};

    /// `joined` of the `clients` join at once (all by default).
    explicit CollectibleWorld(int clients, const std::string& scene = "CTF_Harbor", int joined = -1)
        : GameTestWorld(clients, 7, [scene](Engine::Device& d, int i) {
              if (i == 0) d.settings.Set(NetworkManagerCustom::kSceneSetting, scene);
              // the characters are placed by hand onto flags and power-ups: the host takes those poses
              if (i == 0) d.settings.Set(PoseGuard::kCheckSetting, false);
          }) {
        HostOffline();
        for (int i = 0; i < (joined < 0 ? clients : joined); ++i) Join(i);
        Step(2);  // the spawners place their collectibles after the first frame
    }

    /// The spawn point of that name on `d`.
    static ObjectSpawner& Spawner(Engine::Device& d, std::string_view name) {
        return *On(d, [&]() -> ObjectSpawner* {
            for (ObjectSpawner* s : ObjectSpawner::All())
                if (s->gameObject().name() == name) return s;
            throw std::runtime_error("no spawn point " + std::string(name));
        });
    }
    /// What the spawn point holds on `d`, or null.
    template <class T = Collectible>
    static T* Placed(Engine::Device& d, std::string_view spawner) {
        ObjectSpawner& s = Spawner(d, spawner);
        return On(d, [&]() -> T* { return s.obj ? s.obj->GetComponent<T>() : nullptr; });
    }
    Engine::Vec3 Home(std::string_view spawner) {
        ObjectSpawner& s = Spawner(host(), spawner);
        return On(host(), [&] { return s.transform().position(); });
    }
    static Engine::Vec3 PositionOf(const Engine::Component& c) {
        return On(c.device(), [&] { return c.transform().position(); });
    }

    /// A soldier the server owns, named and in `team`, standing at `at`.
    Player& AddSoldier(const std::string& name, int team, Engine::Vec3 at) {
        Player& p = *On(host(), [&] {
            Engine::SceneObject& obj = host().Instantiate(SoldierTemplate(), at, Engine::QuatIdentity());
            obj.GetComponent<Engine::NetworkObject>()->Spawn(true);
            Player* player = obj.GetComponent<Player>();
            player->myName = Engine::FixedText32(name);
            player->teamIndex = team;
            return player;
        });
        Step();
        return p;
    }
    /// Moves a server-owned soldier.
    void Put(Player& p, Engine::Vec3 at) {
        On(host(), [&] { p.transform().SetPosition(at); });
    }
    /// Steps `p` off its place and onto `at`, so a fresh touch begins there.
    void Touch(Player& p, Engine::Vec3 at) {
        Put(p, kAway);
        Step();
        Put(p, at);
        Step(2);
    }
    /// The copy of a networked component on `d`, or null while it has not arrived.
    template <class T>
    static T* CopyOn(Engine::Device& d, const T& original) {
        const Engine::NetObjectId id = On(original.device(), [&] { return original.NetworkObjectId(); });
        return On(d, [&]() -> T* {
            Engine::NetworkObject* o = Net(d).FindSpawned(id);
            return o ? o->gameObject().GetComponent<T>() : nullptr;
        });
    }
    static std::optional<FlagStatus> Flag(Engine::Device& d, int team) {
        return On(d, [&] { return TeamFlag(team); });
    }
    /// Steps until `done` holds or `seconds` of game time have passed.
    bool StepFor(float seconds, const std::function<bool()>& done = [] { return false; }) {
        return StepUntil(done, static_cast<int>(seconds / kDt + 0.5f));
    }
};

}  // namespace Ruckmoor::Testing
