/*
 * Keeps settings as JSON values in one map and converts them when they are read. LoadFile fills in
 * missing keys while Set overwrites, so a value given through Set wins whichever runs first. The
 * getters share Find and return the fallback silently for an absent key; the integer, double and
 * bool getters log a value they cannot convert. Those three also accept text, parsed strictly.
 */
#include "engine/core/Settings.h"

#include <cmath>

#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"

namespace Engine {

bool Settings::LoadFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload does not throw; a failed check returns false and is treated like a
    // missing file.
    if (!std::filesystem::exists(file, ec)) return true;
    try {
        const auto doc = ReadJsonFile(file);
        if (!doc.is_object()) throw std::runtime_error("the document is not a JSON object");
        for (const auto& [key, value] : doc.items())
            if (!values_.count(key)) values_[key] = value;  // flags given earlier win
        return true;
    } catch (const std::exception& e) {
        LogError("Config: " + file.string() + " is unusable (" + e.what() + "); defaults are used");
        return false;
    }
}

void Settings::Set(std::string_view key, nlohmann::json value) { values_[std::string(key)] = std::move(value); }

bool Settings::Has(std::string_view key) const { return Find(key) != nullptr; }

const nlohmann::json* Settings::Find(std::string_view key) const {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string Settings::GetString(std::string_view key, std::string fallback) const {
    const auto* v = Find(key);
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return v->dump();
    return fallback;
}

int Settings::GetInt(std::string_view key, int fallback) const {
    const auto* v = Find(key);
    if (!v) return fallback;
    // A JSON 3.0 is stored as a floating-point number, so it is refused here and ends in the
    // fallback.
    if (v->is_number_integer()) return v->get<int>();
    if (v->is_string()) {
        try {
            size_t used = 0;
            const int parsed = std::stoi(v->get<std::string>(), &used);
            // The whole text must be used: "12px" parses as 12 after two of four characters and is
            // refused. Text that is no number or overflows int throws and also ends in the
            // fallback.
            if (used == v->get<std::string>().size()) return parsed;
        } catch (...) {
        }
    }
    // The message names the key but not the stored value, which may be secret.
    LogError("Config: setting " + std::string(key) + " is not an integer; using " + std::to_string(fallback));
    return fallback;
}

double Settings::GetDouble(std::string_view key, double fallback) const {
    const auto* v = Find(key);
    if (!v) return fallback;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) {
        try {
            size_t used = 0;
            const double parsed = std::stod(v->get<std::string>(), &used);
            // "nan" and "inf" parse too; no setting means either
            if (used == v->get<std::string>().size() && std::isfinite(parsed)) return parsed;
        } catch (...) {
        }
    }
    LogError("Config: setting " + std::string(key) + " is not a finite number");
    return fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
    const auto* v = Find(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        // The match is case-sensitive, so "True" gives the fallback. The text "1" is accepted, but
        // a JSON number 1 is not.
        if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
        if (s == "false" || s == "0" || s == "no" || s == "off") return false;
    }
    LogError("Config: setting " + std::string(key) + " is not true or false");
    return fallback;
}

std::string Settings::Describe(std::string_view key) const {
    // Tested before the lookup, so the output does not even show whether a secret is set.
    if (IsSecret(key)) return std::string(key) + "=<secret>";
    const auto* v = Find(key);
    return std::string(key) + "=" + (v ? (v->is_string() ? v->get<std::string>() : v->dump()) : "<unset>");
}

}  // namespace Engine
