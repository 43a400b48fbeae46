#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Ref.h"

namespace ts {

enum class LogLevel { info, warning, error, exception };

struct LogEntry {
    LogLevel level;
    std::string message;
    Ref<Object> context;     // may be empty
    std::string contextName;  // the context's name when logged, for messages about dead objects
};

using LogSink = std::function<void(const LogEntry&)>;

// The one log of the process. Sinks are called in the order they were added.
class Log {
public:
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    static void Exception(std::string_view message, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

    static int AddSink(LogSink sink);
    static void RemoveSink(int id);
    // The console sink writes to stderr; it is on unless switched off (tests switch it off).
    static void SetConsole(bool on);
};

const char* ToString(LogLevel level);
// The entry as the console shows it: "[info] short (logged by Top)".
std::string ConsoleLine(const LogEntry& e);

// Keeps every entry logged while it lives; the console stays quiet meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    bool Contains(LogLevel level, std::string_view text) const;  // substring match
    size_t Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int sink_;
    bool wasConsole_;
};

}  // namespace ts
