#include "authoring/Check.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "backends/sdl/SdlBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "reflect/JsonText.h"

namespace ts {
namespace {

// Load messages read "file: place: message"; a file that cannot be decoded reads
// "file: message".
Problem Split(const LogEntry& e) {
    Problem p;
    p.level = e.level == LogLevel::warning ? "warning" : "error";
    const std::string& m = e.message;
    const size_t fileEnd = m.find(": ");
    if (fileEnd == std::string::npos) {
        p.message = m;
        return p;
    }
    p.file = m.substr(0, fileEnd);
    size_t rest = fileEnd + 2;
    if (m.compare(rest, 1, "/") == 0) {
        size_t length = 0;
        p.pointer = PointerOfPlace(std::string_view(m).substr(rest), length);
        if (m.compare(rest + length, 2, ": ") == 0) {
            p.place = m.substr(rest, length);
            rest += length + 2;
        } else {
            p.pointer.clear();
        }
    }
    p.message = m.substr(rest);
    return p;
}

size_t Errors(const std::vector<Problem>& problems) {
    size_t n = 0;
    for (const Problem& p : problems) n += p.level == "error";
    return n;
}

}  // namespace

std::vector<Problem> ProblemsOf(const std::vector<LogEntry>& entries) {
    std::vector<Problem> problems;
    for (const LogEntry& e : entries)
        if (e.level != LogLevel::info) problems.push_back(Split(e));
    return problems;
}

std::string ProblemLine(const Problem& p) {
    std::string line = p.file.empty() ? std::string() : p.file + ": ";
    if (!p.place.empty()) line += p.place + ": ";
    if (p.level == "warning") line += "warning: ";
    return line + p.message;
}

std::string ProblemCount(const std::vector<Problem>& problems) {
    const size_t errors = Errors(problems), warnings = problems.size() - errors;
    return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning" : " warnings");
}

std::string LoadReport(const std::vector<LogEntry>& entries, const std::string& stageDir) {
    std::string text;
    for (const LogEntry& e : entries)
        if (e.level != LogLevel::info)
            text += ProblemLine(Split(e)) + "\n";
        else
            text += ConsoleLine(e) + "\n";
    const std::vector<Problem> problems = ProblemsOf(entries);
    if (!problems.empty()) text += ProblemCount(problems) + " in " + stageDir + "\n";
    return text;
}

bool CheckStage(const Options& o, std::vector<Problem>& problems, std::string& error) {
    // Everything the backend and the loader log while the stage loads is what a run would
    // show; the console stays quiet so that each problem is printed once, by the caller.
    LogCapture capture;
    Stage stage;
    SdlOptions so;
    so.headless = true;
    so.width = o.width;
    so.height = o.height;
    so.threads = o.threads;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, so, error);
    if (!backend) return false;
    LoadStage(stage, o.stageDir);
    backend.reset();
    problems = ProblemsOf(capture.entries());
    return true;
}

int Check(const Options& o) {
    std::vector<Problem> problems;
    std::string error;
    if (!CheckStage(o, problems, error)) {
        std::fprintf(stderr, "toystage: %s\n", error.c_str());
        return kExitFailed;
    }
    if (o.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Problem& p : problems)
            list.push_back({{"file", p.file},
                            {"pointer", p.pointer},
                            {"place", p.place},
                            {"level", p.level},
                            {"message", p.message}});
        // A stage's bytes reach the messages as they are: one that is not UTF-8 is written as
        // U+FFFD rather than failing the whole list.
        std::printf("%s\n", list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    } else {
        for (const Problem& p : problems) std::printf("%s\n", ProblemLine(p).c_str());
        std::printf("%s\n", ProblemCount(problems).c_str());
    }
    const bool warnings = problems.size() > Errors(problems);
    return Errors(problems) || (o.strict && warnings) ? kExitFailed : kExitOk;
}

}  // namespace ts
