// toystage: runs a stage folder in a window, or headless.
#include <cstdio>

#include "authoring/Check.h"
#include "authoring/LayoutCheck.h"
#include "host/Options.h"
#include "host/Run.h"

int main(int argc, char** argv) {
    ts::CommandLine line = ts::ParseCommandLine(argc, argv, TOYSTAGE_DEMO_STAGE);
    if (line.exitCode) {
        std::fputs(line.text.c_str(), *line.exitCode == ts::kExitOk ? stdout : stderr);
        return *line.exitCode;
    }
    if (!line.options.check) return ts::Run(line.options);
    return line.options.layout ? ts::CheckLayouts(line.options) : ts::Check(line.options);
}
