#pragma once
// The persistent preferences store: integers, floats and texts per key. Reading an absent key (or
// one stored with another type) gives the reader's default. Backed by one JSON file, rewritten
// atomically (temporary file, flush, rename) at the end of any frame that changed it. A corrupt
// regular file is logged and moved aside, never overwritten in place; a path that is no regular
// file (a directory, a device) or cannot be written is logged and left as it is, and the store
// then lives in memory only. Texts are stored as well-formed UTF-8 (Utf8.h repairs them); floats
// only when finite, as JSON has no other kind.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class Prefs {
public:
    /// An in-memory store (tests, --prefs none).
    Prefs() = default;
    /// A store kept in `file`; loads it now.
    explicit Prefs(std::filesystem::path file);

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the file now when anything changed. Returns false (logged) when writing failed.
    bool Save();
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

    /// The default location: $XDG_CONFIG_HOME/ruckmoor/prefs.json, else ~/.config/ruckmoor/prefs.json.
    static std::filesystem::path DefaultFile();

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    void SetAside(const std::string& why);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool writable_ = true;  ///< false: the path is no usable preferences file; Save refuses
};

}  // namespace Engine
