#include "reflect/LoadContext.h"

#include "core/Stage.h"
#include "runtime/Log.h"

namespace ts {

void LoadContext::Report(LogLevel level, const std::string& where, const std::string& message,
                         std::vector<std::string>& into) {
    std::string line = file_ + ": " + (where.empty() ? "/" : where) + ": " + message;
    Log::Write(level, line);
    into.push_back(std::move(line));
}

void LoadContext::Error(const std::string& where, const std::string& message) {
    Report(LogLevel::error, where, message, errors_);
}

void LoadContext::Warning(const std::string& where, const std::string& message) {
    Report(LogLevel::warning, where, message, warnings_);
}

GameObject* LoadContext::FindObject(std::string_view path) const { return stage_.Find(path); }

void LoadContext::RunDeferred() {
    // Deferred work may defer more (a record inside a list): run until none is left.
    while (!deferred_.empty()) {
        auto work = std::move(deferred_);
        deferred_.clear();
        for (auto& f : work) f();
    }
}

}  // namespace ts
