// A stage file loaded on the null backend, then a few frames of it played.
#include "Scratch.h"
#include "backends/null/NullBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::Stage stage;
    ts::InstallNullBackend(stage);
    if (!ts::LoadStageText(stage, ts::fuzz::Text(data, size), "stage.json", ts::fuzz::Scratch()).loaded) return 0;
    stage.Play();
    for (int i = 0; i < 4; ++i) stage.RunFrame(ts::Stage::kFixedStep);
    return 0;
}
