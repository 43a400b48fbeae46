#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/TestScene.h"
#include "render/SpriteMask.h"
#include "render/SpriteRenderer.h"

namespace ts::test {
namespace {

// Screen area covered by an item's triangles, in square world units (108 pixels per unit).
float Area(const DrawList& list, const DrawItem& item) {
    auto v = list.VerticesOf(item);
    auto idx = list.IndicesOf(item);
    float area = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area / (108 * 108);
}

TEST(SpriteMask, CutsMaskedSpritesToItsArea) {
    TestScene scene;
    scene.AddCamera();
    auto add = [&](const char* name, SpriteMaskInteraction interaction) {
        auto* sr = scene.Add(name).AddComponent<SpriteRenderer>();
        sr->sprite = MakeSprite(200, 200);  // 2 x 2 units at the origin
        sr->maskInteraction = interaction;
        return sr;
    };
    auto* whole = add("Whole", SpriteMaskInteraction::None);
    auto* inside = add("Inside", SpriteMaskInteraction::VisibleInsideMask);
    auto* outside = add("Outside", SpriteMaskInteraction::VisibleOutsideMask);
    GameObject& m = scene.Add("Mask", nullptr, {1, 1, 0});  // 1 x 1, centred on the sprites' top-right corner
    m.AddComponent<SpriteMask>()->sprite = MakeSprite(100, 100);
    scene.Frame();

    const DrawList& list = scene.frame();
    EXPECT_NEAR(Area(list, *list.Find(*whole)), 4, 1e-3f);
    const DrawItem& in = *list.Find(*inside);
    EXPECT_NEAR(Area(list, in), 0.25f, 1e-3f);
    EXPECT_EQ(in.rect, (Rect{960 + 54, 540 + 54, 54, 54}));
    for (const DrawVertex& v : list.VerticesOf(in)) {  // the picture's top-right quarter of the quarter
        EXPECT_GE(v.uv.x, 0.75f - 1e-4f);
        EXPECT_LE(v.uv.y, 0.25f + 1e-4f);
    }
    EXPECT_NEAR(Area(list, *list.Find(*outside)), 3.75f, 1e-3f);

    m.SetActive(false);
    scene.Frame();
    EXPECT_EQ(scene.frame().Find(*inside), nullptr);  // nothing shows inside no mask
    EXPECT_NEAR(Area(scene.frame(), *scene.frame().Find(*outside)), 4, 1e-3f);
}

}  // namespace
}  // namespace ts::test
