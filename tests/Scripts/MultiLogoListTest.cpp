/*
 * Checks how MultiLogoList spreads its children on a ring and shrinks them as their number grows,
 * for UI images and for sprites in world units. Children come from AddLogo, which copies logoPre,
 * or are made directly under the ring. A layout is triggered by activation, by a child coming or
 * going, by a command, or by a check every fourth frame that notices moved logos and changed
 * settings. The tests therefore count frames with care, and one runs the ring as designed, without
 * Play, where removal is immediate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MultiLogoList.h"
#include "core/RectTransform.h"
#include "core/Stage.h"
#include "render/Sprite.h"
#include "render/SpriteRenderer.h"
#include "runtime/Log.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

std::shared_ptr<Sprite> Picture(std::string name, int w, int h) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->pixelWidth = w;
    s->pixelHeight = h;
    return s;
}

class Ring : public ::testing::Test {
protected:
    Ring() {
        GameObject* go = stage.CreateObject("Ring", nullptr, true);
        ring = go->AddComponent<MultiLogoList>();
        GameObject* pre = stage.CreateTemplate("Logo", true);
        pre->AddComponent<Image>();
        ring->logoPre = pre;
    }
    // Pass rect as false for a child with a plain Transform. RectOf casts to a reference, so on
    // such a child it would throw std::bad_cast.
    GameObject* Child(const char* name, bool rect = true) {
        return stage.CreateObject(name, &ring->transform(), rect);
    }
    RectTransform& RectOf(size_t i) { return dynamic_cast<RectTransform&>(*ring->transform().children()[i]); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) stage.Step(Stage::kFixedStep);
    }
    LogCapture log;
    Stage stage;
    MultiLogoList* ring;
};

TEST_F(Ring, PlacesAndShrinksOneToTenLogos) {
    // The side in pixels for one to ten logos. The values fit 10 + 90 * 0.9^(n - 1): 100 for one,
    // 10 + 81 = 91 for two, 10 + 72.9 = 82.9 for three.
    const float sizes[] = {100, 91, 82.9f, 75.61f, 69.049f, 63.1441f, 57.8297f, 53.0467f, 48.7420f, 44.8678f};
    stage.Play();
    for (int n = 1; n <= 10; ++n) {
        ring->AddLogo(Picture("L" + std::to_string(n), 64, 64));
        ASSERT_EQ(ring->transform().childCount(), size_t(n));
        std::vector<Vector2> want;
        // Two logos are the special case: the angle rule below would stack them at (0, 100) and
        // (0, -100), but they belong side by side. One sits in the centre. Three agree with the
        // rule: 90, 210 and 330 degrees.
        if (n == 1) want = {{0, 0}};
        else if (n == 2) want = {{-100, 0}, {100, 0}};
        else if (n == 3) want = {{0, 100}, {-86.6025f, -50}, {86.6025f, -50}};
        else
            for (int i = 0; i < n; ++i) {
                // Starts at the top and goes counter-clockwise. With four logos the angles are 90,
                // 180, 270 and 360 degrees: top, left, bottom, right. The factor in the next line
                // turns degrees into radians.
                float deg = 90 + float(i) * 360.f / float(n);
                want.push_back({100 * std::cos(deg * 0.0174532924f), 100 * std::sin(deg * 0.0174532924f)});
            }
        for (size_t i = 0; i < size_t(n); ++i) {
            RectTransform& rt = RectOf(i);
            EXPECT_NEAR(rt.anchoredPosition().x, want[i].x, 1e-3f) << n << " logos, #" << i;
            EXPECT_NEAR(rt.anchoredPosition().y, want[i].y, 1e-3f) << n << " logos, #" << i;
            EXPECT_NEAR(rt.sizeDelta().x, sizes[n - 1], 1e-3f) << n << " logos";
            EXPECT_EQ(rt.sizeDelta().x, rt.sizeDelta().y);
        }
    }
    EXPECT_EQ(ring->transform().children()[3]->gameObject().name, "L4") << "named after the picture";
    EXPECT_EQ(MultiLogoList::ComputePositions(0, 100).size(), 0u);
    EXPECT_EQ(MultiLogoList::ComputePositions(-2, 100).size(), 0u);
}

TEST_F(Ring, SpriteLogosAreLaidOutInWorldUnitsAndFitTheirBox) {
    ring->renderMode = LogoRenderMode::SpriteRenderer;
    GameObject* wide = Child("Wide", false);
    auto* sr = wide->AddComponent<SpriteRenderer>();
    sr->sprite = Picture("Wide", 200, 100);  // 2 x 1 world units
    GameObject* plain = Child("Plain", false);
    GameObject* blank = Child("Blank", false);
    blank->AddComponent<SpriteRenderer>()->sprite = nullptr;
    blank->transform().setLocalScale({3, 3, 0});
    stage.Play();  // activation lays out

    // Three logos: 82.9 pixels each, at the top, lower left and lower right.
    const float box = 82.9f * 0.01f;
    // A pixel is 0.01 world units, so the radius of 100 becomes 1 unit, and the wide picture, 2
    // units across, needs a scale of 0.829 / 2 = 0.4145 on both axes.
    EXPECT_NEAR(wide->transform().localPosition().y, 1, 1e-5f);
    EXPECT_NEAR(wide->transform().localScale().x, box / 2, 1e-5f) << "kept aspect: the long side fits";
    EXPECT_NEAR(wide->transform().localScale().y, box / 2, 1e-5f);
    EXPECT_NEAR(plain->transform().localPosition().x, -0.866025f, 1e-5f);
    EXPECT_EQ(plain->transform().localScale(), (Vector3{1, 1, 1})) << "a plain child only takes its place";
    EXPECT_NEAR(blank->transform().localScale().x, box, 1e-5f) << "no sprite counts as 1 x 1";
    EXPECT_EQ(blank->transform().localScale().z, 1.f) << "a flat z scale becomes 1";
    EXPECT_EQ(log.Count(LogLevel::warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "子物体 'Plain' 上既没有 Image 也没有 SpriteRenderer"));

    ring->keepAspect = false;
    Frames(4);
    EXPECT_NEAR(wide->transform().localScale().x, box / 2, 1e-5f);
    // Without the aspect kept, each side fits on its own: the picture is 1 unit high, so y takes
    // the full 0.829 while x stays at 0.4145.
    EXPECT_NEAR(wide->transform().localScale().y, box, 1e-5f);
    EXPECT_EQ(log.Count(LogLevel::warning), 1u) << "one warning a child";
}

// The change check runs every fourth frame; children coming or going are seen at once.
TEST_F(Ring, PutsLogosBackWithinFourFramesAndHearsItsChildrenAtOnce) {
    Child("A")->AddComponent<Image>();
    Child("B")->AddComponent<Image>();
    stage.Play();
    Frames(1);
    EXPECT_FALSE(ring->IsDirty());

    struct Case {
        float offset;
        bool putBack;
    };
    // A logo may drift a little before it counts as moved: 0.02 is corrected, 0.005 is left alone.
    for (Case c : {Case{0.02f, true}, Case{0.005f, false}}) {
        // Moves to a frame number divisible by four, so the next check is exactly four frames off.
        // From frame 1 this takes 3 frames; on a multiple of four it is a full round of 4.
        Frames(4 - int(stage.clock().frameCount() % 4));  // right after a check
        RectOf(0).setAnchoredPosition({-100 + c.offset, 0});
        Frames(3);
        EXPECT_NEAR(RectOf(0).anchoredPosition().x, -100 + c.offset, 1e-6f) << "not yet";
        Frames(1);
        EXPECT_NEAR(RectOf(0).anchoredPosition().x, c.putBack ? -100 : -100 + c.offset, 1e-6f) << c.offset;
    }

    ring->radius = 50;
    Frames(4);
    EXPECT_NEAR(RectOf(1).anchoredPosition().x, 50, 1e-4f) << "a new radius within four frames";

    GameObject* c = Child("C");  // heard at once
    c->AddComponent<Image>();
    EXPECT_NEAR(RectOf(0).anchoredPosition().y, 50, 1e-4f) << "three logos: the first at the top";
    EXPECT_EQ(ring->layoutCount(), 3);
    c->SetActive(false);
    ring->Refresh();
    EXPECT_EQ(ring->layoutCount(), 3) << "an inactive child keeps its place";

    ring->autoRefresh = false;
    Child("D")->AddComponent<Image>();
    Frames(8);
    EXPECT_EQ(ring->layoutCount(), 3) << "without autoRefresh only activation and the commands lay out";
}

TEST_F(Ring, ClearAllImagesRemovesTheLogosAtTheEndOfTheFrameAndKeepsPlainChildren) {
    // With no picture, or one with an empty name, the copy keeps the name of its template.
    ring->AddLogo(nullptr);
    ring->AddLogo(Picture("", 8, 8));
    Child("Marker");
    stage.Play();
    EXPECT_EQ(ring->transform().children()[0]->gameObject().name, "Logo");
    EXPECT_EQ(ring->transform().children()[1]->gameObject().name, "Logo");
    ring->ClearAllImages();
    EXPECT_EQ(ring->transform().childCount(), 3u) << "while playing they go at the end of the frame";
    Frames(4);
    ASSERT_EQ(ring->transform().childCount(), 1u);
    EXPECT_EQ(RectOf(0).anchoredPosition(), (Vector2{0, 0})) << "what is left is laid out again";
}

TEST_F(Ring, DesignCommandsRunWhileDesigned) {
    GameObject* a = Child("A", false);
    a->AddComponent<SpriteRenderer>();
    Child("B")->AddComponent<Image>();
    stage.RunDesignFrame();
    EXPECT_EQ(ring->layoutCount(), 2) << "laid out as the design starts";

    ring->renderMode = LogoRenderMode::SpriteRenderer;
    ring->ConvertChildrenToCurrentMode();
    auto* bSprite = ring->transform().children()[1]->gameObject().GetComponent<SpriteRenderer>();
    ASSERT_TRUE(bSprite);
    EXPECT_TRUE(bSprite->enabled);
    EXPECT_FALSE(ring->transform().children()[1]->gameObject().GetComponent<Image>()->enabled);

    log.Clear();
    ring->DumpLayout();
    ASSERT_EQ(log.entries().size(), 1u);
    const std::string& dump = log.entries()[0].message;
    EXPECT_EQ(dump.substr(0, dump.find('\n')),
              "[MultiLogoList] 'Ring' 模式=SpriteRenderer 子物体=2 radius=100 baseSize=(100.00, 100.00) "
              "pixelToWorld=0.01 normalizeAnchors=True");
    // Two logos in world units: the first belongs at -100 * 0.01 = -1.00. The target side stays in
    // pixels, 100 * 0.91 = 91.
    EXPECT_NE(dump.find("  [0] 'A' 渲染器=SpriteRenderer 目标=(-1.00,0.00) 实际=(-1.00,0.00) 偏差=0.000 localScale="),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find(" | 布局走 SpriteItem\n"), std::string::npos);
    EXPECT_NE(dump.find("  目标尺寸=(91.0,91.0) sizeScale=0.910"), std::string::npos);

    ring->ClearAllImages();  // at once while designed
    EXPECT_EQ(ring->transform().childCount(), 0u);
    log.Clear();
    ring->DumpLayout();
    EXPECT_NE(log.entries().at(0).message.find("normalizeAnchors=True\n（无子物体）"), std::string::npos);

    ring->logoPre = nullptr;
    EXPECT_EQ(ring->AddLogo(nullptr), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "[MultiLogoList] logoPre 为空，无法创建 Logo。"));
}

TEST_F(Ring, LogosFollowTheTransparencyOfTheirSource) {
    GameObject* src = stage.CreateObject("Source");
    auto* source = src->AddComponent<SpriteRenderer>();
    ring->alphaSourceSprite = source;
    ring->AddLogo(nullptr);
    stage.Play();
    // Changed after Play, so only a copy made while running can pass. 0.25 is exact in binary,
    // which lets the check compare for equality.
    source->color.a = 0.25f;
    Frames(1);
    EXPECT_EQ(ring->transform().children()[0]->gameObject().GetComponent<Image>()->color.a, 0.25f);
}

}  // namespace
}  // namespace ts::test
