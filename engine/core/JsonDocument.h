#pragma once
// Reading and writing the JSON documents the game keeps (scenes, build list, prefs, settings,
// reports). Every reader goes through ParseJson, which refuses documents nested deeper
// than a fixed bound before anything recursive (copies, comparisons, our own readers) walks
// them; every writer goes through DumpJson, which never throws on stored text.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

/// Deepest nesting of arrays and objects a document may have; a scene of 60 levels of children
/// still fits.
inline constexpr int kMaxJsonDepth = 128;
/// [Units: bytes] largest file ReadJsonFile reads.
inline constexpr std::uintmax_t kMaxJsonFileSize = 16u << 20;

class JsonError : public std::runtime_error {
public:
    enum class Kind { Unreadable, Malformed };
    JsonError(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
    Kind kind;
};

/// Parses one whole document. Throws JsonError (Malformed) for bad syntax, text that is not
/// UTF-8 or nesting deeper than `maxDepth`.
nlohmann::json ParseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

/// Reads and parses a regular file. Throws JsonError, whose text does not repeat the path:
/// Unreadable (missing, not a regular file, larger than kMaxJsonFileSize, read error) or Malformed.
nlohmann::json ReadJsonFile(const std::filesystem::path& file, int maxDepth = kMaxJsonDepth);

/// The document as text (`indent` < 0: one line). Ill-formed UTF-8 in stored text comes out as
/// U+FFFD instead of an exception.
std::string DumpJson(const nlohmann::json& document, int indent = -1);

}  // namespace Engine
