// The field path of an `expect` step, read on a small stage with objects, records and lists.
#include "scripting/FieldPath.h"
#include "Scratch.h"
#include "backends/null/NullBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"

namespace {
constexpr const char* kStage = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
   "children": [{"name": "Go", "rect": {"sizeDelta": [200, 100]},
                 "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas", "op": "SetActive", "arg": true}]}]}]},
  {"name": "Device", "children": [{"name": "Top", "components": [{"type": "BoxCollider2D"}]}]}
]})";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the whole run, so later inputs pay only for the read.
    // No frame is ever run on it, so time stands still at the start of play.
    static ts::Stage* stage = [] {
        auto* s = new ts::Stage;
        ts::InstallNullBackend(*s);
        ts::LoadStageText(*s, kStage, "stage.json", ts::fuzz::Scratch());
        s->Play();
        return s;
    }();
    nlohmann::json value;
    std::string error;
    // Comparing the value with itself sends whatever was read, of whatever JSON type, through the
    // comparison too; its answer is not looked at.
    if (ts::ReadField(*stage, ts::fuzz::Text(data, size), value, error)) ts::SameValue(value, value);
    return 0;
}
