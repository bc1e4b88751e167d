#pragma once
// The network session of a device: server, client or host (a server with a local client, id 0,
// whose messages take the same dispatch without a socket). Add it with
// `device.AddService<NetworkManager>(device)`; it receives in phase 2 of the frame (connection
// events, spawns, values, calls, transform states) and sends in phase 9 (what the frame queued).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Device.h"
#include "engine/core/Event.h"
#include "engine/core/LogThrottle.h"
#include "engine/net/InstanceHandler.h"
#include "engine/net/InstanceState.h"
#include "engine/net/NetMessages.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/RemoteCall.h"
#include "engine/net/TransformState.h"
#include "engine/net/Transport.h"

namespace Engine {

class NetworkTransform;

/// How much the session logs; Developer and Normal also log refused ownership checks.
enum class NetLogLevel { Developer, Normal, Error };

class NetworkManager : public DeviceService {
public:
    explicit NetworkManager(Device& device);
    ~NetworkManager() override;

    /// The session of the current device, or null.
    static NetworkManager* Current();

    void SetTransport(std::unique_ptr<Transport> transport);
    Transport* transport() const { return transport_.get(); }

    // ---- session ----
    bool StartServer();
    bool StartHost();
    bool StartClient();
    /// Ends the session at the end of this frame; queued messages are sent first unless discarded.
    void Shutdown(bool discardMessageQueue = false);
    /// The program is about to end: the session ends now and the transport keeps letting its
    /// peers go for at most `limitSeconds` of wall time, so that every client receives the host's
    /// goodbye before the line closes (a goodbye that arrives with the disconnect is lost with it).
    void ShutdownBeforeExit(double limitSeconds);
    /// Client: the host said goodbye before the connection ended (it left on purpose), as
    /// opposed to a connection that broke or timed out. Cleared by the next start.
    bool HostSaidGoodbye() const { return hostSaidGoodbye_; }
    /// Client: [Units: s of real time] since the last message from the host; none before any.
    std::optional<double> SecondsSinceHeardFromServer() const;
    /// From Shutdown until the transport has let its peers go.
    bool ShutdownInProgress() const { return shutdownRequested_ || (transport_ && transport_->closing()); }
    bool IsServer() const { return role_ == Role::Server || role_ == Role::Host; }
    bool IsClient() const { return role_ == Role::Client || role_ == Role::Host; }
    bool IsHost() const { return role_ == Role::Host; }
    bool IsListening() const { return role_ != Role::None; }
    /// A client that the server has welcomed (always true on a running host).
    bool IsConnectedClient() const;
    ClientId LocalClientId() const { return localClientId_; }
    /// Server only: the connected clients, the host's own first.
    std::vector<ClientId> ConnectedClientIds() const;
    void DisconnectClient(ClientId client);
    /// Sent with the connection request; on the server, what each client sent.
    Bytes connectionData;
    const Bytes* ConnectionDataOf(ClientId client) const;
    /// Server: [Units: s of real time] since a remote client last answered its transport; none for
    /// the host's own client or when the transport cannot tell.
    std::optional<double> SecondsSinceHeardFrom(ClientId client) const;
    /// Server: [Units: s of real time] since a remote client was welcomed; none for the host's own.
    std::optional<double> SecondsSinceWelcomed(ClientId client) const;
    NetLogLevel logLevel = NetLogLevel::Normal;
    /// Malformed or refused messages (calls for objects that do not exist or that it does not own,
    /// poses it was sent back from) a client may send before it is disconnected.
    int malformedLimit = 10;
    /// [Units: s of real time] a connection that has not said hello by then is let go, so silent
    /// peers cannot hold the transport's slots.
    double helloTimeout = 5.0;
    /// [Units: s of real time] a welcomed client that has no player object by then is let go, so
    /// peers that say hello and nothing more cannot hold the match's places; none: never.
    std::optional<double> admissionTimeout;
    /// [Units: s of real time] a client that hears nothing of its host for this long (the
    /// transport's keep-alives included) has lost it; a server lets a client go after
    /// clientSilenceTimeout. Loss alone does not end a session: only silence does.
    double hostSilenceTimeout = 3.0;
    double clientSilenceTimeout = 10.0;
    /// [Units: batches per second] how often the server sends transform states: its own and
    /// those it relays go out together, one datagram per client and tick.
    float stateTickRate = 30.0f;

    Event<> OnServerStarted;
    /// Server: a client (the host's own is 0) joined. Client: this device was welcomed (its id).
    Event<ClientId> OnClientConnected;
    /// Server: a client left. Client: the connection to the host ended or never came up (0),
    /// raised while the session still stands (IsConnectedClient tells which of the two); the
    /// session ends right after the handlers.
    Event<ClientId> OnClientDisconnected;
    Event<> OnTransportFailure;

    /// What a client received from the server since it started, by message kind (index: the
    /// kind's value, 0 for kinds unknown here; frames included, a transform batch is one
    /// message): for measurements.
    struct ReceivedTally {
        std::array<uint64_t, 16> messages{};
        std::array<uint64_t, 16> bytes{};
    };
    const ReceivedTally& received() const { return received_; }

    /// What the server refused of its remote clients since the device started (and, on a client,
    /// how often the server sent it back).
    struct RefusalTally {
        uint64_t ownership = 0;   ///< server calls on objects the sender does not own
        uint64_t malformed = 0;   ///< messages dropped as malformed (the strikes of those)
        uint64_t poses = 0;       ///< owner poses the object's pose check refused
        uint64_t corrections = 0; ///< times an owner was sent back to its last accepted pose
        uint64_t unadmitted = 0;  ///< clients let go for not being admitted in time
        uint64_t correctedHere = 0;  ///< client: times the server sent this device's objects back
    };
    const RefusalTally& refusals() const { return refusals_; }

    // ---- objects ----
    NetworkObject* FindSpawned(NetObjectId id) const;
    std::vector<NetworkObject*> SpawnedObjects() const;
    NetworkObject* PlayerObjectOf(ClientId client) const;
    /// A second handler for the same template replaces the first.
    void AddInstanceHandler(TemplateId templ, InstanceHandler* handler);
    void RemoveInstanceHandler(TemplateId templ);
    InstanceHandler* FindInstanceHandler(TemplateId templ) const;

    // ---- scenes ----
    /// Server: loads a scene in single mode here and on every client (late joiners included).
    bool LoadScene(std::string_view name);
    const std::string& networkScene() const { return sceneName_; }

    // ---- used by NetworkObject, NetComponent, fields, calls, NetworkTransform ----
    void Spawn(NetworkObject& object, ClientId owner, bool playerObject, bool destroyWithScene);
    void Despawn(NetworkObject& object, bool destroy);
    void ChangeOwnership(NetworkObject& object, ClientId owner);
    void PublishValue(NetComponent& component, uint8_t field, const Bytes& delta);
    void RaiseCall(RemoteCallBase& call, Bytes args);
    void LogOwnershipError() const;
    /// The server's side of a refused ownership check: counted, logged at a bounded rate, a strike.
    void RefuseOwnership(ClientId sender);
    void Register(NetworkTransform& t);
    void Unregister(NetworkTransform& t);
    Device& device() const { return device_; }
    double realTime() const;

    // ---- DeviceService ----
    void Receive() override;
    void Send() override;
    void OnSceneLoading(Scene& scene) override;
    void OnSceneLoaded(Scene& scene) override;
    void OnObjectDestroyed(SceneObject& object) override;

private:
    enum class Role { None, Server, Client, Host };
    struct RemoteClient {
        PeerId peer = 0;
        ClientId id = 0;
        bool welcomed = false;
        bool gone = false;                  ///< disconnected; removed after the current event
        uint32_t syncedScene = UINT32_MAX;  ///< scene load the client has acknowledged
        int strikes = 0;
        Bytes connectionData;
        Bytes outgoing;
        double connectedAt = 0;  ///< [Units: s of real time] when the transport connected it
        double welcomedAt = 0;   ///< [Units: s of real time] when its hello was answered
        /// the fields of the last instance of each template it was sent (InstanceState.h)
        std::unordered_map<uint32_t, InstanceFields> instanceBaselines;
    };
    /// What a spawn says of its object, in either form.
    struct SpawnTarget {
        NetObjectId id;
        SpawnOrigin origin;
        uint64_t source;  ///< template id or scene id
        ClientId owner;
        bool playerObject;
        bool destroyWithScene;
        Vec3 position;
        Quat rotation;
    };
    struct LocalCall {
        CallKind kind;
        Bytes message;  ///< a CallMessage body
    };
    struct PendingState {
        ClientId owner;
        TransformState state;
    };

    bool StartServerCommon(Role role);
    void ResetSession();
    void FinishShutdown();
    /// Server: queues the goodbye for every welcomed client.
    void SayGoodbye();
    /// Client: the host's goodbye ends the session at once, without waiting for the transport.
    void ReceiveGoodbye(const GoodbyeMessage& message);
    void HandleTransportEvent(TransportEvent& e);
    void HandleServerData(RemoteClient& client, const TransportEvent& e);
    void HandleClientData(const TransportEvent& e);
    void HandleServerMessage(RemoteClient& client, MessageKind kind, std::span<const uint8_t> body);
    void HandleClientMessage(MessageKind kind, std::span<const uint8_t> body);
    void Strike(RemoteClient& client, const std::string& what);
    /// A strike without the malformed count: logs `line` (throttled); the limit disconnects.
    void Penalise(RemoteClient& client, const std::string& line, const char* offence);
    void DropSilentPeers();
    void DropUnadmittedClients();
    /// Client: a host silent for hostSilenceTimeout is given up.
    void WatchHostSilence();
    /// A warning that outside input can repeat: throttled.
    void WarnOften(const std::string& text);
    void ClientLeft(ClientId client);
    RemoteClient* FindClient(ClientId id);
    RemoteClient* FindClientByPeer(PeerId peer);
    void ToServer(const Bytes& framed);
    void ToSyncedClients(const Bytes& framed, ClientId except = UINT64_MAX);

    // objects and scenes
    SpawnMessage DescribeSpawn(const NetworkObject& object) const;
    /// Queues the compact spawn of a template instance, against the client's baseline.
    void AppendInstanceSpawn(RemoteClient& client, const NetworkObject& object, const InstanceFields& fields);
    bool ReceiveSpawn(const SpawnMessage& m);
    bool ReceiveSpawnInstance(const SpawnInstanceMessage& m);
    /// Finds or makes the object, gives it its fields and spawns it here; false when malformed.
    bool TakeSpawn(const SpawnTarget& target, const std::function<bool(NetworkObject&)>& giveFields);
    NetworkObject* MakeInstance(const SpawnTarget& target);
    void ReceiveDespawn(const DespawnMessage& m);
    bool ReceiveValue(const ValueMessage& m);
    void ReceiveOwnership(const OwnershipMessage& m);
    void ReceiveLoadScene(const LoadSceneMessage& m);
    void DestroyInstance(NetworkObject& object);
    void FinishDespawn(NetworkObject& object, bool putBackSceneObject);
    void SendSceneObjectsSpawn();
    void SyncClient(RemoteClient& client);
    void CollectSceneObjects();

    // calls
    /// Empty when the call was taken (run, or refused by its ownership rule); otherwise why it
    /// was dropped (the sender earns a strike).
    std::string DispatchServerCallChecked(ClientId sender, std::span<const uint8_t> body);
    void DispatchServerCall(ClientId sender, std::span<const uint8_t> body);
    bool DispatchClientCall(std::span<const uint8_t> body);

    // transforms
    /// Hands the due transform states to the transport; true when it sent any.
    bool SendTransforms();
    void SendTransformBatch(PeerId peer, const std::vector<const TransformState*>& states);
    void ReceiveTransforms(ClientId sender, std::span<const uint8_t> data);
    void ApplyInterpolation();
    /// Server: an owner's pose failed its object's check; counted, and the owner sent back.
    void RefusePose(ClientId owner, NetworkTransform& t, const std::string& why);
    bool ReceivePoseCorrection(const PoseCorrectionMessage& m);
    static constexpr double kCorrectionInterval = 0.5;  ///< [Units: s of real time] per object

    Device& device_;
    std::unique_ptr<Transport> transport_;
    Role role_ = Role::None;
    bool shutdownRequested_ = false;
    bool discardOnShutdown_ = false;
    bool welcomed_ = false;
    bool hostSaidGoodbye_ = false;
    std::optional<double> heardFromServerAt_;  ///< client: real time of the last message from the host
    ClientId localClientId_ = 0;
    ClientId nextClientId_ = 1;
    std::vector<RemoteClient> clients_;
    std::vector<TransportEvent> events_;
    Bytes toServer_;
    std::vector<LocalCall> localCalls_;
    double lastFlush_ = -1e9;  ///< [Units: s of real time]

    std::map<NetObjectId, NetworkObject*> spawned_;  ///< ordered by id: late joiners get spawn order
    std::unordered_map<ClientId, NetworkObject*> playerObjects_;
    std::map<uint64_t, NetworkObject*> sceneObjects_;  ///< scene id → unspawned scene object
    std::unordered_map<TemplateId, InstanceHandler*> handlers_;
    std::vector<NetworkTransform*> transforms_;
    NetObjectId nextObjectId_ = 1;

    std::string sceneName_;
    uint32_t sceneSequence_ = 0;
    std::optional<uint32_t> sceneLoadPending_;  ///< a load requested through the session
    std::map<NetObjectId, PendingState> pendingStates_;  ///< server: states for the next tick
    double lastStateTick_ = -1e9;
    LogThrottle warnings_;
    mutable LogThrottle refusalLog_;
    RefusalTally refusals_;
    ReceivedTally received_;
    /// client: the fields of the last instance of each template the server sent (a game has
    /// tens of networked templates; the bound keeps a hostile host from growing it without end)
    std::unordered_map<uint32_t, InstanceFields> instanceBaselines_;
    static constexpr size_t kMaxInstanceBaselines = 1024;
};

}  // namespace Engine
