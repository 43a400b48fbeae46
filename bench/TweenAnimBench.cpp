// Per-frame cost of 1,000 running tweens and of 1,000 running animators moving sprites, drawn
// on the null backend, and the heap allocations a frame makes once they run (counted at
// malloc): both must be 0.
#include <benchmark/benchmark.h>

#include "measure/HeapCount.h"
#include "anim/Animator.h"
#include "anim/Animators.h"
#include "anim/ControllerFile.h"
#include "backends/null/NullBackend.h"
#include "core/Stage.h"
#include "render/Camera.h"
#include "render/SpriteRenderer.h"
#include "reflect/LoadContext.h"
#include "tween/Tween.h"
#include "tween/Tweener.h"

namespace {

constexpr int kCount = 1000;

// A stage on the null backend with a camera, and a sprite for the moving objects to show.
std::shared_ptr<ts::Sprite> Drawn(ts::Stage& stage) {
    ts::InstallNullBackend(stage);
    ts::GameObject* eye = stage.CreateObject("Main Camera");
    eye->tag = "MainCamera";
    eye->transform().setLocalPosition({0, 0, -10});
    eye->AddComponent<ts::Camera>();
    auto sprite = std::make_shared<ts::Sprite>();
    sprite->pixelWidth = sprite->pixelHeight = 32;
    return sprite;
}

void Show(ts::GameObject& go, const std::shared_ptr<ts::Sprite>& sprite) {
    go.AddComponent<ts::SpriteRenderer>()->sprite = sprite;
}

// Runs frames of `stage` as the benchmark's iterations and reports allocations per frame.
void RunFrames(benchmark::State& st, ts::Stage& stage) {
    for (int i = 0; i < 10; ++i) stage.RunFrame(ts::Stage::kFixedStep);  // past every first frame
    size_t before = ts::HeapAllocations();
    for (auto _ : st) stage.RunFrame(ts::Stage::kFixedStep);
    st.counters["allocs/frame"] = double(ts::HeapAllocations() - before) / double(st.iterations());
}

void BM_Tweens1000(benchmark::State& st) {
    ts::Stage stage;
    const std::shared_ptr<ts::Sprite> sprite = Drawn(stage);
    stage.Play();
    for (int i = 0; i < kCount; ++i) {
        ts::GameObject* go = stage.CreateObject("t");
        Show(*go, sprite);
        ts::Transform& t = go->transform();
        const float forever = 1e6f;  // seconds: every tween runs through the whole benchmark
        switch (i % 4) {
            case 0:
                ts::Tween::Move(t, {1, 2, 0}, forever).OnComplete([] {});
                break;
            case 1:
                ts::Tween::LocalMove(t, {1, 2, 0}, forever).SetDelay(0.05f);
                break;
            case 2:
                ts::Tween::Scale(t, {2, 2, 2}, forever).SetEase(ts::Ease::inOutQuad);
                break;
            case 3:
                ts::Tween::Sequence(stage).Append(ts::Tween::LocalMove(t, {0, 1, 0}, forever)).AppendCallback([] {});
                break;
        }
    }
    RunFrames(st, stage);
    st.counters["running"] = double(stage.service<ts::Tweener>()->RunningCount());
}
BENCHMARK(BM_Tweens1000);

constexpr const char* kController = R"({
  "triggers": ["go"],
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Go", "clip": "go", "next": "Idle"}],
  "transitions": [{"from": "*", "trigger": "go", "to": "Go"}],
  "clips": {
    "idle": {"loop": true, "curves": [
      {"property": "position", "keys": [[0, [0, 0]], [0.5, [0, 0.2]], [1, [0, 0]]]},
      {"path": "Body", "property": "scale", "keys": [[0, 1], [0.5, 1.1], [1, 1]]},
      {"path": "Body", "property": "rotation", "keys": [[0, 0], [1, 360]]}]},
    "go": {"curves": [{"property": "position.x", "keys": [[0, 0], [0.5, 1]]}]}
  }
})";

void BM_Animators1000(benchmark::State& st) {
    ts::Stage stage;
    const std::shared_ptr<ts::Sprite> sprite = Drawn(stage);
    ts::LoadContext ctx(stage, "bench.controller.json", ".");
    std::shared_ptr<ts::AnimatorController> controller = ts::ReadAnimatorController(kController, ctx);
    stage.Play();
    for (int i = 0; i < kCount; ++i) {
        ts::GameObject* go = stage.CreateObject("a");
        Show(*stage.CreateObject("Body", &go->transform()), sprite);
        go->AddComponent<ts::Animator>()->controller = controller;
    }
    RunFrames(st, stage);
    st.counters["running"] = double(stage.service<ts::Animators>()->RunningCount());
}
BENCHMARK(BM_Animators1000);

}  // namespace
