// Networked objects: spawn, despawn, ownership, instance handlers and scene synchronisation.
#include <algorithm>
#include <cstdint>

#include "engine/core/Device.h"
#include "engine/core/Template.h"
#include "engine/net/InstanceState.h"
#include "engine/net/NetComponent.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/ReplicatedBase.h"

namespace Engine {

NetworkObject* NetworkManager::FindSpawned(NetObjectId id) const {
    auto it = spawned_.find(id);
    return it == spawned_.end() ? nullptr : it->second;
}

std::vector<NetworkObject*> NetworkManager::SpawnedObjects() const {
    std::vector<NetworkObject*> out;
    for (const auto& [id, o] : spawned_) out.push_back(o);
    return out;
}

NetworkObject* NetworkManager::PlayerObjectOf(ClientId client) const {
    auto it = playerObjects_.find(client);
    return it == playerObjects_.end() ? nullptr : it->second;
}

void NetworkManager::AddInstanceHandler(TemplateId templ, InstanceHandler* handler) { handlers_[templ] = handler; }
void NetworkManager::RemoveInstanceHandler(TemplateId templ) { handlers_.erase(templ); }
InstanceHandler* NetworkManager::FindInstanceHandler(TemplateId templ) const {
    auto it = handlers_.find(templ);
    return it == handlers_.end() ? nullptr : it->second;
}

// ---- server side ----------------------------------------------------------------------------------

void NetworkManager::Spawn(NetworkObject& o, ClientId owner, bool playerObject, bool destroyWithScene) {
    const std::string name = o.gameObject().name();
    if (o.spawned_) {
        device_.log.Error("The object is already spawned", name);
        return;
    }
    if (!o.IsSceneObject() && o.templateId() == 0) {
        device_.log.Error("Only template instances and scene-placed objects can be spawned", name);
        return;
    }
    if (playerObject && PlayerObjectOf(owner)) {
        device_.log.Error("Client " + std::to_string(owner) + " already has a player object", name);
        return;
    }
    o.id_ = nextObjectId_++;
    o.owner_ = owner;
    o.playerObject_ = playerObject;
    o.destroyWithScene_ = destroyWithScene;
    o.CollectComponents();
    o.spawned_ = true;
    spawned_[o.id_] = &o;
    if (playerObject) playerObjects_[owner] = &o;
    if (!destroyWithScene) o.gameObject().DontDestroyOnLoad();
    std::erase_if(sceneObjects_, [&](const auto& kv) { return kv.second == &o; });
    // the spawn leaves before any change the spawn hooks make, so clients see them as changes
    if (o.IsSceneObject()) {
        ToSyncedClients(Framed(MessageKind::Spawn, DescribeSpawn(o)));
    } else {
        const InstanceFields fields = ReadInstanceFields(o);
        for (auto& c : clients_)
            if (c.welcomed && !c.gone && c.syncedScene == sceneSequence_) AppendInstanceSpawn(c, o, fields);
    }
    for (NetComponent* c : o.components_) device_.Guarded("OnNetworkSpawn", &c->gameObject(), [&] { c->OnNetworkSpawn(); });
}

SpawnMessage NetworkManager::DescribeSpawn(const NetworkObject& o) const {
    SpawnMessage m;
    m.id = o.id_;
    const bool scene = o.IsSceneObject();
    m.origin = static_cast<uint8_t>(scene ? SpawnOrigin::Scene : SpawnOrigin::Template);
    m.source = scene ? o.gameObject().sceneId() : o.templateId();
    m.owner = o.owner_;
    m.playerObject = o.playerObject_;
    m.destroyWithScene = o.destroyWithScene_;
    m.position = o.transform().position();
    m.rotation = o.transform().rotation();
    WireWriter w(m.state);
    for (const NetComponent* c : o.components_) {
        w.Le(static_cast<uint8_t>(c->replicatedFields().size()));
        for (const ReplicatedBase* f : c->replicatedFields()) f->WriteState(w);
    }
    return m;
}

void NetworkManager::AppendInstanceSpawn(RemoteClient& client, const NetworkObject& o, const InstanceFields& fields) {
    if (fields.layout.size() > UINT8_MAX) {
        device_.log.Error("Object " + std::to_string(o.id_) + " has more networked components than a spawn carries", o.gameObject().name());
        return;
    }
    SpawnInstanceMessage m;
    m.id = o.id_;
    m.templ = o.templateId();
    m.owner = o.owner_;
    m.flags = static_cast<uint8_t>((o.playerObject_ ? SpawnInstanceMessage::PlayerObject : 0) |
                                   (o.destroyWithScene_ ? SpawnInstanceMessage::DestroyWithScene : 0));
    m.pose = {o.transform().position(), o.transform().rotation()};
    const auto baseline = client.instanceBaselines.find(m.templ);
    m.state.bytes = EncodeInstanceFields(fields, baseline == client.instanceBaselines.end() ? nullptr : &baseline->second);
    const Bytes framed = Framed(MessageKind::SpawnInstance, m);
    if (framed.empty()) {
        device_.log.Error("Object " + std::to_string(o.id_) + " is too large to spawn", o.gameObject().name());
        return;  // the client never sees it: its baseline stays
    }
    client.outgoing.insert(client.outgoing.end(), framed.begin(), framed.end());
    client.instanceBaselines[m.templ] = fields;
}

void NetworkManager::Despawn(NetworkObject& o, bool destroy) {
    if (!o.spawned_) {
        device_.log.Error("The object is not spawned", o.gameObject().name());
        return;
    }
    ToSyncedClients(Framed(MessageKind::Despawn, DespawnMessage{o.id_, destroy}));
    FinishDespawn(o, !destroy);
    if (destroy) DestroyInstance(o);
}

void NetworkManager::ChangeOwnership(NetworkObject& o, ClientId owner) {
    if (!o.spawned_) {
        device_.log.Error("The object is not spawned", o.gameObject().name());
        return;
    }
    if (o.owner_ == owner) return;
    if (o.playerObject_) {
        playerObjects_.erase(o.owner_);
        playerObjects_[owner] = &o;
    }
    o.owner_ = owner;
    ToSyncedClients(Framed(MessageKind::Ownership, OwnershipMessage{o.id_, owner}));
}

void NetworkManager::FinishDespawn(NetworkObject& o, bool putBackSceneObject) {
    if (!o.spawned_) return;
    o.spawned_ = false;
    spawned_.erase(o.id_);
    if (o.playerObject_) {
        auto it = playerObjects_.find(o.owner_);
        if (it != playerObjects_.end() && it->second == &o) playerObjects_.erase(it);
    }
    for (NetComponent* c : o.components_) device_.Guarded("OnNetworkDespawn", &c->gameObject(), [&] { c->OnNetworkDespawn(); });
    if (putBackSceneObject && o.IsSceneObject() && !o.gameObject().IsDestroyed()) sceneObjects_[o.gameObject().sceneId()] = &o;
}

void NetworkManager::DestroyInstance(NetworkObject& o) {
    if (o.gameObject().IsDestroyed()) return;
    if (InstanceHandler* h = o.IsSceneObject() ? nullptr : FindInstanceHandler(o.templateId())) {
        device_.Guarded("Instance handler Destroy", &o.gameObject(), [&] { h->Destroy(o); });
    } else {
        // A networked object below this one (a flag its carrier holds) lives on by its own
        // messages, and one an instance handler took back (pooled) lives on in its pool, even when
        // the end of a session despawned it before its holder: it stays where it is, at the top
        // of the scene, instead of going with its holder.
        for (NetworkObject* held : o.gameObject().GetComponentsInChildren<NetworkObject>(true))
            if (held != &o && (held->spawned_ || (!held->IsSceneObject() && FindInstanceHandler(held->templateId()))))
                held->transform().SetParent(nullptr, true);
        device_.Destroy(o.gameObject());
    }
}

void NetworkManager::OnObjectDestroyed(SceneObject& object) {
    NetworkObject* o = object.GetComponent<NetworkObject>();
    if (!o) return;
    std::erase_if(sceneObjects_, [&](const auto& kv) { return kv.second == o; });
    if (!o->spawned_) return;
    // objects that end with a scene the clients replace too need no despawn of their own
    const bool replacedWithScene = sceneLoadPending_ && o->destroyWithScene_;
    if (IsServer() && !replacedWithScene) ToSyncedClients(Framed(MessageKind::Despawn, DespawnMessage{o->id_, true}));
    FinishDespawn(*o, false);
}

// ---- client side ----------------------------------------------------------------------------------

NetworkObject* NetworkManager::MakeInstance(const SpawnTarget& m) {
    if (m.origin == SpawnOrigin::Scene) {
        auto it = sceneObjects_.find(m.source);
        if (it == sceneObjects_.end()) {
            WarnOften("No scene object with scene id " + std::to_string(m.source) + " to spawn");
            return nullptr;
        }
        NetworkObject* o = it->second;
        sceneObjects_.erase(it);
        o->transform().SetPositionAndRotation(m.position, m.rotation);
        return o;
    }
    const auto templ = static_cast<TemplateId>(m.source);
    if (InstanceHandler* h = FindInstanceHandler(templ)) {
        NetworkObject* o = nullptr;
        device_.Guarded("Instance handler Instantiate", nullptr, [&] { o = h->Instantiate(m.owner, m.position, m.rotation); });
        if (!o) device_.log.Error("The instance handler of template " + std::to_string(templ) + " gave no object");
        else o->transform().SetPositionAndRotation(m.position, m.rotation);
        return o;
    }
    const Template* t = TemplateRegistry::Find(templ);
    if (!t) {
        device_.log.Error("A spawn names unknown template " + std::to_string(templ));
        return nullptr;
    }
    NetworkObject* o = device_.Instantiate(*t, m.position, m.rotation).GetComponent<NetworkObject>();
    if (!o) device_.log.Error("Template " + t->name() + " has no NetworkObject");
    return o;
}

bool NetworkManager::TakeSpawn(const SpawnTarget& m, const std::function<bool(NetworkObject&)>& giveFields) {
    NetworkObject* o = FindSpawned(m.id);
    const bool known = o != nullptr;  // a surviving object sent again after a scene load
    if (!o) o = MakeInstance(m);
    if (!o) return true;  // logged; later messages for the id are logged as unknown
    if (o->spawned_ && !known) {
        device_.log.Error("The instance given for object " + std::to_string(m.id) + " is already spawned");
        return true;
    }
    o->CollectComponents();
    if (!giveFields(*o)) {
        device_.log.Error("The state of spawned object " + std::to_string(m.id) + " does not fit its components", o->gameObject().name());
        if (!known && !o->IsSceneObject()) DestroyInstance(*o);
        return false;
    }
    if (known) {
        o->owner_ = m.owner;
        return true;
    }
    o->id_ = m.id;
    o->owner_ = m.owner;
    o->playerObject_ = m.playerObject;
    o->destroyWithScene_ = m.destroyWithScene;
    o->spawned_ = true;
    spawned_[o->id_] = o;
    if (o->playerObject_) playerObjects_[o->owner_] = o;
    if (!o->destroyWithScene_) o->gameObject().DontDestroyOnLoad();
    for (NetComponent* c : o->components_) device_.Guarded("OnNetworkSpawn", &c->gameObject(), [&] { c->OnNetworkSpawn(); });
    return true;
}

bool NetworkManager::ReceiveSpawn(const SpawnMessage& m) {
    if (m.origin > static_cast<uint8_t>(SpawnOrigin::Scene) || m.id == 0) return false;
    const SpawnTarget target{m.id,    static_cast<SpawnOrigin>(m.origin), m.source,  m.owner,
                             m.playerObject, m.destroyWithScene,          m.position, m.rotation};
    return TakeSpawn(target, [&](NetworkObject& o) {
        WireReader r(m.state);
        for (NetComponent* c : o.components_) {
            uint8_t count = 0;
            if (!r.Le(count) || count != c->replicatedFields().size()) r.Fail();
            for (ReplicatedBase* f : c->replicatedFields())
                if (r.ok()) f->ReadState(r);
        }
        return r.atEnd();
    });
}

bool NetworkManager::ReceiveSpawnInstance(const SpawnInstanceMessage& m) {
    constexpr uint8_t known = SpawnInstanceMessage::PlayerObject | SpawnInstanceMessage::DestroyWithScene;
    if (m.id == 0 || (m.flags & ~known)) return false;
    const auto baseline = instanceBaselines_.find(m.templ);
    if (baseline == instanceBaselines_.end() && instanceBaselines_.size() >= kMaxInstanceBaselines) {
        WarnOften("A spawn names template " + std::to_string(m.templ) + " beyond the " +
                  std::to_string(kMaxInstanceBaselines) + " templates a session may use");
        return false;
    }
    std::optional<InstanceFields> fields =
        DecodeInstanceFields(m.state.bytes, baseline == instanceBaselines_.end() ? nullptr : &baseline->second);
    if (!fields) return false;
    // the server's baseline has moved on, whatever becomes of this instance here
    instanceBaselines_[m.templ] = *fields;
    const SpawnTarget target{m.id,
                             SpawnOrigin::Template,
                             m.templ,
                             m.owner,
                             (m.flags & SpawnInstanceMessage::PlayerObject) != 0,
                             (m.flags & SpawnInstanceMessage::DestroyWithScene) != 0,
                             m.pose.position,
                             m.pose.rotation};
    return TakeSpawn(target, [&](NetworkObject& o) { return ApplyInstanceFields(o, *fields); });
}

void NetworkManager::ReceiveDespawn(const DespawnMessage& m) {
    NetworkObject* o = FindSpawned(m.id);
    if (!o) {
        WarnOften("A despawn names unknown object " + std::to_string(m.id));
        return;
    }
    FinishDespawn(*o, !m.destroy);
    if (m.destroy) DestroyInstance(*o);
}

bool NetworkManager::ReceiveValue(const ValueMessage& m) {
    NetworkObject* o = FindSpawned(m.id);
    if (!o) {
        WarnOften("A value change names unknown object " + std::to_string(m.id));
        return true;
    }
    NetComponent* c = o->netComponent(m.component);
    if (!c || m.field >= c->replicatedFields().size()) return false;
    WireReader r(m.delta.bytes);
    bool ok = false;
    device_.Guarded("Value change", &o->gameObject(), [&] { ok = c->replicatedFields()[m.field]->ApplyDelta(r); });
    return ok;
}

void NetworkManager::ReceiveOwnership(const OwnershipMessage& m) {
    NetworkObject* o = FindSpawned(m.id);
    if (!o) {
        WarnOften("An owner change names unknown object " + std::to_string(m.id));
        return;
    }
    if (o->playerObject_) {
        playerObjects_.erase(o->owner_);
        playerObjects_[m.owner] = o;
    }
    o->owner_ = m.owner;
}

// ---- scenes -----------------------------------------------------------------------------------------

bool NetworkManager::LoadScene(std::string_view name) {
    if (!IsServer()) {
        device_.log.Error("Only the server can load a scene for the session");
        return false;
    }
    if (!device_.scenes.LoadScene(name)) return false;
    sceneLoadPending_ = sceneSequence_ + 1;
    return true;
}

void NetworkManager::ReceiveLoadScene(const LoadSceneMessage& m) {
    if (m.scene.empty()) {
        // the server loaded nothing through the session: match the scene this device shows
        CollectSceneObjects();
        ToServer(Framed(MessageKind::SceneLoaded, SceneLoadedMessage{m.sequence}));
        return;
    }
    if (!device_.scenes.LoadScene(m.scene)) {
        device_.log.Error("The server's scene " + m.scene + " is not in the build list");
        return;
    }
    sceneLoadPending_ = m.sequence;
}

void NetworkManager::OnSceneLoading(Scene&) { sceneObjects_.clear(); }

void NetworkManager::OnSceneLoaded(Scene& scene) {
    CollectSceneObjects();
    if (!sceneLoadPending_ || !IsListening()) return;
    const uint32_t sequence = *sceneLoadPending_;
    sceneLoadPending_.reset();
    if (IsServer()) {
        sceneSequence_ = sequence;
        sceneName_ = scene.name();
        const Bytes load = Framed(MessageKind::LoadScene, LoadSceneMessage{sceneName_, sceneSequence_});
        for (auto& c : clients_)
            if (c.welcomed && !c.gone) c.outgoing.insert(c.outgoing.end(), load.begin(), load.end());
        SendSceneObjectsSpawn();
    } else {
        ToServer(Framed(MessageKind::SceneLoaded, SceneLoadedMessage{sequence}));
    }
}

void NetworkManager::CollectSceneObjects() {
    sceneObjects_.clear();
    for (SceneObject* so : device_.AllObjects()) {
        if (so->IsDestroyed() || so->sceneId() == 0) continue;
        NetworkObject* o = so->GetComponent<NetworkObject>();
        if (o && !o->spawned_) sceneObjects_[so->sceneId()] = o;
    }
}

void NetworkManager::SendSceneObjectsSpawn() {
    std::vector<NetworkObject*> objects;
    for (const auto& [id, o] : sceneObjects_) objects.push_back(o);
    for (NetworkObject* o : objects) Spawn(*o, kServerClientId, false, true);
}

void NetworkManager::SyncClient(RemoteClient& client) {
    client.syncedScene = sceneSequence_;
    for (const auto& [id, o] : spawned_) {
        if (!o->IsSceneObject()) {
            AppendInstanceSpawn(client, *o, ReadInstanceFields(*o));
            continue;
        }
        const Bytes spawn = Framed(MessageKind::Spawn, DescribeSpawn(*o));
        if (spawn.empty()) device_.log.Error("Object " + std::to_string(id) + " is too large to spawn", o->gameObject().name());
        client.outgoing.insert(client.outgoing.end(), spawn.begin(), spawn.end());
    }
}

}  // namespace Engine
