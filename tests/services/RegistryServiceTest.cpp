// The reference backup registry's request handling: publish and fetch, expiry, and every kind of
// request it refuses.
#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "engine/core/Log.h"
#include "services/RegistryServer.h"
#include "services/RegistryService.h"

using Services::RegistryService;

namespace {

// Request fills this in by default and the services are configured with it; a request under
// another namespace is refused.
constexpr const char* kNamespace = "urn:test:registry";

// Pastes its arguments into the envelope unescaped, so callers pass parameters as ready XML.
std::string Request(const std::string& operation, const std::string& parameters, const std::string& ns = kNamespace) {
    return R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><)" + operation + R"( xmlns=")" + ns +
           R"(">)" + parameters + "</" + operation + "></s:Body></s:Envelope>";
}
// The default password is the service's own with its ampersand escaped for XML.
std::string Fetch(const std::string& password = "p&amp;w") {
    return Request("GetSingleConf", "<DBserver>stats.mdb</DBserver><mID>1</mID><Password>" + password + "</Password>");
}
std::string Publish(const std::string& inMsg, const std::string& password = "p&amp;w") {
    return Request("SendConfessData", "<DBserver>stats.mdb</DBserver><InMsg>" + inMsg +
                                          "</InMsg><mGUID>Mygame</mGUID><Password>" + password + "</Password>");
}
// Cuts out the text between the result tags. An empty result, meaning no host is on offer, stays
// apart from an answer without the element, such as a fault, which gives a marker text.
std::string ResultOf(const std::string& answer) {
    const size_t open = answer.find("<GetSingleConfResult>");
    if (open == std::string::npos) return "<none>";
    const size_t start = open + std::string("<GetSingleConfResult>").size();
    return answer.substr(start, answer.find("</GetSingleConfResult>") - start);
}

struct Registry : ::testing::Test {
    // The log is shared by the whole process, so the destructor has to take the sink off again or
    // it would go on collecting after this test. Members are built before the constructor's body
    // runs, so log exists here although it is declared below.
    Registry() { Engine::Log::Process().AddSink(log); }
    ~Registry() override { Engine::Log::Process().RemoveSink(log); }
    std::shared_ptr<Engine::CaptureSink> log = std::make_shared<Engine::CaptureSink>();
    RegistryService service{{.password = "p&w", .operationNamespace = kNamespace, .expirySeconds = 60}};
};

// Handle takes the time in seconds from its caller, so expiry needs no waiting. The publish at 2
// replaces the one at 1 and lives 60 seconds: at 62 it is still handed out, at 62.5 it is gone.
// The fetch at 3 did not extend it, or it would have lasted to 63.
TEST_F(Registry, TheLastPublishedHostIsHandedOutUntilItExpires) {
    EXPECT_EQ(ResultOf(service.Handle(Fetch(), 0).body), "");
    EXPECT_EQ(service.Handle(Publish("203.0.113.9:40001"), 1).status, 200);
    EXPECT_EQ(service.Handle(Publish("host.example:40002"), 2).status, 200);
    const auto answer = service.Handle(Fetch(), 3);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.rfind(R"(<?xml version="1.0" encoding="utf-8"?>)", 0), 0u) << answer.body;
    EXPECT_EQ(ResultOf(answer.body), "host.example:40002~1");
    EXPECT_EQ(ResultOf(service.Handle(Fetch(), 62).body), "host.example:40002~1");
    EXPECT_EQ(ResultOf(service.Handle(Fetch(), 62.5).body), "");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Info, "Registry: published 203.0.113.9:40001 (game Mygame)"));
}

// One good host is published first and the refused publishes name a different one, so a request
// that slipped through would show in the final fetch.
TEST_F(Registry, RefusedRequestsGetAFaultAndChangeNothing) {
    service.Handle(Publish("203.0.113.9:40001"), 0);
    // body owns its text because requests are put together at run time; the other strings point to
    // literals.
    struct Case { const char* name; std::string body; int status; const char* fault; };
    const Case cases[] = {
        {"wrong password", Publish("198.51.100.1:1", "guess"), 500, "wrong password"},
        {"no password", Request("GetSingleConf", "<DBserver>stats.mdb</DBserver><mID>1</mID>"), 500, "the request has no Password"},
        {"DOCTYPE", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + Publish("198.51.100.1:1"), 500, "a request may not carry a DOCTYPE"},
        {"doctype in lower case", "<!doctype x>" + Publish("198.51.100.1:1"), 500, "a request may not carry a DOCTYPE"},
        {"over 64 KiB", Publish("198.51.100.1:1" + std::string(70000, ' ')), 413, "the request is larger than 65536 bytes"},
        {"not XML", "GetSingleConf", 500, "the request is not XML"},
        {"no SOAP envelope", "<Envelope><Body/></Envelope>", 500, "the request is no SOAP 1.1 envelope"},
        {"another namespace", Request("GetSingleConf", "<Password>p&amp;w</Password>", "urn:other"), 500,
         "the request names no operation of this service"},
        {"unknown operation", Request("DropAll", "<Password>p&amp;w</Password>"), 500, "unknown operation DropAll"},
        {"InMsg without a port", Publish("198.51.100.1"), 500, "InMsg is no host:port"},
        {"InMsg with a bad port", Publish("198.51.100.1:70000"), 500, "InMsg is no host:port"},
        {"InMsg with two colons", Publish("::1:7777"), 500, "InMsg is no host:port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = service.Handle(c.body, 1);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_NE(reply.body.find("<faultcode>soap:Client</faultcode>"), std::string::npos) << reply.body;
        EXPECT_NE(reply.body.find(std::string("<faultstring>") + c.fault + "</faultstring>"), std::string::npos) << reply.body;
    }
    EXPECT_EQ(ResultOf(service.Handle(Fetch(), 2).body), "203.0.113.9:40001~1");
    // The log must hold neither the real password nor the wrong one tried. The capture began with
    // the fixture, so it covers the requests above.
    for (const auto& entry : log->entries) {
        EXPECT_EQ(entry.text.find("p&w"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("guess"), std::string::npos) << entry.text;
    }
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "Registry: refused SendConfessData with a wrong password"));
}

TEST(RegistryServer, AnswersPostsOnItsPathAndRefusesLongBodiesUnread) {
    Services::RegistryServer server("127.0.0.1", 0, {.password = "p&w", .operationNamespace = kNamespace});
    // Run holds its thread until Stop, so it gets one of its own, and join has to come after Stop.
    std::thread serving([&] { server.Run(); });
    httplib::Client client("127.0.0.1", server.port());
    // Publishing under /svc/ and fetching without that prefix shows that both paths reach the same
    // stored host.
    const auto published = client.Post("/svc/dbhand.asmx", Publish("203.0.113.9:40001"), "text/xml; charset=utf-8");
    ASSERT_TRUE(published);
    EXPECT_EQ(published->status, 200);
    EXPECT_EQ(published->get_header_value("Content-Type"), "text/xml; charset=utf-8");
    const auto fetched = client.Post("/dbhand.asmx", Fetch(), "text/xml; charset=utf-8");
    ASSERT_TRUE(fetched);
    EXPECT_EQ(ResultOf(fetched->body), "203.0.113.9:40001~1");
    const auto wrongPath = client.Post("/other", Fetch(), "text/xml; charset=utf-8");
    ASSERT_TRUE(wrongPath);
    EXPECT_EQ(wrongPath->status, 404);
    // 65 * 1024 is 66560 bytes, 1024 over the limit of 65536, which gets 413 rather than the 500
    // of other refusals.
    const auto large = client.Post("/dbhand.asmx", std::string(65 * 1024, 'x'), "text/xml; charset=utf-8");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    server.Stop();
    serving.join();
}

}  // namespace
