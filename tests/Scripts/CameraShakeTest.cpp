/*
 * Steps a stage holding one camera and checks where shakes and preset moves leave it. The fixture
 * runs one fixed step before each test, so the component knows its rest position before any shake
 * is asked for. A shake or move makes its first pass inside the call that starts it and goes on as
 * the stage is stepped. The results are judged by the camera's position against rest or the move's
 * target.
 */
#include <gtest/gtest.h>

#include "CameraShake.h"
#include "render/Camera.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

const char* kStage = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5},
                  {"type": "CameraShake", "Card1Pos": [1, 2, -10], "Card1size": 3, "Card1time": 1,
                   "Card1ro": [0, 0, 0], "OriPos": [0, 0, -10], "Orisize": 5, "Oritime": 0.5,
                   "Oriro": [0, 0, -10]}]}
]})";

class Shakes : public ::testing::Test {
protected:
    void SetUp() override { f.stage.Step(Stage::kFixedStep); }  // rest position taken
    Vector3 Pos() { return camera.position(); }
    float Offset() { return Vector3::Distance(Pos(), rest); }
    // Must stay above the two references: members initialise in declaration order, and both look
    // their objects up in f.
    StageFixture f{kStage};
    CameraShake& shake = f.Get<CameraShake>("Main Camera");
    Transform& camera = f.Find("Main Camera").transform();
    Vector3 rest{0, 0, -10};
};

TEST_F(Shakes, FirstShakeUsesTheDefaultsThenEndsExactlyAtRest) {
    shake.Toshake(0.1f, 0.1f);
    EXPECT_LE(Offset(), 0.1f + 1e-6f);
    int moved = 0;
    for (int i = 0; i < 20; ++i) {
        f.stage.Step(Stage::kFixedStep);
        moved += Offset() > 0;
    }
    // A 0.1 s shake spans about six fixed steps at 60 a second, so 4 to 7 leaves room at either
    // end.
    EXPECT_GE(moved, 4);
    EXPECT_LE(moved, 7);
    EXPECT_EQ(Pos(), rest);
    EXPECT_FALSE(shake.isShaking);
}

TEST_F(Shakes, FirstStepUsesThePreviousAmount) {
    float largestFirst = 0, largestLater = 0;
    // Offsets differ from run to run, and a single one drawn with amount 0.2 could still fall
    // below 0.05, so the largest of forty is compared.
    for (int run = 0; run < 40; ++run) {
        shake.Toshake(0.2f, 0.02f);  // leaves 0.2 as the amount in force
        f.stage.Step(0.1);
        shake.Toshake(0.05f, 0.05f);
        // Read before any step: the first jolt happens inside Toshake and still uses the 0.2 left
        // by the earlier shake.
        largestFirst = std::max(largestFirst, Offset());
        f.stage.Step(Stage::kFixedStep);
        largestLater = std::max(largestLater, Offset());
        f.stage.Step(0.1);
        ASSERT_EQ(Pos(), rest);
    }
    EXPECT_GT(largestFirst, 0.05f);
    EXPECT_LE(largestFirst, 0.2f + 1e-6f);
    EXPECT_LE(largestLater, 0.05f + 1e-6f);
}

TEST_F(Shakes, OverlappingShakesNeverDriftTheRest) {
    shake.Toshake(0.2f, 2.f);
    for (int i = 0; i < 10; ++i) {
        f.stage.Step(0.05);
        shake.Toshake(0.1f, 0.1f);  // each starts while the camera is jolted
        EXPECT_TRUE(shake.isShaking);
    }
    // Every sequence reads the duration in force: the short ones cut the long one short.
    f.stage.Step(0.5);
    // 10 x 0.05 + 0.5 = 1 s has passed, when the 2 s shake alone would still be running.
    EXPECT_FALSE(shake.isShaking);
    EXPECT_EQ(Pos(), rest);
}

TEST_F(Shakes, ShakeDuringAMoveEndsAtTheMoveTarget) {
    shake.Card1Move();
    f.stage.Step(0.2);
    shake.Toshake(0.1f, 0.4f);
    f.stage.Step(2.0);
    EXPECT_EQ(Pos(), (Vector3{1, 2, -10}));
}

TEST_F(Shakes, APlacementFromOutsideBecomesTheRest) {
    shake.Toshake(0.1f, 1.f);
    f.stage.Step(0.2);
    camera.setPosition({0, 0, -10});  // a layout puts the camera back mid-shake
    rest = {0, 0, -10};
    // Differs from the starting pose, so a return to the old rest cannot pass for the right
    // answer.
    camera.setPosition({3, 0, -10});
    f.stage.Step(2.0);
    EXPECT_EQ(Pos(), (Vector3{3, 0, -10}));
}

TEST_F(Shakes, MoveSetsSizeOneFrameAfterPoseAndTurnsTheLongWay) {
    Camera& cam = f.Get<Camera>("Main Camera");
    shake.Card1Move();  // 1 s to (1, 2, -10), size 3
    int frames = 0;
    // The limit of 100 turns a move that never arrives into a failed count instead of an endless
    // loop.
    while (!(Pos() == Vector3{1, 2, -10}) && frames < 100) {
        EXPECT_EQ(cam.orthographicSize, 5.f);
        f.stage.Step(Stage::kFixedStep);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(cam.orthographicSize, 5.f) << "size lags the pose by a frame";
    f.stage.Step(Stage::kFixedStep);
    EXPECT_EQ(cam.orthographicSize, 3.f);

    camera.setEulerAngles({0, 0, -10});  // reads back as 350 ...
    shake.OriMove();                     // ... so the way to -10 is a whole turn back
    f.stage.Step(0.25);  // with the pass inside the call: 16 of 30 frames
    // 0.5 s is 30 frames; 0.25 s gives 15, plus the one in the call. 350 - 360 x 16 / 30 = 158
    // degrees.
    EXPECT_NEAR(camera.eulerAngles().z, 350.f - 360.f * 16 / 30, 0.5f);
}

}  // namespace
}  // namespace ts::test
