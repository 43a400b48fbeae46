/*
 * Checks that a portrait screen puts the values under "portrait" in place of the stage's own, that
 * turning back restores them, and that unusable entries are reported without disturbing the rest.
 * The fixture loads one stage for each test; Turn changes the screen size and steps the stage, and
 * the tests then compare component and transform fields.
 */
#include <gtest/gtest.h>

#include "core/RectTransform.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "support/StageFixture.h"
#include "ui/OrientationLayout.h"

namespace ts::test {
namespace {

// A key under "portrait" names either a component, with an object of its fields, or a transform
// field set directly. "Broken" holds four unusable entries: an unknown field, a text where a
// number belongs, an absent component, and a rect position on an object without a rect.
const char* kStage = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [
    {"type": "Camera", "minVisibleWidth": 17.8},
    {"type": "OrientationLayout", "portrait": {"Camera": {"minVisibleWidth": 8.4}, "localPosition": [0, 1, -10]}}]},
  {"name": "Broken", "components": [
    {"type": "Camera"},
    {"type": "OrientationLayout",
     "portrait": {"Camera": {"noSuchField": 1, "orthographicSize": "big"}, "Nope": {}, "anchoredPosition": [1, 2]}}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Badge", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 130]},
     "components": [{"type": "OrientationLayout", "portrait": {"anchoredPosition": [-390, 420]}}]}]}
]})";

class OrientationLayoutTest : public ::testing::Test {
protected:
    // Writing the size changes nothing by itself; the step is what lets the layout react, so
    // checks must come after it.
    void Turn(int width, int height) {
        Screen& screen = Screen::Of(f.stage);
        screen.width = width;
        screen.height = height;
        f.stage.Step(Stage::kFixedStep);
    }
    // Must stay declared before camera, whose initialiser looks it up in the loaded stage; members
    // are initialised in declaration order.
    StageFixture f{kStage};
    Camera& camera = f.Get<Camera>("Main Camera");
    RectTransform& Badge() { return dynamic_cast<RectTransform&>(f.Find("Canvas/Badge").transform()); }
};

TEST_F(OrientationLayoutTest, UprightTakesThePortraitValuesAndTurningBackRestoresTheStages) {
    f.stage.Step(Stage::kFixedStep);
    EXPECT_FLOAT_EQ(camera.minVisibleWidth, 17.8f) << "a landscape screen keeps the stage as written";
    // The second round shows that the stage's values survive being overwritten and restored, not
    // just the first swap.
    for (int turn = 0; turn < 2; ++turn) {
        Turn(540, 1170);
        EXPECT_FLOAT_EQ(camera.minVisibleWidth, 8.4f);
        EXPECT_EQ(camera.transform().localPosition(), (Vector3{0, 1, -10}));
        EXPECT_EQ(Badge().anchoredPosition(), (Vector2{-390, 420}));
        Turn(1170, 540);
        EXPECT_EQ(Badge().anchoredPosition(), (Vector2{0, 130}));
        EXPECT_FLOAT_EQ(camera.minVisibleWidth, 17.8f);
        EXPECT_EQ(camera.transform().localPosition(), (Vector3{0, 0, -10}));
    }
}

TEST_F(OrientationLayoutTest, BrokenEntriesAreReportedWithTheirPlaceAndTheRestStands) {
    Turn(540, 1170);
    const Camera& broken = f.Get<Camera>("Broken");
    EXPECT_FLOAT_EQ(broken.orthographicSize, 5);
    // One for each unusable entry. The "big" size is counted here but has no text check of its
    // own; its field keeps 5.
    EXPECT_EQ(f.log.Count(LogLevel::error), 4u);
    EXPECT_TRUE(f.log.Contains(LogLevel::error, "/portrait/Camera/noSuchField"));
    EXPECT_TRUE(f.log.Contains(LogLevel::error, "/portrait/Nope: no component 'Nope'"));
    EXPECT_TRUE(f.log.Contains(LogLevel::error, "/portrait/anchoredPosition: the object has no rectangle"));
    Turn(1170, 540);
    EXPECT_FLOAT_EQ(broken.orthographicSize, 5);
    Turn(540, 1170);
    EXPECT_EQ(f.log.Count(LogLevel::error), 4u) << "a broken entry is said at the first turn only";
}

}  // namespace
}  // namespace ts::test
