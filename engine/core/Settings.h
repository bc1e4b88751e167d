#pragma once
// Settings: values the game takes from config.json (beside the prefs file, or --config) and from
// command-line flags, which win. Every module declares its settings with a default; a setting
// marked secret is never written to the log (Describe shows "<secret>").
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

class Settings {
public:
    /// Reads a JSON object of settings; a missing file is fine, a malformed one is logged.
    bool LoadFile(const std::filesystem::path& file);
    void Set(std::string_view key, nlohmann::json value);
    bool Has(std::string_view key) const;

    std::string GetString(std::string_view key, std::string fallback = {}) const;
    int GetInt(std::string_view key, int fallback) const;
    double GetDouble(std::string_view key, double fallback) const;
    bool GetBool(std::string_view key, bool fallback) const;

    void MarkSecret(std::string_view key) { secrets_.insert(std::string(key)); }
    bool IsSecret(std::string_view key) const { return secrets_.count(std::string(key)) > 0; }
    /// "key=value", or "key=<secret>" for secrets: safe to log.
    std::string Describe(std::string_view key) const;

private:
    const nlohmann::json* Find(std::string_view key) const;
    std::map<std::string, nlohmann::json, std::less<>> values_;
    std::set<std::string> secrets_;
};

}  // namespace Engine
