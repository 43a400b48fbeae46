// toystage: runs a stage folder in a window, or headless.
#include <cstdio>

#include "authoring/Check.h"
#include "authoring/LayoutCheck.h"
#include "authoring/Pack.h"
#include "host/Options.h"
#include "host/Run.h"

int main(int argc, char** argv) {
    ts::CommandLine line = ts::ParseCommandLine(argc, argv, TOYSTAGE_DEMO_STAGE);
    // A set exit code ends the program before any mode runs; its text goes to stdout for kExitOk
    // and to stderr otherwise.
    if (line.exitCode) {
        std::fputs(line.text.c_str(), *line.exitCode == ts::kExitOk ? stdout : stderr);
        return *line.exitCode;
    }
    const ts::Options& o = line.options;
    // Pack wins over unpack and both win over check; layout counts only together with check.
    if (o.pack) return ts::Pack(o);
    if (o.unpack) return ts::Unpack(o);
    if (!o.check) return ts::Run(o);
    return o.layout ? ts::CheckLayouts(o) : ts::Check(o);
}
