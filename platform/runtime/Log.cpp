/*
 * Turns each message into one LogEntry, prints it to stderr while the console is on, then hands it
 * to the sinks. The sinks, the next id and the console switch sit in one static shared by the
 * whole process. LogCapture is itself such a sink, storing entries until it is destroyed.
 */
#include "runtime/Log.h"

#include <cstdio>
#include <utility>

namespace ts {
namespace {
struct State {
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    bool console = true;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error: return "error";
        case LogLevel::exception: return "exception";
    }
    return "?";
}

std::string ConsoleLine(const LogEntry& e) {
    std::string line = std::string("[") + ToString(e.level) + "] " + e.message;
    if (!e.contextName.empty()) line += " (logged by " + e.contextName + ")";
    return line;
}

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
    // The cast only satisfies Ref's constructor, which reads the handle and leaves the object
    // unchanged.
    LogEntry e{level, std::string(message), Ref<Object>(const_cast<Object*>(context)),
               context ? context->LogName() : std::string()};
    State& s = state();
    if (s.console) std::fprintf(stderr, "%s\n", ConsoleLine(e).c_str());
    for (auto& [id, sink] : s.sinks) sink(e);
}

void Log::Info(std::string_view m, const Object* c) { Write(LogLevel::info, m, c); }
void Log::Warning(std::string_view m, const Object* c) { Write(LogLevel::warning, m, c); }
void Log::Error(std::string_view m, const Object* c) { Write(LogLevel::error, m, c); }
void Log::Exception(std::string_view m, const Object* c) { Write(LogLevel::exception, m, c); }

int Log::AddSink(LogSink sink) {
    State& s = state();
    s.sinks.emplace_back(s.nextId, std::move(sink));
    // Ids count up from 1 and are not handed out again, so removing an old id cannot hit a later
    // sink.
    return s.nextId++;
}

void Log::RemoveSink(int id) {
    auto& v = state().sinks;
    std::erase_if(v, [id](const auto& p) { return p.first == id; });
}

void Log::SetConsole(bool on) { state().console = on; }

LogCapture::LogCapture() : wasConsole_(state().console) {
    // The sink holds this, so the destructor has to remove it before entries_ goes away.
    sink_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
    Log::SetConsole(false);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
    // Puts back the earlier setting instead of switching on, so an inner capture ending first
    // leaves the outer one quiet.
    Log::SetConsole(wasConsole_);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& e : entries_)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& e : entries_) n += e.level == level;
    return n;
}

}  // namespace ts
