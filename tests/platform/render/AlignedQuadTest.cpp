/*
 * Checks when FindAlignedQuad accepts a draw item as a plain upright rectangle, and the screen
 * rectangle and corner texture coordinates it then reports. Items come from rendered scenes, or
 * from a draw list filled by hand where a sprite would not give the wanted vertices. The last test
 * uses the same function as a measuring tool, to see which part of a picture a covering Image
 * shows.
 */
#include "render/AlignedQuad.h"

#include <gtest/gtest.h>

#include "platform/render/TestScene.h"
#include "render/SpriteRenderer.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

TEST(AlignedQuad, UprightSpritesAreRectanglesAndTurnedOnesAreNot) {
    struct Case {
        const char* name;
        float angle;  // degrees about z
        bool flipX, flipY;
        bool upright;
        Vector2 uvTopLeft, uvBottomRight;
    };
    // A half turn equals both flips, so two opposite corners still describe it. A quarter turn
    // also has edges along the axes, but its picture runs sideways, which a rectangle with two
    // corner coordinates cannot express.
    const Case cases[] = {
        {"plain", 0, false, false, true, {0, 0}, {1, 1}},      {"mirrored", 0, true, false, true, {1, 0}, {0, 1}},
        {"upside down", 0, false, true, true, {0, 1}, {1, 0}}, {"half a turn", 180, false, false, true, {1, 1}, {0, 0}},
        {"a quarter turn", 90, false, false, false, {}, {}},   {"tilted", 30, false, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        TestScene scene(1000, 1000);
        scene.AddCamera();
        GameObject& go = scene.Add("Box");
        go.transform().setLocalRotation(Quaternion::Euler(0, 0, c.angle));
        auto* r = go.AddComponent<SpriteRenderer>();
        r->sprite = MakeSprite(200, 100);
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        scene.Frame();
        ASSERT_EQ(scene.frame().items.size(), 1u) << c.name;
        AlignedQuad q;
        ASSERT_EQ(FindAlignedQuad(scene.frame(), scene.frame().items[0], q), c.upright) << c.name;
        // A rejected item has no rectangle to compare, and its row leaves the coordinates blank.
        if (!c.upright) continue;
        // 200 x 100 pixels at 100 a unit, 10 units across 1000 pixels: 200 x 100 on the screen.
        EXPECT_NEAR(q.rect.x, 400, 1e-3f) << c.name;
        EXPECT_NEAR(q.rect.y, 450, 1e-3f) << c.name;
        EXPECT_NEAR(q.rect.width, 200, 1e-3f) << c.name;
        EXPECT_NEAR(q.rect.height, 100, 1e-3f) << c.name;
        EXPECT_NEAR(q.uvTopLeft.x, c.uvTopLeft.x, 1e-6f) << c.name;
        EXPECT_NEAR(q.uvTopLeft.y, c.uvTopLeft.y, 1e-6f) << c.name;
        EXPECT_NEAR(q.uvBottomRight.x, c.uvBottomRight.x, 1e-6f) << c.name;
        EXPECT_NEAR(q.uvBottomRight.y, c.uvBottomRight.y, 1e-6f) << c.name;
    }
}

TEST(AlignedQuad, PerVertexColoursOrSeveralQuadsAreGeometry) {
    TestScene scene;
    // Serves only as the component the draw list wants as a source; no frame is drawn.
    const Component& source = *scene.Add("Quad").AddComponent<SpriteRenderer>();
    DrawList list;
    auto quad = [&](Color top) {
        list.Begin(DrawKind::uiImage, source);
        list.Vertex({0, 0}, Color::white(), {0, 1});
        list.Vertex({10, 0}, Color::white(), {1, 1});
        list.Vertex({10, 10}, top, {1, 0});
        list.Vertex({0, 10}, top, {0, 0});
        // Indices count from the item's own first vertex, so a second call can use 0 to 3 again.
        list.Triangle(0, 1, 2);
        list.Triangle(0, 2, 3);
        // Returned by value, so the item stays usable when a later call makes the list grow.
        return list.items.back();
    };
    AlignedQuad q;
    EXPECT_TRUE(FindAlignedQuad(list, quad(Color::white()), q));
    EXPECT_FALSE(FindAlignedQuad(list, quad(Color::clear()), q));  // a gradient
    DrawItem& two = list.items.back();
    two.indexCount = 3;  // half of it
    EXPECT_FALSE(FindAlignedQuad(list, two, q));
}

TEST(Image, CoverFillsItsRectangleWithThePictureUndistorted) {
    // A 2:1 picture on screens either way up: the rectangle is the screen, the picture's
    // shown part has the screen's shape, centred.
    for (auto [w, h] : {std::pair{540, 1170}, std::pair{1170, 540}, std::pair{1000, 500}}) {
        TestScene scene(w, h);
        Canvas& canvas = scene.AddCanvas();
        // Equal to the screen size, so that canvas units and pixels agree.
        canvas.referenceResolution = {float(w), float(h)};
        GameObject* go = scene.stage.CreateObject("Bg", &canvas.transform(), true);
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({1, 1});
        // With the anchors at the parent's corners the size is relative to the parent: zero fills
        // it exactly.
        rt.setSizeDelta({0, 0});
        auto* image = go->AddComponent<Image>();
        image->sprite = MakeSprite(400, 200);
        image->coverAspect = true;
        scene.Frame();
        ASSERT_EQ(scene.frame().items.size(), 1u);
        AlignedQuad q;
        ASSERT_TRUE(FindAlignedQuad(scene.frame(), scene.frame().items[0], q));
        EXPECT_NEAR(q.rect.width, float(w), 0.5f);
        EXPECT_NEAR(q.rect.height, float(h), 0.5f);
        // On 540 x 1170 the full height is shown and du = (540 / 1170) x (200 / 400), about 0.23.
        // On 1170 x 540 the full width is shown and dv is about 0.92.
        const float du = q.uvBottomRight.x - q.uvTopLeft.x, dv = q.uvBottomRight.y - q.uvTopLeft.y;
        EXPECT_NEAR((du * 400) / (dv * 200), float(w) / float(h), 1e-3f) << w << "x" << h;
        // At least one axis is uncut, or the picture would be enlarged more than needed; at 1000 x
        // 500 both are.
        EXPECT_TRUE(du == 1 || dv == 1);
        // Equal margins on both sides: 0.385 + 0.615 in the tall case.
        EXPECT_NEAR(q.uvTopLeft.x + q.uvBottomRight.x, 1, 1e-5f);
        EXPECT_NEAR(q.uvTopLeft.y + q.uvBottomRight.y, 1, 1e-5f);
    }
}

}  // namespace
}  // namespace ts::test
