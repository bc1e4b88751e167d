/*
 * Gives the networking tests one character whose journal shows what reached a given copy of it.
 * Remote calls, spawning, despawning and changes to the team and the scores each add a line of
 * text, and tests compare those lines. SoldierTemplate builds and registers the object, and
 * SoldierOf gets from a spawned NetworkObject back to its soldier. The template has to be
 * requested once before a device is expected to spawn it by name.
 */
#pragma once
// A networked test character with one replicated field of every kind, a list, and calls with the
// payload forms the game uses.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/net/FixedText32.h"
#include "engine/net/NetComponent.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/RemoteCall.h"
#include "engine/net/Replicated.h"
#include "engine/net/ReplicatedList.h"

namespace Engine::Testing {

/// A carried-object record of the kind game code supplies: 28 bytes on the wire.
struct CarriedState {
    using WireRecord = void;
    uint64_t objId = 0;
    uint64_t targetId = 0;
    Vec3 pos{};
    // Lists the fields once, in wire order: 8 + 8 + 12 bytes give the 28. Reordering them changes
    // the format.
    template <class Io> void Visit(Io& io) { io(objId, targetId, pos); }
    bool operator==(const CarriedState&) const = default;
};

struct TestSoldier : NetComponent {
    Replicated<FixedText32> myName{this};
    Replicated<int32_t> teamIndex{this, 0};
    Replicated<uint64_t> carrier{this, 0};
    Replicated<float> speed{this, 1.5f};
    Replicated<bool> dead{this, false};
    Replicated<Vec3> aim{this, Vec3(0, 0, 1)};
    ReplicatedList<int32_t> scores{this};
    ReplicatedList<CarriedState> collects{this};

    std::vector<std::string> journal;
    void Note(std::string line) { journal.push_back(std::move(line)); }

    // Besides noting the call, the handler writes a replicated field. A call with 7 from client 1
    // notes "rotate 7 from 1" and sets teamIndex to 7, so one call exercises both routes.
    ServerRpc<int32_t> RotateTurretServerRpc{this, 963314027, RequireOwnership::Yes, [this](const RpcParams& p, int32_t r) {
        Note("rotate " + std::to_string(r) + " from " + std::to_string(p.senderClientId));
        teamIndex = r;
    }};
    ServerRpc<std::optional<Bytes>, uint64_t> AddPlayerServerRpc{
        this, 75840541, RequireOwnership::No, [this](const RpcParams& p, std::optional<Bytes> data, uint64_t id) {
            // Absent and empty data stay distinguishable: no value reads "none", while an empty
            // array reads "0 bytes".
            Note("add " + (data ? std::to_string(data->size()) + " bytes" : std::string("none")) + " id " +
                 std::to_string(id) + " from " + std::to_string(p.senderClientId));
        }};
    ServerRpc<int16_t, int16_t> ShootServerRpc{this, 99220634, RequireOwnership::Yes, [this](const RpcParams&, int16_t x, int16_t z) {
        Note("shoot " + std::to_string(x) + " " + std::to_string(z));
    }};
    ClientRpc<uint64_t> RespawnClientRpc{this, 3807240949u, [this](const RpcParams& p, uint64_t sender) {
        Note("respawn " + std::to_string(sender) + " from " + std::to_string(p.senderClientId));
    }};

    // The values present at spawn go into the first line, and only then do the subscriptions
    // start. State that arrived with the spawn is thus not noted again as a change.
    void OnNetworkSpawn() override {
        Note("spawn name=" + myName.Value().str() + " team=" + std::to_string(teamIndex.Value()) +
             " scores=" + std::to_string(scores.Count()));
        teamIndex.OnValueChanged.Subscribe([this](const int32_t& a, const int32_t& b) {
            Note("team " + std::to_string(a) + "->" + std::to_string(b));
        });
        scores.OnListChanged.Subscribe([this](const ListChange<int32_t>& c) {
            // The kind is written as its number, so expected lines depend on the order of that
            // enum.
            Note("scores " + std::to_string(static_cast<int>(c.kind)) + " [" + std::to_string(c.index) + "] " +
                 std::to_string(c.value));
        });
    }
    // Lets a test look at the object just before "despawn" is noted. It is empty unless a test
    // sets it.
    std::function<void()> OnNetworkDespawnHook;
    void OnNetworkDespawn() override {
        if (OnNetworkDespawnHook) OnNetworkDespawnHook();
        Note("despawn");
    }
};

/// "TestSoldier": NetworkObject, TestSoldier, NetworkTransform.
inline const Template& SoldierTemplate() {
    static const Template t("TestSoldier", [](SceneObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<TestSoldier>();
        root.AddComponent<NetworkTransform>();
    });
    // A static initialiser runs once, so repeated calls do not register again. It follows `t`
    // because it needs the finished template, which then lives until the program ends.
    static const bool registered = TemplateRegistry::Register(t);
    (void)registered;
    return t;
}

// The object must carry a TestSoldier, as the result is dereferenced unchecked.
inline TestSoldier& SoldierOf(NetworkObject& o) { return *o.gameObject().GetComponent<TestSoldier>(); }

}  // namespace Engine::Testing
