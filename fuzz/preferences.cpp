// The preferences file, read at the start (a broken one is moved aside, so it is written anew
// each time). The copies moved aside are cleared after each input: left to pile up, they made
// every later start walk past all of them (the store looks for stale temporaries beside its
// file, and for a free name to move a broken one to), and the run slowed to a crawl.
#include "Scratch.h"
#include "backends/null/NullBackend.h"
#include "content/Preferences.h"
#include "core/Stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        ts::Stage stage;
        ts::Preferences::Install(stage, ts::fuzz::WriteInput("preferences.json", data, size));
    }
    ts::fuzz::ClearScratch();
    return 0;
}
