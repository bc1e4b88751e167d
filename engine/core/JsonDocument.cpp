/*
 * Turns text into JSON values and back, and reads whole files into that parser. ReadJsonFile
 * checks type and size before it allocates, then hands the bytes to ParseJson, so syntax and depth
 * are judged in one place.
 */
#include "engine/core/JsonDocument.h"

#include <fstream>
#include <system_error>

namespace Engine {

nlohmann::json ParseJson(std::string_view text, int maxDepth) {
    // the callback sees each container open with the number of containers around it
    const nlohmann::json::parser_callback_t bounded = [maxDepth](int depth, nlohmann::json::parse_event_t event,
                                                                 nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        // The outermost container opens at depth 0, so maxDepth 2 accepts [[1]] and stops [[[1]]]
        // at its third bracket. Throwing here ends the parse before the deeper tree is built.
        if (opens && depth >= maxDepth)
            throw JsonError(JsonError::Kind::Malformed,
                            "the document is nested deeper than " + std::to_string(maxDepth) + " levels");
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), bounded);
    } catch (const nlohmann::json::exception& e) {
        // Only the library's exceptions are translated; the JsonError thrown by the callback is no
        // such type and passes through unchanged.
        throw JsonError(JsonError::Kind::Malformed, e.what());
    }
}

nlohmann::json ReadJsonFile(const std::filesystem::path& file, int maxDepth) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw JsonError(JsonError::Kind::Unreadable, "it does not exist");
    if (!std::filesystem::is_regular_file(status))
        throw JsonError(JsonError::Kind::Unreadable, "it is not a regular file");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxJsonFileSize)
        throw JsonError(JsonError::Kind::Unreadable, "it is larger than " + std::to_string(kMaxJsonFileSize) + " bytes");
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // A file that shrank since its size was taken gives a short read and fails here. An empty file
    // reads successfully and is then rejected by the parser as Malformed.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size())))
        throw JsonError(JsonError::Kind::Unreadable, "it cannot be read");
    return ParseJson(text, maxDepth);
}

std::string DumpJson(const nlohmann::json& document, int indent) {
    return document.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Engine
