/*
 * Holds typed values in a sorted map and mirrors them to one JSON file. The constructor loads the
 * file once; setters then change only the map and raise dirty_, and Save writes the whole map when
 * that flag is up. Load decides whether the path may be used at all: it clears writable_ for a
 * path that must be left alone, and Save then refuses. Problems are logged rather than thrown, so
 * the game runs on with what is in memory.
 */
#include "engine/core/Prefs.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace Engine {

namespace {
std::filesystem::path ConfigHome() {
    // A variable that is set but empty counts as unset, otherwise the path would become relative
    // to the working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config";
    return std::filesystem::current_path();
}

// The form on disk: { "key": { "int": 5 } | { "float": 1.0 } | { "text": "..." } }
nlohmann::json Encode(const std::variant<int, float, std::string>& v) {
    // The type is stored as the inner key, because a bare number could not tell an int from a
    // float on the next load.
    if (auto* i = std::get_if<int>(&v)) return {{"int", *i}};
    if (auto* f = std::get_if<float>(&v)) return {{"float", *f}};
    return {{"text", std::get<std::string>(v)}};
}

// JSON has no infinity: a float that does not fit would come back as null, and the store as corrupt.
bool FitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }

void MoveAside(const std::filesystem::path& file) {
    std::error_code ec;
    auto aside = file;
    // Appends to the full name: prefs.json becomes prefs.json.corrupt. The rename replaces a file
    // left there by an earlier corruption.
    aside += ".corrupt";
    std::filesystem::rename(file, aside, ec);
    if (ec)
        LogError("Prefs: could not move " + file.string() + " aside: " + ec.message());
    else
        LogError("Prefs: the unreadable store was moved to " + aside.string());
}
}  // namespace

std::filesystem::path Prefs::DefaultFile() { return ConfigHome() / "ruckmoor" / "prefs.json"; }

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void Prefs::Load() {
    std::error_code ec;
    const auto status = std::filesystem::status(file_, ec);
    // A missing file is a normal first start, and an empty path ends here too. The map stays empty
    // and nothing is logged.
    if (!std::filesystem::exists(status)) return;
    if (!std::filesystem::is_regular_file(status)) {
        // a directory or a device is somebody else's: never read, moved or replaced
        LogError("Prefs: " + file_.string() + " is not a regular file; preferences are kept in memory only");
        writable_ = false;
        return;
    }
    try {
        const auto doc = ReadJsonFile(file_);
        if (!doc.is_object()) throw std::runtime_error("the document is not a JSON object");
        // Entries collect in a local map and replace values_ only after the last one passed, so
        // one bad entry rejects the whole file and never leaves a half-loaded store.
        std::map<std::string, Value, std::less<>> loaded;
        for (const auto& [key, entry] : doc.items()) {
            // Exactly one member is allowed, so an entry such as {"int": 5, "text": "a"} is
            // refused rather than read by whichever type is tested first.
            if (!entry.is_object() || entry.size() != 1) throw std::runtime_error("bad entry for key " + key);
            if (auto it = entry.find("int"); it != entry.end() && it->is_number_integer())
                loaded[key] = it->get<int>();
            else if (auto f = entry.find("float"); f != entry.end() && f->is_number() && FitsFloat(f->get<double>()))
                loaded[key] = static_cast<float>(f->get<double>());
            else if (auto t = entry.find("text"); t != entry.end() && t->is_string())
                loaded[key] = t->get<std::string>();
            else
                throw std::runtime_error("bad entry for key " + key);
        }
        values_ = std::move(loaded);
    } catch (const JsonError& e) {
        // Unreadable says nothing about the content, so the file stays where it is and saving is
        // turned off. Malformed content goes to SetAside instead.
        if (e.kind == JsonError::Kind::Unreadable) {
            LogError("Prefs: " + file_.string() + ": " + e.what() + "; preferences are kept in memory only");
            writable_ = false;
            return;
        }
        SetAside(e.what());
    } catch (const std::exception& e) {
        SetAside(e.what());
    }
}

void Prefs::SetAside(const std::string& why) {
    LogError("Prefs: " + file_.string() + " is corrupt (" + why + ")");
    // moving needs write access to the file's folder; without it nothing on disk changes
    if (::access(file_.parent_path().empty() ? "." : file_.parent_path().c_str(), W_OK) != 0) {
        LogError("Prefs: " + file_.string() + " cannot be written; preferences are kept in memory only");
        writable_ = false;
        return;
    }
    // writable_ stays true, so the next change can create a new file under the original name.
    MoveAside(file_);
}

int Prefs::GetInt(std::string_view key, int fallback) const {
    // The map's transparent comparison looks the view up without building a string.
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // There is no conversion: a key stored with SetInt gives the fallback here, even though its
    // number would fit.
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string Prefs::GetString(std::string_view key, std::string fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

void Prefs::SetInt(std::string_view key, int value) {
    // The assignment also replaces the type, so a key that held a text becomes an int. The old
    // value is not compared, so setting an equal value still causes a rewrite.
    values_[std::string(key)] = value;
    dirty_ = true;
}
void Prefs::SetFloat(std::string_view key, float value) {
    // Infinity and NaN are refused before the map is touched; the key keeps its earlier value and
    // dirty_ is unchanged.
    if (!FitsFloat(value)) {
        LogError("Prefs: " + std::string(key) + " is not set: the value is not a finite number");
        return;
    }
    values_[std::string(key)] = value;
    dirty_ = true;
}
void Prefs::SetString(std::string_view key, std::string value) {
    values_[std::string(key)] = RepairUtf8(value);
    dirty_ = true;
}
bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
void Prefs::DeleteKey(std::string_view key) {
    // Deleting an absent key leaves dirty_ alone and so costs no write.
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}
void Prefs::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

bool Prefs::Save() {
    if (!dirty_) return true;
    // An in-memory store has nothing to write; the flag is cleared as if the save had been done.
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!writable_) {
        LogError("Prefs: " + file_.string() + " is not written: it is not a usable preferences file");
        dirty_ = false;  // said once per change, not once per frame
        return false;
    }
    // Starts as an object explicitly: a default value is null, and an emptied store saved as null
    // would be rejected as corrupt by Load.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = Encode(value);
    const std::string text = DumpJson(doc, 2) + "\n";

    std::error_code ec;
    // The error is not checked here, because a folder that could not be made lets the open below
    // fail and be logged.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // The temporary file sits beside the target, since rename replaces a file in one step only
    // within the same file system.
    auto temp = file_;
    temp += ".tmp";
    // Readable and writable by the owner only; O_TRUNC discards what an interrupted save may have
    // left.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogError("Prefs: cannot write " + temp.string());
        // dirty_ stays set, so a later Save tries again.
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        // A write may take fewer bytes than asked: of 5000 bytes it may accept 4096, and the next
        // pass sends the other 904.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data is flushed before the rename; otherwise a power loss could leave the final name
    // pointing at incomplete content.
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    // The rename runs only after a complete flush. On failure the previous file is untouched, the
    // temporary one is removed and dirty_ remains set.
    if (!ok || std::rename(temp.c_str(), file_.c_str()) != 0) {
        LogError("Prefs: writing " + file_.string() + " failed");
        std::filesystem::remove(temp, ec);
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace Engine
