#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/TestScene.h"
#include "render/AlignedQuad.h"
#include "render/LineRenderer.h"
#include "render/ScreenClip.h"
#include "render/SpriteRenderer.h"

namespace ts::test {
namespace {

enum class Expect { leftOut, cutToOneTexel, untouched };

struct ClipCase {
    const char* what;
    Vector3 position, rotation;
    float scale;
    Expect expect;
    Vector2 texel;  // cut: the picture point every vertex shows
};

// 1280 x 720 through a camera of size 5: 72 pixels a world unit, (0, 0) at the screen's centre.
// The picture is 2 x 2 pixels, 0.02 world units; scaled a million times, 20,000.
TEST(ScreenClip, HugeGeometryIsCutToTheScreenAndWhatCannotShowIsLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ClipCase cases[] = {
        // Its right edge on the screen's middle, the screen a quarter up from its bottom: the
        // bottom-right texel.
        {"upright, a million times", {-10000, 5000, 0}, {}, 1e6f, Expect::cutToOneTexel, {0.75f, 0.75f}},
        // Turned 30 degrees, its left edge through (3, 0) a quarter up from its bottom.
        {"turned, a million times",
         {6163.2539f, 9330.127f, 0},
         {0, 0, 30},
         1e6f,
         Expect::cutToOneTexel,
         {0.25f, 0.75f}},
        {"far off the screen", {1e7f, 0, 0}, {}, 1, Expect::leftOut, {}},
        {"just off the screen's left", {-9.1f, 0, 0}, {}, 1, Expect::leftOut, {}},
        {"at a position that is not a number", {nan, 0, 0}, {}, 1, Expect::leftOut, {}},
        {"across the screen's edge, a little", {-8.8f, 0, 0}, {0, 0, 10}, 100, Expect::untouched, {}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene(1280, 720);
        scene.AddCamera();
        GameObject& go = scene.Add("S", nullptr, c.position);
        go.transform().setLocalEulerAngles(c.rotation);
        go.transform().setLocalScale({c.scale, c.scale, 1});
        auto* sr = go.AddComponent<SpriteRenderer>();
        sr->sprite = MakeSprite(2, 2);
        scene.Frame();
        const DrawList& list = scene.frame();
        const DrawItem* item = list.Find(*sr);
        if (c.expect == Expect::leftOut) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        ASSERT_GT(item->indexCount, 0u);
        if (c.expect == Expect::untouched) {
            EXPECT_EQ(item->vertexCount, 4u);
            EXPECT_LT(item->rect.x, -40);  // not cut to the screen
            continue;
        }
        for (const DrawVertex& v : list.VerticesOf(*item)) {
            EXPECT_TRUE(v.position.x >= 0 && v.position.x <= 1280 && v.position.y >= 0 && v.position.y <= 720)
                << v.position.x << ", " << v.position.y;
            EXPECT_EQ(v.uv, c.texel);
        }
    }
}

TEST(ScreenClip, ACutUprightSpriteStaysOneRectangleOverWhatShows) {
    TestScene scene(1280, 720);
    scene.AddCamera();
    GameObject& go = scene.Add("S", nullptr, {-10000, 5000, 0});
    go.transform().setLocalScale({1e6f, 1e6f, 1});
    auto* sr = go.AddComponent<SpriteRenderer>();
    sr->sprite = MakeSprite(2, 2);
    scene.Frame();
    AlignedQuad quad;
    ASSERT_TRUE(FindAlignedQuad(scene.frame(), *scene.frame().Find(*sr), quad));
    EXPECT_NEAR(quad.rect.x, 0, 1e-3);
    EXPECT_NEAR(quad.rect.y, 0, 1e-3);
    EXPECT_NEAR(quad.rect.width, 640, 0.05);
    EXPECT_NEAR(quad.rect.height, 720, 1e-3);
}

// A line a million units long, its gradient running along it: what shows is the part on the
// screen, coloured as that part of the gradient is.
TEST(ScreenClip, AHugeLineKeepsItsColoursWhereItCrossesTheScreen) {
    TestScene scene(1280, 720);
    scene.AddCamera();
    auto* line = scene.Add("L").AddComponent<LineRenderer>();
    line->positions = {{-1e6f, 0, 0}, {1e6f, 0, 0}};
    line->startWidth = line->endWidth = 1;
    line->colorGradient.SetKeys({{Color{1, 0, 0, 1}, 0}, {Color{0, 0, 1, 1}, 1}}, {});
    scene.Frame();
    const DrawItem* item = scene.frame().Find(*line);
    ASSERT_NE(item, nullptr);
    ASSERT_GT(item->indexCount, 0u);
    EXPECT_NEAR(item->rect.x, 0, 1e-3);
    EXPECT_NEAR(item->rect.width, 1280, 1e-3);
    EXPECT_NEAR(item->rect.height, 72, 0.1);
    for (const DrawVertex& v : scene.frame().VerticesOf(*item)) {
        EXPECT_NEAR(v.color.r, 0.5f, 1e-3);
        EXPECT_NEAR(v.color.b, 0.5f, 1e-3);
    }
}

}  // namespace
}  // namespace ts::test
