#pragma once
// A host playing offline and `clients` joined clients, each with its soldier, plus helpers to
// find one character's copy on another device and to hold a stick for a while.
#include <functional>

#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "game/combat/Player.h"
#include "tests/game/GameTestWorld.h"

namespace Ruckmoor::Testing {

class SoldierWorld : public GameTestWorld {
public:
    explicit SoldierWorld(int clients, bool join = true, const std::function<void(Engine::Device&, int)>& configure = {})
        : GameTestWorld(clients, 7, configure) {
        HostOffline();
        if (join)
            for (int i = 0; i < clients; ++i) Join(i);
    }

    /// The device's own character (admitted and named).
    static Player& Own(Engine::Device& d) { return *LocalCharacter(d); }
    /// The device's own character, its controls read in world axes: the follow camera, which
    /// turns with the turret, no longer turns the sticks (the numbers of a test stay its own).
    static Player& OwnInWorldAxes(Engine::Device& d) {
        Player& p = Own(d);
        On(d, [&] { p.camFollow.Reset(); });
        return p;
    }
    /// The copy of `character` on device `d`, or null while it has not arrived.
    static Player* CopyOn(Engine::Device& d, const Player& character) {
        const Engine::NetObjectId id = On(character.device(), [&] { return character.NetworkObjectId(); });
        return On(d, [&]() -> Player* {
            Engine::NetworkObject* o = Net(d).FindSpawned(id);
            return o ? o->gameObject().GetComponent<Player>() : nullptr;
        });
    }
    /// Runs `each` on `d` before every frame for `seconds` of game time.
    void Hold(Engine::Device& d, float seconds, const std::function<void()>& each) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int f = 0; f < frames; ++f) {
            On(d, each);
            Step();
        }
    }

    /// The stick vector of a yaw in degrees (0 up, 90 right).
    static Engine::Vec2 Stick(float degrees) {
        const float r = glm::radians(degrees);
        return {std::sin(r), std::cos(r)};
    }
    /// The world yaw of a transform, in [0, 360).
    static float Yaw(const Engine::Transform& t) { return Engine::EulerFromQuat(t.rotation()).y; }
};

}  // namespace Ruckmoor::Testing
