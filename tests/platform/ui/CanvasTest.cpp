/*
 * Builds small canvases, renders a frame and checks the resulting draw items in screen pixels.
 * Each test sets up its objects first and calls Frame() before reading, since the scale, layout
 * and draw list are checked as that frame left them. The scale from canvas units to pixels comes
 * from the screen size against a 1920 x 1080 reference; the image and text tests then check
 * rectangles, colours, clipping and text runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/TestScene.h"
#include "ui/Image.h"
#include "ui/RectMask.h"
#include "ui/Text.h"

namespace ts::test {
namespace {

struct ScaleCase {
    const char* what;
    int w, h;
    ScreenMatchMode mode;
    // Matters only to MatchWidthOrHeight; the other rows leave it at 0.
    float match;
    // Expected screen pixels per canvas unit.
    float scale;
};

TEST(Canvas, ScalesTheReferenceResolutionToPhonesAndTablets) {
    // Expand takes the smaller of w / 1920 and h / 1080, Shrink the larger. Upright, 1080 / 1920 =
    // 0.5625 beats 2340 / 1080. Halfway is the geometric mean of the two ratios, here 1.21875 and
    // 1, hence the square root.
    const ScaleCase cases[] = {
        {"16:9 landscape", 1920, 1080, ScreenMatchMode::Expand, 0, 1},
        {"19.5:9 phone, landscape", 2340, 1080, ScreenMatchMode::Expand, 0, 1},
        {"19.5:9 phone, upright", 1080, 2340, ScreenMatchMode::Expand, 0, 0.5625f},
        {"4:3 tablet, landscape", 2048, 1536, ScreenMatchMode::Expand, 0, 2048.f / 1920},
        {"4:3 tablet, upright", 1536, 2048, ScreenMatchMode::Expand, 0, 0.8f},
        {"shrink fills the screen", 2340, 1080, ScreenMatchMode::Shrink, 0, 2340.f / 1920},
        {"halfway between width and height", 2340, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.5f,
         std::sqrt(2340.f / 1920)},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene(c.w, c.h);
        Canvas& canvas = scene.AddCanvas();
        canvas.screenMatchMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        // A 100 x 100 badge kept in the top-right corner of the reference layout.
        GameObject& badge = scene.AddRect("Badge", canvas.gameObject(), {-50, -50}, {100, 100});
        auto& rt = static_cast<RectTransform&>(badge.transform());
        // With both anchors on the corner, the size stays fixed and {-50, -50} puts the centre
        // half a badge inward, so its edges touch the screen's.
        rt.setAnchorMin({1, 1});
        rt.setAnchorMax({1, 1});
        auto* image = badge.AddComponent<Image>();
        scene.Frame();

        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        Vector2 size = static_cast<RectTransform&>(canvas.transform()).sizeDelta();
        // The canvas is sized in its own units, so size times scale must give back the screen:
        // 1080 x 2340 at 0.5625 is 1920 x 4160 units.
        EXPECT_NEAR(size.x * c.scale, float(c.w), 0.01f);
        EXPECT_NEAR(size.y * c.scale, float(c.h), 0.01f);
        if (c.mode == ScreenMatchMode::Expand) {
            EXPECT_TRUE(size.x >= 1919.99f && size.y >= 1079.99f);  // the whole layout shows
        }
        auto v = scene.frame().VerticesOf(*scene.frame().Find(*image));
        EXPECT_NEAR(v[2].position.x, float(c.w), 0.01f);  // top-right corner of the screen
        EXPECT_NEAR(v[2].position.y, float(c.h), 0.01f);
        // Vertices 0 and 2 are opposite corners, so their distance in x is the drawn width.
        EXPECT_NEAR(v[2].position.x - v[0].position.x, 100 * c.scale, 0.01f);
    }
}

// With `unitsPerDp` a dp never spans more canvas units than that, whatever the match mode makes
// of the screen; without a density from the display the short side is 360 dp.
TEST(Canvas, KeepsADpAtMostSoManyUnits) {
    // The larger of two scales wins: the match mode's, and pixels per dp divided by `unitsPerDp`.
    // For the 2048 x 1536 tablet, 1536 / 360 / 3 is about 1.42, above 1.07; at 2 pixels a dp it is
    // only 0.67, so 1.07 stays.
    struct DpCase {
        const char* what;
        int w, h;
        // Both 0 and NAN fall back to the short side counted as 360 dp.
        float pixelsPerDp;
        float scale;
    } const cases[] = {
        {"a 16:9 phone: the match mode's scale is already a dp to 3 units", 1920, 1080, 0, 1},
        {"a 4:3 tablet at its short side's density: scaled up from 2048 / 1920", 2048, 1536, 0, 1536.f / 360 / 3},
        {"the same tablet at 2 pixels a dp: the match mode's scale holds", 2048, 1536, 2, 2048.f / 1920},
        {"a desktop window at 0.6 pixels a dp", 1280, 720, 0.6f, 1280.f / 1920},
        {"a single pixel", 1, 1, 0, 1.f / 360 / 3},
        {"a strip 8000 x 100", 8000, 100, 0, 100.f / 1080},
        {"a density that is not a number keeps to the short side", 1080, 2340, NAN, 1080.f / 360 / 3},
    };
    for (const DpCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene(c.w, c.h);
        Screen::Of(scene.stage).pixelsPerDp = c.pixelsPerDp;
        Canvas& canvas = scene.AddCanvas();
        canvas.unitsPerDp = 3;
        scene.Frame();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        // A zero or NaN scale would show here, as the canvas size is the screen divided by it.
        EXPECT_TRUE(std::isfinite(static_cast<RectTransform&>(canvas.transform()).sizeDelta().x));
    }
}

TEST(Canvas, FollowsTheScreenWhenItChanges) {
    TestScene scene(1920, 1080);
    Canvas& canvas = scene.AddCanvas();
    auto* image = scene.AddRect("Centre", canvas.gameObject(), {0, 0}, {10, 10}).AddComponent<Image>();
    scene.Frame();
    // The centre is the same pixel at any scale, so this tests the layout following the screen
    // size, not the scale value.
    EXPECT_NEAR(scene.frame().Find(*image)->rect.center().x, 960, 1e-3f);
    scene.SetScreen(1080, 2340);
    scene.Frame();
    // Looked up again, because the item belongs to the newly built frame.
    EXPECT_NEAR(scene.frame().Find(*image)->rect.center().x, 540, 1e-3f);
    EXPECT_NEAR(scene.frame().Find(*image)->rect.center().y, 1170, 1e-3f);
}

TEST(Image, DrawsItsColourTintedByItsControlInsideItsMasks) {
    TestScene scene;
    Canvas& canvas = scene.AddCanvas();
    canvas.sortingOrder = 4;
    GameObject& view = scene.AddRect("View", canvas.gameObject(), {0, 0}, {200, 100});
    view.AddComponent<RectMask>();
    auto* image = scene.AddRect("Wide", view, {0, 0}, {300, 80}).AddComponent<Image>();
    image->color = {1, 1, 1, 0.5f};
    image->SetTint({0.5f, 0.5f, 0.5f, 1});
    // A child of the canvas rather than of the masked view, so it must come out unclipped.
    auto* tall = scene.AddRect("Tall", canvas.gameObject(), {0, 0}, {40, 80}).AddComponent<Image>();
    tall->sprite = MakeSprite(100, 100);
    tall->preserveAspect = true;
    scene.Frame();

    const DrawItem& wide = *scene.frame().Find(*image);
    EXPECT_TRUE(wide.overlay);
    EXPECT_EQ(wide.layer, 4);
    EXPECT_EQ(wide.kind, DrawKind::uiImage);
    // Colour and tint multiply per channel: 1 x 0.5 for red, green and blue, 0.5 x 1 for alpha.
    EXPECT_EQ(scene.frame().VerticesOf(wide)[0].color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    ASSERT_TRUE(wide.clipped);
    // The clip is the mask's own 200 x 100 around the centre (960, 540), not cut down to the
    // image's height of 80.
    EXPECT_EQ(wide.clip, (Rect{860, 490, 200, 100}));
    const DrawItem& fitted = *scene.frame().Find(*tall);
    EXPECT_FALSE(fitted.clipped);
    // A square sprite in a 40 x 80 box shrinks to 40 x 40, so its bottom edge is at 540 - 20 =
    // 520.
    EXPECT_EQ(fitted.rect, (Rect{940, 520, 40, 40}));  // square picture, centred
}

TEST(Text, LabelsCarryStyledRunsInScreenPixels) {
    TestScene scene(960, 540);  // half the reference resolution
    Canvas& canvas = scene.AddCanvas();
    GameObject& box = scene.AddRect("Caption", canvas.gameObject(), {0, -200}, {800, 100});
    auto* rich = box.AddComponent<RichText>();
    // Splits into five runs: "Hello ", "hero", ", ", "red " and "big". The size tag nests inside
    // the colour tag.
    rich->text = "Hello <b>hero</b>, <color=#ff000080>red <size=60>big</size></color>";
    rich->fontSize = 40;
    rich->alignment = TextAnchor::MiddleCenter;
    rich->color = {1, 1, 1, 0.5f};
    auto* plain = scene.AddRect("Plain", canvas.gameObject(), {0, 0}, {100, 100}).AddComponent<Text>();
    plain->text = "<b>as is</b>";
    auto* empty = scene.AddRect("Empty", canvas.gameObject(), {0, 0}, {10, 10}).AddComponent<Text>();
    scene.Frame();

    const DrawItem& item = *scene.frame().Find(*rich);
    EXPECT_EQ(item.kind, DrawKind::text);
    EXPECT_EQ(item.alignment, TextAnchor::MiddleCenter);
    // At scale 0.5 the box is 400 x 50 around (480, 270 - 100), which puts its lower left corner
    // at (280, 145).
    EXPECT_EQ(item.rect, (Rect{280, 145, 400, 50}));
    auto runs = scene.frame().RunsOf(item);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "Hello ");
    EXPECT_EQ(runs[1].text, "hero");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[3].text, "red ");
    // The tag's alpha, hex 80 or 128 of 255, multiplies the component's 0.5 instead of replacing
    // it.
    EXPECT_NEAR(runs[3].color.a, 0.5f * 128 / 255, 1e-4f);
    EXPECT_FLOAT_EQ(runs[0].size, 20);
    // The tag's 60 is scaled like the base size: 60 x 0.5 = 30.
    EXPECT_FLOAT_EQ(runs[4].size, 30);
    // A plain Text shows tags literally.
    EXPECT_EQ(scene.frame().RunsOf(*scene.frame().Find(*plain))[0].text, "<b>as is</b>");
    // Empty text yields no draw item at all, so Find returns null.
    EXPECT_EQ(scene.frame().Find(*empty), nullptr);
}

}  // namespace
}  // namespace ts::test
