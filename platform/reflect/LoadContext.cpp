/*
 * Gathers the problems found while a stage file is read, resolves object paths for its readers,
 * and holds back work that needs other objects to exist. Errors and warnings take one route, which
 * formats, logs and keeps a line until the shared limit is reached and only counts after that.
 * Finish turns those counts into closing lines, so it belongs after the last report, including
 * reports from deferred work.
 */
#include "reflect/LoadContext.h"

#include <algorithm>

#include "core/Stage.h"
#include "reflect/JsonText.h"
#include "reflect/NearestName.h"
#include "runtime/Log.h"

namespace ts {

std::string LoadContext::Place(const std::string& where) const {
    return where.empty() ? "/" : document_ ? NamedPlace(*document_, where) : where;
}

void LoadContext::Report(LogLevel level, const std::string& where, const std::string& message,
                         std::vector<std::string>& into) {
    // The limit covers both lists together: after 60 warnings and 40 errors, the next problem of
    // either level is only counted. Leaving here also skips the cost of working out its place.
    if (errors_.size() + warnings_.size() >= kProblemsKept) {
        Hidden& hidden = level == LogLevel::warning ? hiddenWarnings_ : hiddenErrors_;
        // Without a quote, find gives npos and the whole message is the kind.
        const std::string kind = message.substr(0, message.find('\''));
        if (hidden.count++ == 0)
            hidden.kind = kind;
        else if (kind != hidden.kind)
            hidden.oneKind = false;
        return;
    }
    std::string line = file_ + ": " + Place(where) + ": " + message;
    Log::Write(level, line);
    into.push_back(std::move(line));
}

void LoadContext::Error(const std::string& where, const std::string& message) {
    Report(LogLevel::error, where, message, errors_);
}

void LoadContext::Warning(const std::string& where, const std::string& message) {
    Report(LogLevel::warning, where, message, warnings_);
}

void LoadContext::Finish() {
    const auto tell = [&](Hidden& hidden, LogLevel level, const char* what, std::vector<std::string>& into) {
        if (hidden.count == 0) return;
        std::string line = file_ + ": and " + std::to_string(hidden.count) + " more " + what +
                           (hidden.oneKind ? " of the same kind" : "") + " (only the first " +
                           std::to_string(kProblemsKept) + " are shown)";
        Log::Write(level, line);
        // Pushed past the limit on purpose, so a list can end up longer than kProblemsKept. The
        // reset below keeps a second call from repeating the line.
        into.push_back(std::move(line));
        hidden = {};
    };
    tell(hiddenErrors_, LogLevel::error, hiddenErrors_.count == 1 ? "error" : "errors", errors_);
    tell(hiddenWarnings_, LogLevel::warning, hiddenWarnings_.count == 1 ? "warning" : "warnings", warnings_);
}

GameObject* LoadContext::FindObject(std::string_view path) const { return stage_.Find(path); }

// Follows the path while its names match and mends only the first that does not. For "Devise/Top"
// with a root "Device", it tries "Device/Top" and offers it only if that whole path resolves, so a
// second wrong name yields nothing.
std::string LoadContext::SuggestPath(std::string_view path) const {
    const bool fromTemplates = path.starts_with('@');
    const std::vector<Transform*>* level = fromTemplates ? &stage_.templates() : &stage_.roots();
    size_t start = fromTemplates ? 1 : 0;
    while (start <= path.size()) {
        // The last name has no slash after it: the end is held to the path's size, and the next
        // start lies beyond it, which ends the loop.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        const Transform* next = nullptr;
        for (const Transform* t : *level)
            if (t->gameObject().name == name) {
                next = t;
                break;
            }
        if (!next) {
            std::vector<std::string_view> known;
            for (const Transform* t : *level) known.push_back(t->gameObject().name);
            const std::string_view nearest = NearestName(name, known);
            if (nearest.empty()) return {};
            std::string mended =
                std::string(path.substr(0, start)) + std::string(nearest) + std::string(path.substr(end));
            return stage_.Find(mended) ? " (did you mean '" + mended + "'?)" : std::string();
        }
        level = &next->children();
        start = end + 1;
    }
    return {};
}

void LoadContext::RunDeferred() {
    // Deferred work may defer more (a record inside a list): run until none is left.
    while (!deferred_.empty()) {
        // Moved out first, because running work may append to deferred_ and would upset a loop
        // over it. What it adds waits for the next round.
        auto work = std::move(deferred_);
        deferred_.clear();
        for (auto& f : work) f();
    }
}

}  // namespace ts
