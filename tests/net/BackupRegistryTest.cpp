// The backup host registry client: its request bytes, how it reads answers, and a round trip
// through the reference registry service, all on loopback.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "FakeMatchSession.h"
#include "engine/core/Device.h"
#include "net/registry/BackupRegistry.h"
#include "net/registry/RegistrySoap.h"
#include "services/RegistryServer.h"
#include "tests/matchmaking/ScriptedServer.h"

using namespace Ruckmoor;
using Engine::LogLevel;

namespace {

// The expected request bodies and FetchAnswer spell this value out in their literals, so a change
// here has to be made there too.
constexpr const char* kNamespace = "urn:test:registry";

// Compares whole envelopes, so element order, prefixes and the absence of whitespace all count. In
// the passwords, &, < and > are escaped, while a double quote stays as it is because it stands in
// element text and not in an attribute.
TEST(RegistrySoap, RequestBodiesByteForByte) {
    EXPECT_EQ(RegistrySoap::FetchRequest(kNamespace, BackupRegistry::kDefaultPassword),
              R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">)"
              R"(<s:Body xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
              R"(<GetSingleConf xmlns="urn:test:registry"><DBserver>stats.mdb</DBserver><mID>1</mID>)"
              R"(<Password>&amp;&amp;*&amp;&amp;^++q</Password></GetSingleConf></s:Body></s:Envelope>)");
    EXPECT_EQ(RegistrySoap::PublishRequest(kNamespace, "203.0.113.9:40001", "<p\"w>"),
              R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">)"
              R"(<s:Body xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
              R"(<SendConfessData xmlns="urn:test:registry"><DBserver>stats.mdb</DBserver><InMsg>203.0.113.9:40001</InMsg>)"
              R"(<mGUID>Mygame</mGUID><Password>&lt;p"w&gt;</Password></SendConfessData></s:Body></s:Envelope>)");
    // An empty password keeps its element as an opening and closing pair; it is neither dropped
    // nor shortened to a self-closing tag.
    EXPECT_NE(RegistrySoap::FetchRequest(kNamespace, "").find("<Password></Password>"), std::string::npos);
}

// Wraps a result in the envelope of a fetch answer. The text is inserted as given, so callers must
// pass it already escaped: a&amp;b is read back as a&b.
std::string FetchAnswer(const std::string& result) {
    return R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
           R"(<soap:Body><GetSingleConfResponse xmlns="urn:test:registry"><GetSingleConfResult>)" +
           result + "</GetSingleConfResult></GetSingleConfResponse></soap:Body></soap:Envelope>";
}

// The host ends at the first colon, and the port at the next colon, the tilde or the end:
// host.example:7777:more~x:y yields host.example and 7777. Both parts are required. 65536 is
// refused because it is one more than a 16-bit port can hold, and 4o000 because it contains a
// letter.
TEST(RegistrySoap, ReadingTheBackupHostOfAResult) {
    struct Case { const char* result; std::optional<std::pair<std::string, uint16_t>> host; };
    const Case cases[] = {
        {"203.0.113.7:40000~1", std::pair<std::string, uint16_t>{"203.0.113.7", 40000}},
        {"203.0.113.7:40000", std::pair<std::string, uint16_t>{"203.0.113.7", 40000}},
        {"host.example:7777:more~x:y", std::pair<std::string, uint16_t>{"host.example", 7777}},
        {"", std::nullopt},
        {"203.0.113.7~1", std::nullopt},
        {"203.0.113.7:~1", std::nullopt},
        {":40000~1", std::nullopt},
        {"203.0.113.7:65536~1", std::nullopt},
        {"203.0.113.7:4o000~1", std::nullopt},
        {"bad host:40000~1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const auto host = RegistrySoap::ReadBackupHost(c.result);
        // Stops the case when only one side has a value, so c.host can be dereferenced below
        // whenever host is set.
        ASSERT_EQ(host.has_value(), c.host.has_value());
        if (host) {
            EXPECT_EQ(std::make_pair(host->host, host->port), *c.host);
        }
    }
    EXPECT_EQ(RegistrySoap::ReadFetchResult(FetchAnswer("a&amp;b")), "a&b");
    // An empty result element is a valid answer with empty text, not an AnswerError.
    EXPECT_EQ(RegistrySoap::ReadFetchResult(FetchAnswer("")), "");
    // The closing tag lacks its final bracket, so this is malformed XML. The next one is well
    // formed, but its result sits outside a SOAP envelope; both are refused.
    EXPECT_THROW(RegistrySoap::ReadFetchResult("<GetSingleConfResult>1.2.3.4:5~</GetSingleConfResult"), RegistrySoap::AnswerError);
    EXPECT_THROW(RegistrySoap::ReadFetchResult("<x><GetSingleConfResult>1.2.3.4:5~</GetSingleConfResult></x>"),
                 RegistrySoap::AnswerError);
}

// Runs a registry routine on a device, frame by frame, until it has ended (bounded in wall time).
struct RegistryDevice {
    // Gives the routine under test a component to run on, and turns its end into a flag that the
    // frame loop can poll.
    struct Owner : Engine::Component {
        bool done = false;
        // Takes the routine by value so that this coroutine keeps it alive while it is suspended.
        // done is set only after the inner routine has finished.
        Engine::Routine Run(Engine::Routine inner) {
            co_await std::move(inner);
            done = true;
        }
    };
    // The settings are filled in before Configure is handed them. An empty endpoint is allowed and
    // stands for a client with no registry configured.
    explicit RegistryDevice(const std::string& endpoint, const std::string& password = BackupRegistry::kDefaultPassword) {
        device.settings.Set(BackupRegistry::kEndpointSetting, endpoint);
        device.settings.Set(BackupRegistry::kNamespaceSetting, kNamespace);
        device.settings.Set(BackupRegistry::kPasswordSetting, password);
        registry.Configure(device.settings);
        Engine::Device::Scope scope(device);
        owner = &device.CreateObject("Session").AddComponent<Owner>();
    }
    /// Wall seconds the routine took; -1 when it did not end within `limit`.
    double Run(Engine::Routine routine, double limit = 10) {
        const auto start = std::chrono::steady_clock::now();
        // Reset for each run, so that one device can run several routines in turn.
        owner->done = false;
        {
            Engine::Device::Scope scope(device);
            owner->StartRoutine(owner->Run(std::move(routine)));
        }
        // Frames have zero length while the loop waits in wall time; the short sleep gives the
        // network and the server thread time to work without spinning.
        while (!owner->done && std::chrono::steady_clock::now() - start < std::chrono::duration<double>(limit)) {
            device.RunFrame(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A negative result means the limit ran out, which is why callers check for at least 0.
        return owner->done ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
    }
    // Members are built in declaration order: log captures from device, and registry is bound to
    // session, so each must follow the one it uses.
    Engine::Device device{Engine::DeviceConfig{.name = "registry-client", .manualRealTime = true, .stderrLevel = std::nullopt}};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    Testing::FakeMatchSession session;
    BackupRegistry registry{session};
    Owner* owner = nullptr;
};

// A registry whose answer the test sets, recording what it was sent.
struct ScriptedRegistry {
    // The handler runs on the server's thread. Tests set status and answer before starting a fetch
    // and read the recorded request after it has ended, so the two sides take turns without a
    // lock.
    ScriptedRegistry() {
        http.Post("/svc/dbhand.asmx", [this](const httplib::Request& q, httplib::Response& r) {
            body = q.body;
            contentType = q.get_header_value("content-type");
            hasSoapAction = q.has_header("SOAPAction");
            r.status = status;
            r.set_content(answer, "text/xml; charset=utf-8");
        });
        // Binding happens before the thread starts, so the port is known and the socket exists by
        // the time the constructor returns.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    // stop ends listen_after_bind, without which join would wait forever.
    ~ScriptedRegistry() {
        http.stop();
        thread.join();
    }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port) + "/svc/dbhand.asmx"; }
    httplib::Server http;
    int port = 0;
    std::thread thread;
    int status = 200;
    std::string answer, body, contentType;
    // Starts as true, so a check for false passes only if a request really arrived without the
    // header.
    bool hasSoapAction = true;
};

// Each case fetches with a fresh client from one shared server. Only the first answer may change
// the session; the others must leave it alone, whether the failure lies in the HTTP status, the
// XML or the entry itself.
TEST(BackupRegistryClient, AFetchTakesOnlyAHostAndPortFromASuccessfulAnswer) {
    const std::string fault = R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
                              R"(<soap:Fault><faultcode>soap:Client</faultcode><faultstring>wrong password</faultstring>)"
                              R"(</soap:Fault></soap:Body></soap:Envelope>)";
    struct Case { const char* name; int status; std::string answer; bool taken; const char* logged; };
    const Case cases[] = {
        {"address, port and more", 200, FetchAnswer("203.0.113.7:40000~1"), true, nullptr},
        {"HTTP 500 with a fault", 500, fault, false, "Backup registry: HTTP 500: wrong password"},
        {"empty result", 200, FetchAnswer(""), false, nullptr},
        {"no port", 200, FetchAnswer("203.0.113.7~1"), false, "Backup registry: the published entry 203.0.113.7~1 names no host and port"},
        {"not XML", 200, "203.0.113.7:40000~1", false, "Backup registry: the answer is not XML: No document element found"},
        {"a publish's answer", 200, R"(<s:Envelope xmlns:s="x"><s:Body><SendConfessDataResponse/></s:Body></s:Envelope>)", false, nullptr},
    };
    ScriptedRegistry server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryDevice client(server.endpoint());
        client.session.BackUpIP = "198.51.100.1";
        client.session.BackUpPort = "1000";
        server.status = c.status;
        server.answer = c.answer;
        ASSERT_GE(client.Run(client.registry.GetAMatch()), 0);
        EXPECT_EQ(server.body, RegistrySoap::FetchRequest(kNamespace, BackupRegistry::kDefaultPassword));
        EXPECT_EQ(server.contentType, "text/xml; charset=utf-8");
        EXPECT_FALSE(server.hasSoapAction);
        EXPECT_EQ(client.session.BackUpIP, c.taken ? "203.0.113.7" : "198.51.100.1");
        EXPECT_EQ(client.session.BackUpPort, c.taken ? "40000" : "1000");
        const auto infos = client.log->Texts(LogLevel::Info);
        // The whole list is compared, so cases with no expected text also prove that an empty
        // result or a publish's answer passes without any info entry.
        EXPECT_EQ(infos, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
}

// One client publishes its address, a second fetches it, and a third with a wrong password gets
// nothing. The checks are EXPECT rather than ASSERT, so a failure still reaches Stop and join at
// the end; returning early would destroy a joinable thread and terminate the process.
TEST(BackupRegistryClient, PublishAndFetchThroughTheRegistryService) {
    Services::RegistryServer registry("127.0.0.1", 0, {.operationNamespace = kNamespace});
    std::thread serving([&] { registry.Run(); });
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(registry.port()) + "/dbhand.asmx";

    RegistryDevice host(endpoint);
    host.session.currentIP = "203.0.113.9";
    // The port goes in as a number and comes back to the guest as the text 40001.
    host.session.currentPort = 40001;
    const double took = host.Run(host.registry.PostAMatch());
    EXPECT_GE(took, 0);
    EXPECT_TRUE(host.log->Texts(LogLevel::Info).empty());

    RegistryDevice guest(endpoint);
    EXPECT_GE(guest.Run(guest.registry.GetAMatch()), 0);
    EXPECT_EQ(guest.session.BackUpIP, "203.0.113.9");
    EXPECT_EQ(guest.session.BackUpPort, "40001");
    // The fetching flag must be down again once the routine has ended.
    EXPECT_FALSE(guest.registry.fetching());

    RegistryDevice stranger(endpoint, "guess");
    EXPECT_GE(stranger.Run(stranger.registry.GetAMatch()), 0);
    // This session had no backup host to begin with, so the refused fetch must leave it unset. The
    // service's fault text reaches the log through the same path as the scripted HTTP 500 above.
    EXPECT_FALSE(stranger.session.BackUpIP);
    EXPECT_EQ(stranger.log->Texts(LogLevel::Info), std::vector<std::string>{"Backup registry: HTTP 500: wrong password"});
    registry.Stop();
    serving.join();
}

TEST(BackupRegistryClient, ARegistryThatNeverAnswersIsGivenUpAfterFiveSeconds) {
    Pairwell::ScriptedServer silent;  // never accepts: the connection is made, no answer ever comes
    RegistryDevice client("http://127.0.0.1:" + std::to_string(silent.port()) + "/dbhand.asmx");
    // The limit of 15 seconds exceeds the default 10 so that the client's own time-out, not this
    // loop, ends the run. Frames advance no device time here, so that time-out has to follow the
    // wall clock.
    const double took = client.Run(client.registry.GetAMatch(), 15);
    // The bounds leave slack around five seconds for timer precision and a busy machine. The lower
    // one also rules out a connection that failed at once.
    EXPECT_GE(took, 4.5);
    EXPECT_LT(took, 8.0);
    EXPECT_FALSE(client.session.BackUpIP);
    EXPECT_EQ(client.log->Texts(LogLevel::Info).size(), 1u);
}

// Both fetches end normally although nothing can be sent, and the two together log a single
// notice, so repeated attempts don't fill the log.
TEST(BackupRegistryClient, WithoutAnEndpointNothingIsSent) {
    RegistryDevice client("");
    EXPECT_GE(client.Run(client.registry.GetAMatch()), 0);
    EXPECT_GE(client.Run(client.registry.GetAMatch()), 0);
    EXPECT_EQ(client.log->Texts(LogLevel::Info),
              std::vector<std::string>{"Backup registry: no registryEndpoint is configured; there is no backup host"});
}

}  // namespace
