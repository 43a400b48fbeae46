/*
 * Loads a stage on a headless backend under a log capture, then turns the captured warnings and
 * errors into a report. Split takes each log message apart into file, JSON pointer and text; Check
 * counts the results, prints them as lines or as JSON, and derives the exit status from the
 * counts.
 */
#include "Check.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/sdl/SdlBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "runtime/Log.h"

namespace ts {
namespace {

struct Problem {
    std::string file, pointer, level, message;
};

// Load messages read "file: /json/pointer: message"; a file that cannot be decoded reads
// "file: message".
Problem Split(const LogEntry& e) {
    Problem p;
    p.level = e.level == LogLevel::warning ? "warning" : "error";
    const std::string& m = e.message;
    // "a.json: /x/0: bad" gives file "a.json", pointer "/x/0" and message "bad"; "a.json: bad"
    // leaves the pointer empty. A message without ": " is kept whole, with no file.
    const size_t fileEnd = m.find(": ");
    if (fileEnd == std::string::npos) {
        p.message = m;
        return p;
    }
    p.file = m.substr(0, fileEnd);
    size_t rest = fileEnd + 2;
    // `rest` is at most the length of the message, where compare finds no slash and does not
    // throw.
    if (m.compare(rest, 1, "/") == 0) {
        const size_t pointerEnd = m.find(": ", rest);
        // A slash with no further ": " is not taken for a pointer: it stays in the message.
        if (pointerEnd != std::string::npos) {
            p.pointer = m.substr(rest, pointerEnd - rest);
            rest = pointerEnd + 2;
        }
    }
    p.message = m.substr(rest);
    return p;
}

}  // namespace

int Check(const Options& o) {
    std::vector<Problem> problems;
    {
        // Everything the backend and the loader log while the stage loads is what a run would
        // show; the console stays quiet so that each problem is printed once, here.
        LogCapture capture;
        Stage stage;
        SdlOptions so;
        so.headless = true;
        so.width = o.width;
        so.height = o.height;
        so.threads = o.threads;
        std::string error;
        std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, so, error);
        if (!backend) {
            std::fprintf(stderr, "toystage: %s\n", error.c_str());
            return kExitFailed;
        }
        LoadStage(stage, o.stageDir);
        // Shut down before the entries are read, so that anything logged on the way out is counted
        // too.
        backend.reset();
        for (const LogEntry& e : capture.entries())
            if (e.level != LogLevel::info) problems.push_back(Split(e));
    }
    size_t errors = 0, warnings = 0;
    for (const Problem& p : problems) ++(p.level == "error" ? errors : warnings);
    if (o.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Problem& p : problems)
            list.push_back({{"file", p.file}, {"pointer", p.pointer}, {"level", p.level}, {"message", p.message}});
        std::printf("%s\n", list.dump(2).c_str());
    } else {
        for (const Problem& p : problems)
            std::printf("%s: %s%s%s%s\n", p.file.c_str(), p.pointer.c_str(), p.pointer.empty() ? "" : ": ",
                        p.level == "warning" ? "warning: " : "", p.message.c_str());
        std::printf("%zu error%s, %zu warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                    warnings == 1 ? "" : "s");
    }
    // Two warnings and no error give kExitOk, or kExitFailed under strict; one error fails either
    // way.
    return errors || (o.strict && warnings) ? kExitFailed : kExitOk;
}

}  // namespace ts
