/*
 * Answers SOAP requests that store or fetch a single published host entry. Handle checks the body
 * in stages, from size to password, and only then calls Fetch or Publish, which share last_ under
 * mutex_. A check that fails throws Fault, and Handle turns that into a fault envelope with the
 * status it carries. Callers supply the time, and it must come from one clock, because expiry
 * compares the times of separate calls.
 */
#include "services/RegistryService.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/io/HostAddress.h"

namespace Services {

namespace {

constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEntryId = "1";

/// A request refused with a SOAP fault.
struct Fault : std::runtime_error {
    Fault(int status, const std::string& text) : std::runtime_error(text), status(status) {}
    int status;
};

// Senders choose their own prefixes, so "soap:Body" and "s:Body" both give "Body"; NamespaceOf
// then tells whether the prefix means the right thing.
std::string_view LocalName(const char* name) {
    const std::string_view full(name);
    const size_t colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// The namespace of an element's name, from the declarations on it and its ancestors.
std::string NamespaceOf(pugi::xml_node element) {
    const std::string_view full(element.name());
    const size_t colon = full.find(':');
    const std::string declaration = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(full.substr(0, colon));
    // The nearest declaration wins. For "s:Body" this looks for xmlns:s on the element and then
    // outwards; if none is found the result is empty.
    for (pugi::xml_node n = element; n; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(declaration.c_str())) return a.value();
    return {};
}

// Skips text and comments before the first element. A null parent has no children and gives a null
// node, so Handle need not test for a missing Body separately.
pugi::xml_node FirstElement(pugi::xml_node parent) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element) return child;
    return {};
}

// An element that is present but empty gives an empty string; nullopt means it is missing. The
// first element of that name counts.
std::optional<std::string> Parameter(pugi::xml_node operation, std::string_view name) {
    for (pugi::xml_node child : operation.children())
        if (child.type() == pugi::node_element && LocalName(child.name()) == name) return std::string(child.text().get());
    return std::nullopt;
}

// Refuses only a missing element; an empty one passes.
std::string Required(pugi::xml_node operation, std::string_view name) {
    auto value = Parameter(operation, name);
    if (!value) throw Fault(500, "the request has no " + std::string(name));
    return *value;
}

// Compares in time independent of where the texts differ.
bool SameSecret(std::string_view a, std::string_view b) {
    // Differences are only ever ORed in, so an unequal length cannot be cancelled later. "ab"
    // against "abc" starts at 1, and the loop still runs over all three positions, with 0 standing
    // in for the missing character.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        difference |= static_cast<unsigned char>(i < a.size() ? a[i] : 0) ^ static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    return difference == 0;
}

// Only the body's characters are lowered, so marker must stay in lower case. The text is found
// anywhere in the body, even inside a comment, and such a request is refused too.
bool HasDoctype(std::string_view body) {
    constexpr std::string_view marker = "<!doctype";
    auto it = std::search(body.begin(), body.end(), marker.begin(), marker.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return it != body.end();
}

// An answer envelope; `fill` adds the body's content.
template <class Fill>
std::string Envelope(Fill fill) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node envelope = document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = kEnvelopeNamespace;
    envelope.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    envelope.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    fill(envelope.append_child("soap:Body"));
    std::ostringstream out;
    // Raw format adds no indentation, and empty elements are written as a start and an end tag,
    // which is how an empty fetch result appears.
    document.save(out, "", pugi::format_raw | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
    return out.str();
}

// The default xmlns on the response element also covers the result element inside it. Setting the
// text through pugixml escapes characters such as '&' and '<'.
std::string Result(const std::string& operationNamespace, const char* operation, const std::string& result) {
    return Envelope([&](pugi::xml_node body) {
        pugi::xml_node response = body.append_child((std::string(operation) + "Response").c_str());
        response.append_attribute("xmlns") = operationNamespace.c_str();
        response.append_child((std::string(operation) + "Result").c_str()).text().set(result.c_str());
    });
}

RegistryReply FaultReply(int status, const std::string& text) {
    return {status, Envelope([&](pugi::xml_node body) {
                pugi::xml_node fault = body.append_child("soap:Fault");
                fault.append_child("faultcode").text().set("soap:Client");
                fault.append_child("faultstring").text().set(text.c_str());
            })};
}

}  // namespace

RegistryReply RegistryService::Handle(std::string_view body, double now) {
    try {
        if (body.size() > config_.maxBodyBytes)
            throw Fault(413, "the request is larger than " + std::to_string(config_.maxBodyBytes) + " bytes");
        // Comes before load_buffer so that a body with a DOCTYPE never reaches the parser.
        if (HasDoctype(body)) throw Fault(500, "a request may not carry a DOCTYPE");
        pugi::xml_document document;
        if (!document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8))
            throw Fault(500, "the request is not XML");
        const pugi::xml_node envelope = document.document_element();
        if (LocalName(envelope.name()) != "Envelope" || NamespaceOf(envelope) != kEnvelopeNamespace)
            throw Fault(500, "the request is no SOAP 1.1 envelope");
        pugi::xml_node soapBody;
        for (pugi::xml_node child : envelope.children())
            if (child.type() == pugi::node_element && LocalName(child.name()) == "Body" && NamespaceOf(child) == kEnvelopeNamespace)
                soapBody = child;
        const pugi::xml_node operation = FirstElement(soapBody);
        if (!operation || NamespaceOf(operation) != config_.operationNamespace)
            throw Fault(500, "the request names no operation of this service");
        // A view into document's own memory, valid only as long as document lives.
        const std::string_view name = LocalName(operation.name());
        if (name != "GetSingleConf" && name != "SendConfessData") throw Fault(500, "unknown operation " + Engine::Printable(name));
        // The password is checked before the remaining parameters, so a caller without it learns
        // nothing about those.
        if (!SameSecret(Required(operation, "Password"), config_.password)) {
            Engine::LogWarning("Registry: refused " + std::string(name) + " with a wrong password");
            throw Fault(500, "wrong password");
        }
        // The value is ignored; the element only has to be there.
        Required(operation, "DBserver");
        if (name == "GetSingleConf") return Fetch(now);
        // mGUID may be missing, since it is used only in the log line.
        return Publish(Required(operation, "InMsg"), Parameter(operation, "mGUID").value_or(""), now);
    } catch (const Fault& fault) {
        return FaultReply(fault.status, fault.what());
    }
}

RegistryReply RegistryService::Fetch(double now) {
    std::lock_guard lock(mutex_);
    // Expiry happens on fetch, with no timer. With 3600 seconds, an entry published at 100 is
    // still returned at 3700 and dropped at 3701.
    if (last_ && now - last_->publishedAt > config_.expirySeconds) last_.reset();
    return {200, Result(config_.operationNamespace, "GetSingleConf", last_ ? last_->inMsg + "~" + kEntryId : "")};
}

RegistryReply RegistryService::Publish(const std::string& inMsg, const std::string& gameId, double now) {
    const size_t colon = inMsg.find(':');  // the game reads address ":" port, so one colon only
    // Splitting at the first colon leaves any further colon in the port part: "host:7000" gives
    // "host" and "7000". Nothing is stored unless both parts pass.
    if (colon == std::string::npos || !Engine::IsHostText(inMsg.substr(0, colon)) ||
        !Engine::ParsePort(inMsg.substr(colon + 1)))
        throw Fault(500, "InMsg is no host:port");
    {
        // The lock covers just the store and is released before logging. Each publish replaces the
        // previous entry, whoever sent it, and restarts the expiry time.
        std::lock_guard lock(mutex_);
        last_ = Entry{inMsg, now};
    }
    Engine::LogInfo("Registry: published " + inMsg + " (game " + Engine::Printable(gameId, 64) + ")");
    return {200, Result(config_.operationNamespace, "SendConfessData", "true")};
}

}  // namespace Services
