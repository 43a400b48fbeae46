/*
 * Builds small stages on the null backend, runs frames and reads back what the sprite renderers
 * handed over for drawing. Tests about drawing call `Frame()` before `frame()`, because the draw
 * list they inspect is the last one produced; bounds and material values are read straight from
 * the components. Pixel expectations rest on the default 1920 x 1080 screen and a camera of
 * orthographic size 5: 1080 / (2 * 5) gives 108 pixels per unit, with the world origin at pixel
 * (960, 540).
 */
#include <gtest/gtest.h>

#include "platform/render/TestScene.h"
#include "render/SpriteRenderer.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

// Cases are filled by position, so the field order here is part of the table's meaning. `pivot` is
// a fraction of the sprite's size, `rotation` is in degrees, and `min` and `max` are the expected
// world corners.
struct BoundsCase {
    const char* what;
    Vector2 pivot;
    Vector3 position, scale, rotation;
    bool flipX;
    Vector3 min, max;
};

TEST(SpriteRenderer, BoundsFollowTheSpriteAndTheTransform) {
    // 200 x 100 pixels at 100 pixels per unit: 2 x 1 world units at scale 1.
    const BoundsCase cases[] = {
        {"centred", {0.5f, 0.5f}, {1, 2, 0}, {1, 1, 1}, {}, false, {0, 1.5f, 0}, {2, 2.5f, 0}},
        {"scaled", {0.5f, 0.5f}, {0, 0, 0}, {2, 3, 1}, {}, false, {-2, -1.5f, 0}, {2, 1.5f, 0}},
        {"turned a quarter", {0.5f, 0.5f}, {0, 0, 0}, {1, 1, 1}, {0, 0, 90}, false, {-0.5f, -1, 0}, {0.5f, 1, 0}},
        {"pivot at the bottom-left", {0, 0}, {1, 1, 0}, {1, 1, 1}, {}, false, {1, 1, 0}, {3, 2, 0}},
        {"flipped about the origin", {0, 0}, {0, 0, 0}, {1, 1, 1}, {}, true, {-2, 0, 0}, {0, 1, 0}},
    };
    // A new scene for each case keeps one transform from leaking into the next. The quarter turn
    // shows the arithmetic: half extents of 1 x 0.5 swap to 0.5 x 1 around the pivot.
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        GameObject& go = scene.Add("S", nullptr, c.position);
        go.transform().setLocalScale(c.scale);
        go.transform().setLocalEulerAngles(c.rotation);
        auto* sr = go.AddComponent<SpriteRenderer>();
        sr->sprite = MakeSprite(200, 100, c.pivot);
        sr->flipX = c.flipX;
        Bounds b = sr->bounds();
        // The z values in the table are not compared.
        for (auto [got, want] : {std::pair{b.min, c.min}, std::pair{b.max, c.max}}) {
            EXPECT_NEAR(got.x, want.x, 1e-4f);
            EXPECT_NEAR(got.y, want.y, 1e-4f);
        }
    }
    TestScene scene;
    // With no sprite assigned, the bounds shrink to the object's own position instead of sitting
    // at the origin.
    auto* empty = scene.Add("Empty", nullptr, {3, 4, 0}).AddComponent<SpriteRenderer>();
    EXPECT_EQ(empty->bounds(), Bounds::Around({3, 4, 0}));
}

TEST(SpriteRenderer, DrawsItsQuadThroughTheMainCamera) {
    TestScene scene;
    scene.AddCamera();  // 108 pixels per world unit on 1920 x 1080
    GameObject& go = scene.Add("S", nullptr, {1, 0, 0});
    auto* sr = go.AddComponent<SpriteRenderer>();
    // 100 x 100 pixels make a 1 x 1 unit quad. Centred on x = 1 it spans 0.5 to 1.5, which is 1014
    // to 1122 in screen pixels.
    sr->sprite = MakeSprite(100, 100);
    sr->color = {1, 0.5f, 0.25f, 0.5f};
    scene.Frame();
    const DrawItem* item = scene.frame().Find(*sr);
    // An assertion, since the pointer is dereferenced by the checks that follow.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, DrawKind::sprite);
    EXPECT_EQ(item->sprite, sr->sprite);
    auto v = scene.frame().VerticesOf(*item);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].position.x, 960 + 108 * 0.5f, 1e-2f);  // bottom-left
    // Screen y grows upwards here, so the bottom edge has the smaller value, 486. Texture v runs
    // the other way: the bottom-left corner carries v = 1 and the top-right v = 0.
    EXPECT_NEAR(v[0].position.y, 540 - 54, 1e-2f);
    EXPECT_NEAR(v[2].position.x, 960 + 108 * 1.5f, 1e-2f);  // top-right
    EXPECT_EQ(v[0].uv, (Vector2{0, 1}));
    EXPECT_EQ(v[2].uv, (Vector2{1, 0}));
    EXPECT_EQ(v[1].color, sr->color);
    // Two triangles share the four corners.
    EXPECT_EQ(scene.frame().IndicesOf(*item).size(), 6u);
    EXPECT_EQ(scene.frame().clearColor, Color::black());
}

TEST(SpriteRenderer, SortsByLayerThenOrderThenSubmission) {
    TestScene scene;
    // The position of a name in this list decides its layer's rank, and it outweighs the order
    // number: "back" at 100 is still drawn before "front" at -3.
    scene.AddCamera().sortingLayers = {"Back", "Default", "Front"};
    auto add = [&](const char* name, const char* layer, int order) {
        auto* sr = scene.Add(name).AddComponent<SpriteRenderer>();
        sr->sprite = MakeSprite(10, 10);
        sr->sortingLayerName = layer;
        sr->sortingOrder = order;
        return sr;
    };
    add("front", "Front", -3);
    add("default5", "Default", 5);
    // Same layer and same order as the previous sprite, so the order of adding has to break the
    // tie.
    add("default5later", "Default", 5);
    add("back", "Back", 100);
    add("default0", "Default", 0);
    // Two ways of leaving a sprite out: this one switches off the component, while "hidden" below
    // is an inactive object with an enabled component.
    add("off", "Front", 9)->enabled = false;
    scene.Add("hidden").AddComponent<SpriteRenderer>()->sprite = MakeSprite(10, 10);
    scene.stage.Find("hidden")->SetActive(false);
    Canvas& canvas = scene.AddCanvas();
    // The canvas image is expected last, after even the front-most sprite layer.
    scene.AddRect("panel", canvas.gameObject(), {0, 0}, {10, 10}).AddComponent<Image>();
    scene.Frame();
    std::vector<std::string> order;
    for (const DrawItem& i : scene.frame().items) order.push_back(i.source->gameObject().name);
    EXPECT_EQ(order, (std::vector<std::string>{"back", "default0", "default5", "default5later", "front", "panel"}));
}

TEST(SpriteRenderer, NothingOfTheWorldIsDrawnWithoutACameraOrBehindIt) {
    TestScene scene;
    auto* sr = scene.Add("S").AddComponent<SpriteRenderer>();
    sr->sprite = MakeSprite(10, 10);
    // The same sprite is missing from this frame and present once a camera exists, so the missing
    // camera is what kept it out.
    scene.Frame();
    EXPECT_EQ(scene.frame().Find(*sr), nullptr);
    scene.AddCamera();
    scene.Frame();
    EXPECT_NE(scene.frame().Find(*sr), nullptr);
    sr->transform().setPosition({0, 0, -20});  // behind the camera at z = -10
    scene.Frame();
    EXPECT_EQ(scene.frame().Find(*sr), nullptr);
}

TEST(Material, WritingThroughARendererChangesThatRendererAlone) {
    TestScene scene;
    auto shared = std::make_shared<Material>(*Shader::Find("Toystage/Directional Alpha Fade"));
    shared->SetFloat(kFadeAmount, 3.8f);
    auto* a = scene.Add("A").AddComponent<SpriteRenderer>();
    auto* b = scene.Add("B").AddComponent<SpriteRenderer>();
    // Both renderers start from one shared material. Writing through `material()` gives `a` values
    // of its own, while `b` and the shared object keep 3.8.
    a->sharedMaterial = b->sharedMaterial = shared;
    a->material().SetFloat(kFadeAmount, 1.5f);
    EXPECT_FLOAT_EQ(a->activeMaterial().GetFloat(kFadeAmount), 1.5f);
    EXPECT_FLOAT_EQ(b->activeMaterial().GetFloat(kFadeAmount), 3.8f);
    EXPECT_FLOAT_EQ(shared->GetFloat(kFadeAmount), 3.8f);
    EXPECT_FLOAT_EQ(a->material().GetFloat(kFadeInvert), 0.f);  // the shader's default
    // `HasProperty` is true for a property the shader declares even though nobody has set it; an
    // undeclared name gives false.
    EXPECT_TRUE(a->material().HasProperty(kFadeInvert));
    EXPECT_FALSE(b->material().HasProperty("_Nothing"));
}

TEST(Shader, LooksUpByName) {
    // Shaders are compared by address: two names lead to the same built-in object, and a new
    // `Material` uses it as well. An unknown name yields null rather than a fallback shader.
    const Shader* unlit = &Shader::UnlitAlphaBlended();
    EXPECT_EQ(Shader::Find("Sprites/Default"), unlit);
    EXPECT_EQ(Shader::Find("Legacy Shaders/Particles/Alpha Blended"), unlit);
    EXPECT_EQ(Shader::Find("Toystage/Directional Alpha Fade")->kind, ShaderKind::directionalAlphaFade);
    EXPECT_EQ(Shader::Find("Standard"), nullptr);
    EXPECT_EQ(&Material().shader(), unlit);
}

// Alpha along a 1 x 1 sprite under the directional fade, by x from its left edge.
std::vector<std::pair<float, float>> FadeProfile(float fade, float invert) {
    TestScene scene;
    scene.AddCamera();
    auto* sr = scene.Add("S").AddComponent<SpriteRenderer>();
    sr->sprite = MakeSprite(100, 100);
    sr->sharedMaterial = std::make_shared<Material>(*Shader::Find("Toystage/Directional Alpha Fade"));
    // The values are written after the shared material is set, because they belong to this
    // renderer's own version of it.
    sr->material().SetFloat(kFadeAmount, fade);
    sr->material().SetFloat(kFadeInvert, invert);
    scene.Frame();
    std::vector<std::pair<float, float>> out;
    // The sprite's left edge lies at pixel 960 - 54 = 906, so 906 maps to 0 and 1014 to 1. Points
    // come out in vertex order, and the expected profiles rely on that running from left to right.
    for (const DrawVertex& v : scene.frame().VerticesOf(*scene.frame().Find(*sr)))
        if (v.uv.y == 1) out.emplace_back((v.position.x - (960 - 54)) / 108, v.color.a);  // bottom edge
    return out;
}

TEST(Material, DirectionalFadeTurnsIntoVertexAlpha) {
    using Profile = std::vector<std::pair<float, float>>;
    auto near = [](const Profile& got, const Profile& want) {
        // A failed assertion leaves just this lambda, which protects the indexing below while the
        // other profiles are still checked.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-3f) << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1e-3f) << i;
        }
    };
    // With two points the edge has no extra cuts: amount 0 leaves the whole sprite visible, and
    // 3.8 hides all of it.
    near(FadeProfile(0, 1), {{0, 1}, {1, 1}});
    near(FadeProfile(3.8f, 1), {{0, 0}, {1, 0}});
    // Alpha drops across a band 0.25 wide centred on the amount: 0.5 - 0.125 = 0.375 and 0.5 +
    // 0.125 = 0.625. The quad needs extra vertices at both places to bend the alpha there.
    near(FadeProfile(0.5f, 1), {{0, 1}, {0.375f, 1}, {0.625f, 0}, {1, 0}});  // shown from the left
    near(FadeProfile(0.5f, 0), {{0, 0}, {0.375f, 0}, {0.625f, 1}, {1, 1}});  // shown from the right
}

}  // namespace
}  // namespace ts::test
