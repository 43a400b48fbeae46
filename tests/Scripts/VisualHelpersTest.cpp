/*
 * Runs three small visual scripts on a test stage: a pulsing alpha, a turn about z and a line held
 * between two transforms. The alpha curve is checked first by handing times straight to
 * UpdateAlpha, then through the stage clock. Design frames come before Play, because the pulse and
 * the turn must stand still there while the line must already follow.
 */
#include <gtest/gtest.h>

#include "AlphaPingPong.h"
#include "LineRendererFollow.h"
#include "RotateZ.h"
#include "core/Time.h"
#include "render/LineRenderer.h"
#include "render/SpriteRenderer.h"
#include "support/StageFixture.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

TEST(AlphaPingPong, RisesAndFallsOnceEveryTwoOverSpeedSeconds) {
    Stage stage;
    GameObject* go = stage.CreateObject("Pulse");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* img = go->AddComponent<Image>();
    // The channels differ and alpha starts at 1, so a script that wrote the whole colour would be
    // caught by the checks of r and b below.
    sr->color = {0.2f, 0.4f, 0.6f, 1};
    auto* p = go->AddComponent<AlphaPingPong>();
    stage.Play();
    struct Case {
        float speed, time, alpha;
    };
    // Alpha is speed times time folded into 0 to 1: at speed 1, 1.5 s gives 2 - 1.5 = 0.5 and 3 s
    // gives 1 again. Negative time mirrors, so -0.5 also gives 0.5, and speed 0 holds alpha at 0.
    const Case cases[] = {{1, 0, 0},   {1, 0.5f, 0.5f}, {1, 1, 1},    {1, 1.5f, 0.5f}, {1, 2, 0},
                          {1, 3, 1},   {1, -0.5f, 0.5f}, {2, 0.25f, 0.5f}, {2, 0.5f, 1}, {0, 7.3f, 0}};
    for (const Case& c : cases) {
        p->speed = c.speed;
        p->UpdateAlpha(c.time);
        EXPECT_NEAR(sr->color.a, c.alpha, 1e-5f) << "speed " << c.speed << " at " << c.time;
        EXPECT_NEAR(img->color.a, c.alpha, 1e-5f) << "both renderers";
    }
    EXPECT_EQ(sr->color.r, 0.2f) << "only the alpha changes";
    EXPECT_EQ(sr->color.b, 0.6f);
}

TEST(AlphaPingPongAndRotateZ, FollowRealOrGameTimeAndStandStillWhileDesigned) {
    Stage stage;
    GameObject* go = stage.CreateObject("Fx");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* pulse = go->AddComponent<AlphaPingPong>();
    go->AddComponent<RotateZ>();
    GameObject* bare = stage.CreateObject("Bare");
    bare->AddComponent<AlphaPingPong>();  // nothing to pulse: nothing happens

    for (int i = 0; i < 30; ++i) stage.RunDesignFrame();
    EXPECT_EQ(sr->color.a, 1.f);
    EXPECT_EQ(go->transform().localRotation(), Quaternion::identity());

    stage.Play();
    // Thirty steps make half a second: alpha has risen to 0.5 and the turn has reached 90 * 0.5 =
    // 45 degrees.
    for (int i = 0; i < 30; ++i) stage.Step(Stage::kFixedStep);
    EXPECT_NEAR(sr->color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(go->transform().localEulerAngles().z, 45, 1e-3f) << "90 degrees a second";

    // Scale 0 stops game time only. The pulse, on unscaled time, goes on from 0.5 s to 1 s, while
    // the turn keeps its 45 degrees.
    stage.clock().setTimeScale(0);
    for (int i = 0; i < 30; ++i) stage.Step(Stage::kFixedStep);
    EXPECT_NEAR(sr->color.a, 1, 1e-4f) << "real time runs on while the game is paused";
    EXPECT_NEAR(go->transform().localEulerAngles().z, 45, 1e-3f);
    pulse->useUnscaledTime = false;
    for (int i = 0; i < 30; ++i) stage.Step(Stage::kFixedStep);
    EXPECT_NEAR(sr->color.a, 0.5f, 1e-4f) << "game time stood still at 0.5 s";
}

// A line from two moving points, drawn in the local space of a moved, turned and scaled parent.
TEST(LineRendererFollow, StretchesBetweenTheTwoTransformsInAnySpaceAndAtDesignTime) {
    Stage stage;
    GameObject* a = stage.CreateObject("A");
    GameObject* b = stage.CreateObject("B");
    GameObject* parent = stage.CreateObject("Parent");
    parent->transform().setLocalPosition({3, -1, 0});
    parent->transform().setLocalRotation(Quaternion::Euler(0, 0, 30));
    parent->transform().setLocalScale({2, 2, 1});
    GameObject* line = stage.CreateObject("Line", &parent->transform());
    auto* lr = line->AddComponent<LineRenderer>();
    lr->useWorldSpace = false;
    auto* follow = line->AddComponent<LineRendererFollow>();
    follow->startPoint = &a->transform();
    follow->endPoint = &b->transform();
    a->transform().setPosition({1, 2, 0});
    b->transform().setPosition({-4, 0.5f, 0});

    // Compares in world space, so local positions first go through the line's own transform. A
    // failed ASSERT in here leaves only the lambda; the test goes on.
    auto expectBetween = [&](const char* when) {
        ASSERT_EQ(lr->positionCount(), 2) << when;
        for (int i = 0; i < 2; ++i) {
            Vector3 want = (i == 0 ? a : b)->transform().position();
            Vector3 got = lr->useWorldSpace ? lr->positions[size_t(i)] : line->transform().TransformPoint(lr->positions[size_t(i)]);
            EXPECT_NEAR(Vector3::Distance(got, want), 0, 1e-4f) << when << ", point " << i;
        }
    };
    stage.RunDesignFrame();
    expectBetween("designed");
    b->transform().setPosition({0, -3, 0});
    // No frame runs between the move and the check, so the edit notice alone has to refresh the
    // line.
    stage.SettingsEdited(*follow);
    expectBetween("after an edit");

    stage.Play();
    stage.Step(Stage::kFixedStep);
    a->transform().setPosition({5, 5, 0});
    stage.Step(Stage::kFixedStep);
    expectBetween("local space, playing");
    // Switched while playing: the next step has to write world positions, since the old local ones
    // would now be read as world points.
    lr->useWorldSpace = true;
    stage.Step(Stage::kFixedStep);
    expectBetween("world space");
    follow->endPoint = nullptr;
    stage.Step(Stage::kFixedStep);  // a missing end leaves the line as it was
    EXPECT_EQ(lr->positionCount(), 2);
}

}  // namespace
}  // namespace ts::test
