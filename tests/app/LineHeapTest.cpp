// A warmed line effect's bursts, rebuild, replay and drawing included, take nothing from the
// heap, counted at malloc.
#include <gtest/gtest.h>

#include <functional>

#include "CircuitFlowLines.h"
#include "CyberCircuitLines.h"
#include "measure/HeapCount.h"
#include "LightningLines.h"
#include "backends/null/NullBackend.h"
#include "core/Stage.h"
#include "render/Camera.h"
#include "runtime/Random.h"

namespace ts {
namespace {

// Runs each kind of line effect on a stage of its own until its storage has grown to what it
// needs, then counts the allocations of a few more bursts. The counter covers the calling thread,
// which also steps the stage. Reading the counter before and after gives the difference that must
// be zero, and the renderer and child count show that the lines were reused.
TEST(LineHeap, AWarmedEffectBurstsAndDrawsWithoutAllocating) {
    // Without a working counter the difference would prove nothing, so the test is skipped instead
    // of passing.
    if (!HeapCounted()) GTEST_SKIP() << "this build counts no allocations";
    struct Case {
        const char* what;
        std::function<LineEffect*(GameObject&)> add;
    };
    // Each function returns the common base, so one loop can drive effects of different types.
    const Case cases[] = {
        {"lightning", [](GameObject& go) { return go.AddComponent<LightningLines>(); }},
        {"lightning in directions",
         [](GameObject& go) {
             auto* fx = go.AddComponent<LightningLines>();
             fx->emitMode = LightningLines::EmitMode::Directional;
             fx->directionCount = 3;
             fx->directionSpread = LightningLines::DirectionSpreadMode::Random;
             return fx;
         }},
        {"circuit rings", [](GameObject& go) { return go.AddComponent<CircuitFlowLines>(); }},
        {"circuit grid",
         [](GameObject& go) {
             auto* fx = go.AddComponent<CyberCircuitLines>();
             fx->snapToGrid = true;
             return fx;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded anew for each case, so its random shapes do not depend on the cases before it.
        Random::Seed(5);
        Stage stage;
        InstallNullBackend(stage);
        stage.Play();
        GameObject* cam = stage.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().setLocalPosition({0, 0, -10});
        cam->AddComponent<Camera>();
        LineEffect* fx = c.add(*stage.CreateObject("Fx"));
        // Warm: bursts as the transformation fires them, each drawn through passes of its lines.
        const auto bursts = [&](int n) {
            for (int i = 0; i < n; ++i) {
                fx->Regenerate();
                fx->Play();
                stage.Step(0.5);
            }
        };
        bursts(20);
        const Renderer* first = fx->lines()[0]->lr.get();
        const size_t children = fx->transform().childCount();
        // Read last, right before the measured bursts, so the setup above is not counted.
        const size_t before = HeapAllocationsOfThisThread();
        bursts(6);
        EXPECT_EQ(HeapAllocationsOfThisThread() - before, 0u);
        EXPECT_EQ(fx->lines()[0]->lr.get(), first);
        EXPECT_EQ(fx->transform().childCount(), children);
    }
}

}  // namespace
}  // namespace ts
