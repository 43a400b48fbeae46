/*
 * Collects the errors and warnings of one stage file, suggests corrections for object paths, and
 * runs work put off during loading. Both kinds of message go through Report, which logs the line
 * and keeps the same text in the matching list. Deferred work runs only when RunDeferred is
 * called, so that call belongs after the objects it refers to exist.
 */
#include "reflect/LoadContext.h"

#include <algorithm>

#include "core/Stage.h"
#include "reflect/JsonText.h"
#include "reflect/NearestName.h"
#include "runtime/Log.h"

namespace ts {

void LoadContext::Report(LogLevel level, const std::string& where, const std::string& message,
                         std::vector<std::string>& into) {
    const std::string place = where.empty() ? "/" : document_ ? NamedPlace(*document_, where) : where;
    std::string line = file_ + ": " + place + ": " + message;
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

// Follows the path down until a name has no match, then mends that name alone: "Devise/Top"
// becomes "Device/Top" if the roots hold "Device".
std::string LoadContext::SuggestPath(std::string_view path) const {
    const bool fromTemplates = path.starts_with('@');
    const std::vector<Transform*>* level = fromTemplates ? &stage_.templates() : &stage_.roots();
    size_t start = fromTemplates ? 1 : 0;
    // The `<=` lets a path ending in '/' be checked for its empty last name; after a matched last
    // name, `start` is size + 1 and the loop ends.
    while (start <= path.size()) {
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
            // The rest of the path was not checked yet, so the suggestion is made only if the
            // whole mended path finds an object.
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
        // The list is moved out first because a running function may call Defer, which would
        // invalidate a loop over deferred_. New work waits for the next round.
        auto work = std::move(deferred_);
        deferred_.clear();
        for (auto& f : work) f();
    }
}

}  // namespace ts
