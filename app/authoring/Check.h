#pragma once
#include <string>
#include <vector>

#include "host/Options.h"
#include "runtime/Log.h"

namespace ts {

// One problem found while a stage loads: `place` is the JSON pointer naming the objects and
// components it passes (/templates/25 "NovaCard"/components/6 CyberCard/charColor); both are
// empty for a whole file (a picture that cannot be decoded).
struct Problem {
    std::string file, pointer, place, level, message;
};

// The warnings and errors among `entries`, each made a Problem.
std::vector<Problem> ProblemsOf(const std::vector<LogEntry>& entries);
// "file: place: message", with "warning: " before the message of a warning.
std::string ProblemLine(const Problem& p);
// "N errors, M warnings".
std::string ProblemCount(const std::vector<Problem>& problems);

// A run's report of its stage's load: each problem as `toystage check` prints it (info lines as
// the console shows them) and, when there are any, "N errors, M warnings in <stage>", so that a
// run shows the author what check would.
std::string LoadReport(const std::vector<LogEntry>& entries, const std::string& stageDir);

// The problems of the stage that `options` names, found by loading it headless as a run does,
// without playing it; false, with `error`, when the headless backend cannot start.
bool CheckStage(const Options& options, std::vector<Problem>& problems, std::string& error);

// `toystage check`: prints every problem of the stage, one line each, then a count (or, with
// --json, a list of {file, pointer, place, level, message}). The exit status is kExitOk when
// clean, kExitFailed with errors (or with warnings under --strict).
int Check(const Options& options);

}  // namespace ts
