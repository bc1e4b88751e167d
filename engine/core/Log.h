#pragma once
// The engine's log: three levels, pluggable sinks. Each device has its own; code that runs
// outside any device frame writes to the process log.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
    std::string context;  ///< name of the scene object the message concerns, or empty
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

/// Writes "[level] device: text" lines to standard error, at or above a minimum level.
class StderrSink : public LogSink {
public:
    explicit StderrSink(std::string deviceName = {}, LogLevel minimum = LogLevel::Info);
    void Write(const LogEntry& entry) override;
    void SetMinimum(LogLevel minimum) { minimum_ = minimum; }

private:
    std::string deviceName_;
    LogLevel minimum_;
};

/// Keeps every entry; tests assert exact lines with it.
class CaptureSink : public LogSink {
public:
    void Write(const LogEntry& entry) override { entries.push_back(entry); }
    bool Contains(LogLevel level, std::string_view text) const;
    bool ContainsPrefix(LogLevel level, std::string_view prefix) const;
    size_t Count(LogLevel level, std::string_view text) const;
    std::vector<std::string> Texts(LogLevel level) const;
    void Clear() { entries.clear(); }

    std::vector<LogEntry> entries;
};

class Log {
public:
    void Info(std::string_view text, std::string_view context = {}) { Write(LogLevel::Info, text, context); }
    void Warning(std::string_view text, std::string_view context = {}) { Write(LogLevel::Warning, text, context); }
    void Error(std::string_view text, std::string_view context = {}) { Write(LogLevel::Error, text, context); }
    void Write(LogLevel level, std::string_view text, std::string_view context = {});

    void AddSink(std::shared_ptr<LogSink> sink);
    void RemoveSink(const std::shared_ptr<LogSink>& sink);
    /// Adds and returns a capturing sink (tests).
    std::shared_ptr<CaptureSink> Capture();

    /// The log of the current device, or the process log outside a device frame.
    static Log& Current();
    static Log& Process();

private:
    std::mutex mutex_;  // services may log from their I/O threads
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

inline void LogInfo(std::string_view text, std::string_view context = {}) { Log::Current().Info(text, context); }
inline void LogWarning(std::string_view text, std::string_view context = {}) { Log::Current().Warning(text, context); }
inline void LogError(std::string_view text, std::string_view context = {}) { Log::Current().Error(text, context); }

/// Text from outside made fit for a log line: cut to `maxLength` ("..." marks the cut), control
/// characters shown as '?'.
std::string Printable(std::string_view text, size_t maxLength = 200);

}  // namespace Engine
