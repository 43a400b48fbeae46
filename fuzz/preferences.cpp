// The preferences file, read at the start (a broken one is moved aside, so it is written anew
// each time).
#include "Scratch.h"
#include "backends/null/NullBackend.h"
#include "content/Preferences.h"
#include "core/Stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::Stage stage;
    ts::Preferences::Install(stage, ts::fuzz::WriteInput("preferences.json", data, size));
    return 0;
}
