/*
 * Gives game code the per-object entry points for spawning, despawning and changing owner, and
 * answers who owns the object. The requests go through ServerSession, which finds the session and
 * logs an error on anything but a server, and then to the NetworkManager, which does the work. The
 * manager also calls CollectComponents before it reads or writes the object's fields.
 */
#include "engine/net/NetworkObject.h"

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetComponent.h"
#include "engine/net/NetworkManager.h"

namespace Engine {

namespace {
NetworkManager* ServerSession(const NetworkObject& o, const char* what) {
    NetworkManager* m = o.device().FindService<NetworkManager>();
    if (!m || !m->IsServer()) {
        o.device().log.Error(std::string("Only the server can ") + what + " a networked object",
                             o.gameObject().name());
        return nullptr;
    }
    return m;
}
}  // namespace

bool NetworkObject::IsSceneObject() const { return gameObject().sceneId() != 0; }

bool NetworkObject::IsOwner() const {
    const NetworkManager* m = device().FindService<NetworkManager>();
    // A session without a client side counts as owner just for objects held by kServerClientId.
    return spawned_ && m && m->IsListening() && owner_ == m->LocalClientId() && (m->IsClient() || owner_ == kServerClientId);
}

bool NetworkObject::IsLocalPlayer() const { return playerObject_ && IsOwner() && device().FindService<NetworkManager>()->IsClient(); }

TemplateId NetworkObject::templateId() const {
    const Template* t = gameObject().sourceTemplate();
    return t ? t->id() : 0;
}

void NetworkObject::Spawn(bool destroyWithScene) { SpawnWithOwnership(kServerClientId, destroyWithScene); }

void NetworkObject::SpawnWithOwnership(ClientId owner, bool destroyWithScene) {
    if (NetworkManager* m = ServerSession(*this, "spawn")) m->Spawn(*this, owner, false, destroyWithScene);
}

void NetworkObject::SpawnAsPlayerObject(ClientId owner, bool destroyWithScene) {
    if (NetworkManager* m = ServerSession(*this, "spawn")) m->Spawn(*this, owner, true, destroyWithScene);
}

void NetworkObject::Despawn(bool destroy) {
    if (NetworkManager* m = ServerSession(*this, "despawn")) m->Despawn(*this, destroy);
}

void NetworkObject::ChangeOwnership(ClientId owner) {
    if (NetworkManager* m = ServerSession(*this, "change the owner of")) m->ChangeOwnership(*this, owner);
}

void NetworkObject::CollectComponents() {
    // The position in this list is the index that messages carry, so both sides need the same
    // components in the same order.
    components_ = gameObject().GetComponentsInChildren<NetComponent>(true);
    for (size_t i = 0; i < components_.size(); ++i) {
        components_[i]->netIndex_ = static_cast<uint8_t>(i);
        components_[i]->object_ = this;
    }
}

}  // namespace Engine
