// An edit of stage.json taken by a stage being designed, in place: what can be, and what needs
// the stage built again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LineRendererFollow.h"
#include "authoring/SettingsEdits.h"
#include "backends/null/NullBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "render/LineRenderer.h"
#include "runtime/Log.h"

namespace ts {
namespace {

using Json = nlohmann::json;

// The pointers in the tests count into these lists: /objects/3 is Line, and its components 0 to 3
// are the renderer, the follower, the ping-pong and the sprite. A new entry put anywhere but at
// the end shifts them.
const Json kStage = Json::parse(R"({"objects": [
  {"name": "A", "position": [1, 2, 0]},
  {"name": "B", "position": [-4, 0.5, 0]},
  {"name": "C", "position": [0, -3, 0]},
  {"name": "Line", "components": [{"type": "LineRenderer", "useWorldSpace": true},
                                  {"type": "LineRendererFollow", "startPoint": "A", "endPoint": "B"},
                                  {"type": "AlphaPingPong", "speed": 1},
                                  {"type": "SpriteRenderer"}]}
]})");

class Designed : public ::testing::Test {
protected:
    void SetUp() override {
        InstallNullBackend(stage);
        ASSERT_TRUE(LoadStageText(stage, kStage.dump(), "stage.json", ".").errors.empty());
        stage.RunDesignFrame();
    }
    // Works on a copy, so kStage stays the "before" of each comparison. Assigning through a
    // pointer also creates what is not there: /objects/4 is one past the last object and adds a
    // fifth.
    Json Edited(const char* pointer, Json value) {
        Json j = kStage;
        j[Json::json_pointer(pointer)] = std::move(value);
        return j;
    }

    LogCapture log;
    Stage stage;
    SettingsEdits edits;
};

TEST_F(Designed, AFieldEditReachesItsComponentInPlaceAndItsReaction) {
    // Taken before the edit, so that it goes empty if Apply replaces the object instead of
    // changing it.
    Ref<GameObject> line(stage.Find("Line"));
    ASSERT_TRUE(edits.Find(stage, kStage, Edited("/objects/3/components/1/endPoint", "C")));
    EXPECT_EQ(edits.count(), 1u);
    ASSERT_TRUE(edits.Apply(stage, "stage.json", "."));
    ASSERT_TRUE(line) << "not rebuilt";
    EXPECT_EQ(line->GetComponent<LineRendererFollow>()->endPoint.get(), &stage.Find("C")->transform());
    const LineRenderer* lr = line->GetComponent<LineRenderer>();
    ASSERT_EQ(lr->positionCount(), 2);
    // The line ended at B, (-4, 0.5, 0), before the edit. C's position here shows that the points
    // were worked out again, beyond the reference being swapped.
    EXPECT_EQ(lr->positions[1], (Vector3{0, -3, 0})) << "the line was updated by its reaction";
}

TEST_F(Designed, WhatOnlyARebuildShows) {
    const struct {
        const char* what;
        Json after;
    } needRebuild[] = {
        {"an object renamed", Edited("/objects/0/name", "Z")},
        {"an object moved", Edited("/objects/1/position", Json::array({0, 0, 0}))},
        {"a component added", Edited("/objects/0/components", Json::array({Json{{"type", "SpriteRenderer"}}}))},
        {"an object added", Edited("/objects/4", Json{{"name", "D"}})},
        {"a component switched off", Edited("/objects/3/components/1/enabled", false)},
        {"a component of another type", Edited("/objects/3/components/3/type", "AlphaPingPong")},
        {"a template added", Edited("/templates", Json::array({Json{{"name", "T"}}}))},
    };
    // Find alone is called and nothing is applied, so one stage serves each case.
    for (const auto& c : needRebuild) EXPECT_FALSE(edits.Find(stage, kStage, c.after)) << c.what;

    Json backToDefault = kStage;
    backToDefault["objects"][3]["components"][1].erase("endPoint");
    EXPECT_FALSE(edits.Find(stage, kStage, backToDefault)) << "a field left out goes back to a default the file does not give";

    // True means that the edit can be taken in place, not that there is one; count() tells the two
    // apart.
    EXPECT_TRUE(edits.Find(stage, kStage, kStage));
    EXPECT_EQ(edits.count(), 0u) << "the same file again changes nothing";
}

TEST_F(Designed, AnEditOfAComponentWithoutAReactionAsksForARebuild) {
    // Find accepts both edits and Apply is what refuses, so a caller has to heed both results. The
    // sortingOrder is a key that kStage lacks: adding a field is accepted, unlike leaving one out.
    for (const char* pointer : {"/objects/3/components/2/speed", "/objects/3/components/3/sortingOrder"}) {
        ASSERT_TRUE(edits.Find(stage, kStage, Edited(pointer, 3))) << pointer;
        EXPECT_FALSE(edits.Apply(stage, "stage.json", ".")) << pointer;
    }
}

}  // namespace
}  // namespace ts
