// Writes the seed corpus of every fuzz target from our own encoders: a real host's and a real
// client's session recorded off the wire, join messages, the lines a matchmaking client sends and
// the answers the reference server gives, a saved preferences file, settings and a scene.
//   fuzz_seed_writer fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "NetFuzzHarness.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Prefs.h"
#include "engine/net/turn/ChannelData.h"
#include "engine/net/turn/DirectPath.h"
#include "engine/net/turn/StunIntegrity.h"
#include "engine/net/turn/StunMessage.h"
#include "game/core/JoinMessage.h"
#include "matchmaking/Match.h"
#include "matchmaking/MatchFilter.h"
#include "net/lan/DiscoveryDatagram.h"
#include "net/registry/RegistrySoap.h"
#include "services/MatchmakerService.h"
#include "services/RegistryService.h"

namespace {

using Engine::Bytes;
using Engine::Testing::SoldierOf;
using Engine::Testing::SoldierTemplate;
using Engine::Testing::TestSoldier;

std::filesystem::path root;

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary | std::ios::trunc) << bytes;
}
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    Write(target, name, std::string(bytes.begin(), bytes.end()));
}

struct Recorded {
    std::unique_ptr<Engine::Device> device;
    Fuzz::ScriptedTransport* transport = nullptr;
    Engine::NetworkManager* net = nullptr;
};

Recorded MakeDevice(const char* name) {
    Recorded r;
    r.device = std::make_unique<Engine::Device>(
        Engine::DeviceConfig{.name = name, .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(*r.device);
    r.device->scenes.AddCodeScene("Menu", [](Engine::Device& d) { d.CreateObject("Camera"); });
    r.device->scenes.AddCodeScene("Arena", Fuzz::BuildArena);
    r.net = &r.device->AddService<Engine::NetworkManager>(*r.device);
    auto t = std::make_unique<Fuzz::ScriptedTransport>();
    r.transport = t.get();
    r.transport->record = true;
    r.net->SetTransport(std::move(t));
    return r;
}

void Deliver(Recorded& to, Engine::PeerId peer, const std::vector<std::pair<Engine::Channel, Bytes>>& packets) {
    for (const auto& [channel, bytes] : packets)
        to.transport->pending.push_back({.kind = Engine::TransportEvent::Kind::Data, .peer = peer, .channel = channel, .data = bytes});
}

Bytes AsPackets(const std::vector<std::pair<Engine::Channel, Bytes>>& packets) {
    Bytes out;
    for (const auto& [channel, bytes] : packets) Fuzz::AppendPacket(out, channel == Engine::Channel::Unreliable, bytes);
    return out;
}

// A host admits one client; the client's session and the host's are recorded from each side.
void WriteSessions() {
    SoldierTemplate();
    Recorded host = MakeDevice("host"), client = MakeDevice("client");
    const float dt = 1.0f / 60;
    auto frame = [&] {
        { Engine::Device::Scope s(*host.device); host.device->RunFrame(dt); }
        { Engine::Device::Scope s(*client.device); client.device->RunFrame(dt); }
    };
    // the two transports are joined by hand: what one sends, the other receives next frame
    auto exchange = [&] {
        auto toClient = std::move(host.transport->sent);
        auto toHost = std::move(client.transport->sent);
        host.transport->sent.clear(), client.transport->sent.clear();
        Deliver(client, 0, toClient);
        Deliver(host, 1, toHost);
        return std::pair{toClient, toHost};
    };
    std::vector<std::pair<Engine::Channel, Bytes>> hostStream, clientStream;
    auto keep = [&](auto streams) {
        hostStream.insert(hostStream.end(), streams.first.begin(), streams.first.end());
        clientStream.insert(clientStream.end(), streams.second.begin(), streams.second.end());
    };
    Engine::NetworkObject* mine = nullptr;
    Engine::NetworkObject* bot = nullptr;
    {
        Engine::Device::Scope s(*host.device);
        host.net->StartHost();
        host.net->LoadScene("Arena");
    }
    frame();
    {
        Engine::Device::Scope s(*host.device);
        mine = host.device->Instantiate(SoldierTemplate(), Engine::Vec3(1, 0, 2), Engine::QuatIdentity())
                   .GetComponent<Engine::NetworkObject>();
        mine->SpawnAsPlayerObject(1, true);
        bot = host.device->Instantiate(SoldierTemplate(), Engine::Vec3(), Engine::QuatIdentity()).GetComponent<Engine::NetworkObject>();
        bot->Spawn(true);
    }
    { Engine::Device::Scope s(*client.device); client.net->StartClient(); }
    host.transport->pending.push_back({.kind = Engine::TransportEvent::Kind::Connected, .peer = 1});
    client.transport->pending.push_back({.kind = Engine::TransportEvent::Kind::Connected, .peer = 0});
    for (int i = 0; i < 6; ++i) frame(), keep(exchange());
    {
        Engine::Device::Scope s(*host.device);
        SoldierOf(*mine).myName = "Ada";
        SoldierOf(*mine).scores.Add(3);
        SoldierOf(*mine).collects.Add({7, 2, Engine::Vec3(1, 2, 3)});
        SoldierOf(*mine).RespawnClientRpc(1);
        bot->transform().SetPosition(Engine::Vec3(4, 0, 5));
        bot->ChangeOwnership(1);
    }
    {
        Engine::Device::Scope s(*client.device);
        if (Engine::NetworkObject* own = client.net->PlayerObjectOf(1)) {
            SoldierOf(*own).RotateTurretServerRpc(90);
            SoldierOf(*own).ShootServerRpc(12, -40);
            own->transform().SetPosition(Engine::Vec3(3, 0, -1));
        }
        if (Engine::NetworkObject* flag = client.net->FindSpawned(1))
            SoldierOf(*flag).AddPlayerServerRpc(Ruckmoor::EncodeJoinMessage({0, "Ada"}), 1);
    }
    for (int i = 0; i < 6; ++i) frame(), keep(exchange());
    { Engine::Device::Scope s(*host.device); bot->Despawn(true); }
    for (int i = 0; i < 3; ++i) frame(), keep(exchange());
    Write("fuzz_net_client", "host-session", AsPackets(hostStream));
    Write("fuzz_net_server", "client-session", AsPackets(clientStream));
    if (hostStream.empty() || clientStream.empty()) std::fprintf(stderr, "seed writer: a session recorded nothing\n");
}

void WriteJoinMessages() {
    const Ruckmoor::JoinMessage messages[] = {{0, "User0042"}, {3, "Ada & <Bob> \"the\" 'best'"}, {-2, "Zoë 🙂"}};
    int i = 0;
    for (const auto& m : messages) Write("fuzz_join_message", "join-" + std::to_string(i++), Ruckmoor::EncodeJoinMessage(m));
}

// The requests our client builds and the answers the reference server gives to them.
void WriteMatchmaking() {
    Engine::Device device(Engine::DeviceConfig{.name = "seeds", .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    auto table = std::make_shared<Pairwell::MatchDataTable>();
    table->Set("name", std::make_shared<Pairwell::MatchData>("Ada's \"room\""));
    table->Set("PlayerCount", std::make_shared<Pairwell::MatchData>(int32_t{3}));
    table->Set("ratio", std::make_shared<Pairwell::MatchData>(0.5));
    std::vector<Pairwell::MatchFilter> filters{{"name", "%room%", Pairwell::MatchFilter::OperationType::LIKE},
                                               {"PlayerCount", int32_t{10}, Pairwell::MatchFilter::OperationType::LESS}};
    const std::string requests[] = {
        "2|aaaaaaaaaaaaaaaa|" + Pairwell::Match::Serialize(10, table),
        "6|bbbbbbbbbbbbbbbb|1|" + Pairwell::MatchData::SerializeDictionary(table),
        "1|cccccccccccccccc|0,10,1|" + Pairwell::MatchFilter::Serialize(&filters),
        "0|dddddddddddddddd|1,1",
        "4|eeeeeeeeeeeeeeee|1",
        "5|ffffffffffffffff|2",
        "3|gggggggggggggggg|1",
        "",
    };
    Services::MatchmakerService service;
    std::string session;
    std::vector<std::string> answers;
    for (const std::string& line : requests) {
        session += line + "\n";
        const auto answer = service.HandleLine(1, line);
        answers.push_back(answer ? answer->substr(answer->find('|') + 1) : std::string());
    }
    Write("fuzz_matchmaker_request", "client-session", session);
    // first byte: the reader (0 match list, 1 table, 2 entry, 3 quoted text), as the fuzz target has it
    auto afterComma = [](const std::string& text) { return text.substr(text.find(',') + 1); };
    Write("fuzz_matchmaking_response", "list", std::string(1, 0) + answers[2]);
    Write("fuzz_matchmaking_response", "get", std::string(1, 1) + afterComma(answers[3]));
    Write("fuzz_matchmaking_response", "join", std::string(1, 1) + afterComma(answers[4]));
    Write("fuzz_matchmaking_response", "entry", std::string(1, 2) + table->begin()->second->Serialize("name"));
    Write("fuzz_matchmaking_response", "quoted", std::string(1, 3) + "\"Ada's \\\"room\\\"\"");
    Write("fuzz_matchmaking_response", "comma-locale", std::string(1, static_cast<char>(0x81)) +
                                                           "2|1,ratio,0,5|0,name,\"x\"");
}

// A LAN search and its answer, and a registry publish and fetch with the answers our server gives.
void WriteLanAndRegistry() {
    const int64_t app = 0x5255434B4D4F4F52;
    Write("fuzz_lan_datagram", "broadcast", Ruckmoor::EncodeBroadcast(app));
    Write("fuzz_lan_datagram", "response", Ruckmoor::EncodeResponse(app, {"192.168.1.5", 7777, "TDM"}));
    Engine::Device device(Engine::DeviceConfig{.name = "seeds", .manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    Services::RegistryService registry(Services::RegistryConfig{.password = "pw", .operationNamespace = "urn:fuzz"});
    const std::string publish = Ruckmoor::RegistrySoap::PublishRequest("urn:fuzz", "203.0.113.7:7777", "pw");
    const std::string fetch = Ruckmoor::RegistrySoap::FetchRequest("urn:fuzz", "pw");
    Write("fuzz_registry_request", "publish-then-fetch", publish + "\n\n" + fetch);
    Write("fuzz_registry_answer", "published", registry.Handle(publish, 1).body);
    Write("fuzz_registry_answer", "fetched", registry.Handle(fetch, 2).body);
    Write("fuzz_registry_answer", "fault", registry.Handle(Ruckmoor::RegistrySoap::FetchRequest("urn:fuzz", "wrong"), 3).body);
    Write("fuzz_input_script", "script", std::string("# a minute of play\n0.5 move 0 1\n1.0 aim 1 0\n1.5 key down W\n2.0 key up W\n"
                                                     "2.5 pointer down 1 200 600\n2.6 pointer move 1 260 600\n2.7 pointer up 1 260 600\n"
                                                     "3.0 mouse down left 640 300\n3.1 mouse move 700 300\n3.2 mouse up left 700 300\n"
                                                     "4.0 controller axis leftx -1\n4.5 controller button down a\n5.0 move 0 0\n"));
}

void WriteFiles() {
    Write("fuzz_http_request", "get", std::string("GET /ip HTTP/1.1\r\nHost: lookup.example\r\nUser-Agent: ruckmoor\r\n"
                                                  "Accept: */*\r\n\r\n"));
    Write("fuzz_http_request", "post", std::string("POST /registry HTTP/1.1\r\nHost: registry\r\nContent-Type: text/xml; "
                                                   "charset=utf-8\r\nContent-Length: 12\r\n\r\n<a>host</a>\n"));
    int n = 0;
    for (const char* answer : {"203.0.113.7", " 10.1.2.3\n", "2001:db8::1", "::ffff:192.0.2.1"})
        Write("fuzz_lookup_answer", "answer-" + std::to_string(n++), answer);
    {
        Engine::Prefs prefs(root / "fuzz_prefs_file" / "prefs");
        prefs.SetString("RK_playerName", "User0042");
        prefs.SetInt("RK_networkMode", 2);
        prefs.SetFloat("RK_appVolume", 0.75f);
        prefs.Save();
    }
    const nlohmann::json settings = {{"net.port", 7777}, {"net.connectTimeout", 2.5},
                                     {"matchmakerURL", "mm.example"}, {"net.listenAddress", "127.0.0.1"}};
    Write("fuzz_settings_file", "config", Engine::DumpJson(settings, 2));
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Floor"}, {"position", {0, -0.5, 0}}, {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}},
          {{"name", "Teams"}, {"children", {{{"name", "RedSpawn"}, {"position", {-10, 0, 0}}}}}},
          {{"name", "Match"},
           {"components",
            {{{"type", "GameManager"}, {"gameMode", "CTF"}, {"maxScore", 3},
              {"teams", {{{"name", "Red"}, {"color", "#C8372D"}, {"spawn", "Teams/RedSpawn"}}}}}}}}}}};
    Write("fuzz_scene_file", "arena", Engine::DumpJson(scene, 1));
}

// What a relay server answers its client: the credential challenge, a signed allocation, a
// Data indication and ChannelData; and what a relayed peer sends of its own.
void WriteRelayMessages() {
    using namespace Engine::Turn;
    const TransactionId id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    StunWriter challenge(StunType(StunMethod::Allocate, StunClass::Error), id);
    challenge.Add(Attr::ErrorCode, Bytes{0, 0, 4, 1, 'U', 'n', 'a', 'u', 't', 'h', 'o', 'r', 'i', 'z', 'e', 'd'});
    challenge.AddText(Attr::Realm, "ruckmoor");
    challenge.AddText(Attr::Nonce, "0123456789abcdef");
    challenge.AddFingerprint();
    Write("fuzz_stun_message", "challenge", challenge.bytes());
    StunWriter allocated(StunType(StunMethod::Allocate, StunClass::Success), id);
    allocated.AddXorAddress(Attr::XorRelayedAddress, {.address = 0x0A5A0002, .port = 49152});
    allocated.AddXorAddress(Attr::XorMappedAddress, {.address = 0x0A5A000A, .port = 40000});
    allocated.AddU32(Attr::Lifetime, 600);
    allocated.AddIntegrity(LongTermKey("player", "ruckmoor", "secret"));
    allocated.AddFingerprint();
    Write("fuzz_stun_message", "allocated", allocated.bytes());
    StunWriter data(StunType(StunMethod::Data, StunClass::Indication), id);
    data.AddXorAddress(Attr::XorPeerAddress, {.address = 0x0A5A0002, .port = 49153});
    data.Add(Attr::Data, Bytes{1, 2, 3, 4, 5});
    Write("fuzz_stun_message", "data-indication", data.bytes());
    Bytes channel;
    WriteChannelData(0x4000, Bytes{1, 2, 3, 4, 5}, channel);
    Write("fuzz_stun_message", "channel-data", channel);
    Write("fuzz_stun_message", "candidates",
          WriteCandidates({.sessionId = 0x0102030405060708,
                           .candidates = {{.address = 0x0A5A000B, .port = 40000}, {.address = 0xC0A80105, .port = 7777}}}));
    Write("fuzz_stun_message", "probe", WriteProbe({.answer = false, .sessionId = 77, .token = 12345}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer CORPUS_FOLDER\n");
        return 2;
    }
    root = argv[1];
    WriteSessions();
    WriteJoinMessages();
    WriteMatchmaking();
    WriteLanAndRegistry();
    WriteFiles();
    WriteRelayMessages();
    return 0;
}
