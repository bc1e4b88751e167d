/*
 * Builds log entries and fans them out to the sinks registered on a log. The free helpers in the
 * header pick the log through Current, so the same call lands in a device's log during its frame
 * and in the process log elsewhere. A mutex guards the sink list only, not the sinks themselves.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Device.h"

namespace Engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value cast from outside the enumeration.
    return "?";
}

StderrSink::StderrSink(std::string deviceName, LogLevel minimum)
    : deviceName_(std::move(deviceName)), minimum_(minimum) {}

void StderrSink::Write(const LogEntry& entry) {
    if (entry.level < minimum_) return;
    std::string line;
    line.append("[").append(LogLevelName(entry.level)).append("]");
    if (!deviceName_.empty()) line += " " + deviceName_ + ":";
    line += " " + entry.text;
    if (!entry.context.empty()) line += " (" + entry.context + ")";
    line += "\n";
    // The line is assembled first and written with one call, so that lines from several threads do
    // not mix piecewise.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool CaptureSink::Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }

bool CaptureSink::ContainsPrefix(LogLevel level, std::string_view prefix) const {
    return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) {
        // substr stops at the end of the text, so an entry shorter than the prefix compares
        // unequal instead of throwing.
        return e.level == level && std::string_view(e.text).substr(0, prefix.size()) == prefix;
    });
}

size_t CaptureSink::Count(LogLevel level, std::string_view text) const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                             [&](const LogEntry& e) { return e.level == level && e.text == text; }));
}

std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries)
        if (e.level == level) out.push_back(e.text);
    return out;
}

void Log::Write(LogLevel level, std::string_view text, std::string_view context) {
    LogEntry entry{level, std::string(text), std::string(context)};
    // Sinks are called on a copy of the list, after the lock is released. The mutex is not
    // recursive, so a sink that logs or removes itself would otherwise deadlock; the shared
    // pointers keep a sink removed meanwhile alive until its Write returns.
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(mutex_);
        sinks = sinks_;
    }
    for (auto& sink : sinks) sink->Write(entry);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(mutex_);
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

std::shared_ptr<CaptureSink> Log::Capture() {
    auto sink = std::make_shared<CaptureSink>();
    AddSink(sink);
    return sink;
}

Log& Log::Process() {
    static Log* log = [] {
        // Deliberately never deleted: destructors of static objects can still log while the
        // process exits.
        auto* l = new Log();
        l->AddSink(std::make_shared<StderrSink>());
        return l;
    }();
    return *log;
}

Log& Log::Current() {
    if (Device* device = Device::TryCurrent()) return device->log;
    return Process();
}

std::string Printable(std::string_view text, size_t maxLength) {
    std::string out(text.substr(0, maxLength));
    // The cut counts bytes, so it can split a UTF-8 character. With maxLength 3, "ab\ncd" becomes
    // "ab?...". The unsigned cast keeps bytes from 128 up, which a signed char would make negative
    // and so below 32.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return text.size() > maxLength ? out + "..." : out;
}

}  // namespace Engine
