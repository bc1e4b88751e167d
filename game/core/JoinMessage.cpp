#include "game/core/JoinMessage.h"

#include <charconv>
#include <sstream>

#include <pugixml.hpp>

namespace Ruckmoor {

namespace {
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}
}  // namespace

std::vector<uint8_t> EncodeJoinMessage(const JoinMessage& message) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto root = doc.append_child("JoinMessage");
    root.append_attribute("xmlns:xsi") = kXsi;
    root.append_attribute("xmlns:xsd") = kXsd;
    root.append_child("templateId").text().set(static_cast<int>(message.templateId));
    root.append_child("playerName").text().set(message.playerName.c_str());

    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
    std::string text = out.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return {text.begin(), text.end()};
}

JoinMessage DecodeJoinMessage(const std::vector<uint8_t>& bytes) {
    // A DOCTYPE could declare entities; this record never needs one, so any is refused.
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (raw.find("<!DOCTYPE") != std::string_view::npos || raw.find("<!ENTITY") != std::string_view::npos)
        throw JoinMessageError("join message: document type declarations are not accepted");

    pugi::xml_document doc;
    const auto result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) throw JoinMessageError(std::string("join message: ") + result.description());
    const auto root = doc.document_element();
    if (std::string_view(root.name()) != "JoinMessage")
        throw JoinMessageError("join message: the root element is not JoinMessage");

    JoinMessage message;
    for (const auto& child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (name == "templateId") {
            const std::string text = Trim(child.text().get());
            int value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < INT16_MIN ||
                value > INT16_MAX)
                throw JoinMessageError("join message: templateId is not a 16-bit integer: " + text);
            message.templateId = static_cast<int16_t>(value);
        } else if (name == "playerName") {
            message.playerName = child.text().get();
        }
    }
    return message;
}

}  // namespace Ruckmoor
