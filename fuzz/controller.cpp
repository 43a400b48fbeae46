// An animation controller file.
#include "Scratch.h"
#include "anim/ControllerFile.h"
#include "core/Stage.h"
#include "reflect/LoadContext.h"

// A stage and context made anew for each input keep one parse's changes to them from reaching the
// next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::Stage stage;
    ts::LoadContext ctx(stage, "a.controller.json", ts::fuzz::Scratch());
    ts::ReadAnimatorController(ts::fuzz::Text(data, size), ctx);
    return 0;
}
