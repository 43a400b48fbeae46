/*
 * Turns short polylines into triangles and checks the positions, colours and counts that come out,
 * first from ExpandLine directly and then through a LineRenderer in a TestScene. The direct tests
 * need no stage: points and a LineStyle go in, vertices and indices come out. The renderer tests
 * set up a camera and a line, step a frame and look the line up in that frame's draw list, where
 * positions are in pixels. A change to a line is therefore checked after another Frame() call, and
 * a null lookup means the line was left out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/render/TestScene.h"
#include "render/LineRenderer.h"
#include "render/LineStrip.h"

namespace ts::test {
namespace {

Gradient RedToBlue() {
    Gradient g;
    g.SetKeys({{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, {{1, 0}, {0.5f, 1}});
    return g;
}

// The indices are read three to a triangle, so this is a plain triangle list and not a strip that
// shares its last two vertices.
struct Strip {
    std::vector<StripVertex> v;
    std::vector<uint32_t> i;
    size_t triangles() const { return i.size() / 3; }
};

// The style carries its gradient as a pointer, so the caller's Gradient has to outlive this call.
Strip Expand(std::vector<Vector3> points, LineStyle style) {
    Strip s;
    ExpandLine(points, style, s.v, s.i);
    return s;
}

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(LineStrip, WidthAndColourFollowTheLengthFromStartToEnd) {
    Gradient g = RedToBlue();
    LineStyle style;
    style.startWidth = 1;
    style.endWidth = 3;
    style.gradient = &g;
    Strip s = Expand({{0, 0, 0}, {4, 0, 0}}, style);
    // The order is start left, start right, end right, end left. Along +x left is +y, so widths 1
    // and 3 give y of 0.5, -0.5, -1.5 and 1.5.
    ASSERT_EQ(s.v.size(), 4u);
    EXPECT_EQ(s.triangles(), 2u);
    ExpectNear(s.v[0].position, {0, 0.5f, 0});
    ExpectNear(s.v[1].position, {0, -0.5f, 0});
    ExpectNear(s.v[2].position, {4, -1.5f, 0});
    ExpectNear(s.v[3].position, {4, 1.5f, 0});
    EXPECT_EQ(s.v[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(s.v[3].color, (Color{0, 0, 1, 0.5f}));

    // The middle point of (0,0) (1,0) (4,0) lies a quarter of the way along.
    Strip bent = Expand({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, style);
    // Each segment has four vertices of its own, even at a shared point, so vertex 4 is the left
    // start of the second segment. Its y is half the width there, 1.5 / 2 = 0.75.
    ASSERT_EQ(bent.v.size(), 8u);
    EXPECT_NEAR(bent.v[4].position.y, 0.75f, 1e-5f);  // width 1 + 2 × 0.25
    EXPECT_NEAR(bent.v[4].color.r, 0.75f, 1e-5f);
    EXPECT_NEAR(bent.v[4].color.a, 0.875f, 1e-5f);
}

TEST(LineStrip, CapsRoundTheEndsAndCornersFillTheOutside) {
    LineStyle style;
    style.startWidth = style.endWidth = 2;
    style.capVertices = 2;
    Strip capped = Expand({{0, 0, 0}, {4, 0, 0}}, style);
    // Two triangles make the body. Two extra points split each half circle into three wedges, one
    // triangle each, which gives 2 + 2 × 3 = 8.
    EXPECT_EQ(capped.triangles(), 2u + 2 * 3);
    float behind = 0, beyond = 0;
    for (const StripVertex& v : capped.v) {
        EXPECT_LE(std::abs(v.position.y), 1.0001f);
        behind = std::min(behind, v.position.x);
        beyond = std::max(beyond, v.position.x);
    }
    // The radius is 1, half the width, but no cap point lies at 90 degrees, so the cap reaches
    // only sin 120° = 0.866 past the end.
    EXPECT_NEAR(behind, -std::sin(2 * std::numbers::pi_v<float> / 3), 1e-4f);  // cap points at 0, 60, 120, 180 degrees
    EXPECT_NEAR(beyond, 4 + std::sin(2 * std::numbers::pi_v<float> / 3), 1e-4f);

    // A left turn at (4, 0): the notch is on the right-hand, outer side.
    style.capVertices = 0;
    std::vector<Vector3> ell{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    EXPECT_EQ(Expand(ell, style).triangles(), 4u);
    style.cornerVertices = 3;
    Strip rounded = Expand(ell, style);
    // Three corner points split the quarter turn into four triangles, added to the two for each
    // segment. The loop below relies on this count, hence the assert.
    ASSERT_EQ(rounded.triangles(), 4u + 4);
    // Vertices 0 to 7 belong to the two segments. Vertex 8 is the fan's hub and is left out of the
    // distance check; the ones after it lie on the arc, half a width from the corner.
    for (size_t k = 8; k < rounded.v.size(); ++k) {
        Vector3 p = rounded.v[k].position;
        EXPECT_TRUE(p.x >= 4 - 1e-4f && p.y <= 1e-4f) << k;  // the fan stays in the outer quarter
        if (k > 8) {
            EXPECT_NEAR(Vector3::Distance(p, {4, 0, 0}), 1, 1e-4f);
        }
    }
}

// Caps stay switched on throughout: a line without a direction must not get caps alone, and a
// closed one must not get them at its seam. Four points in a loop make four segments, the last
// leading back to the first.
TEST(LineStrip, DegenerateLinesDrawNothingAndALoopHasNoEnds) {
    LineStyle style;
    style.capVertices = 4;
    EXPECT_TRUE(Expand({{1, 1, 0}}, style).v.empty());
    EXPECT_TRUE(Expand({{1, 1, 0}, {1, 1, 0}}, style).v.empty());
    EXPECT_TRUE(Expand({{0, 0, 0}, {0, 0, 5}}, style).v.empty());  // seen end on
    style.loop = true;
    EXPECT_EQ(Expand({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, style).triangles(), 4u * 2);
}

TEST(LineRenderer, DrawsLocalPointsWhereItsObjectIs) {
    TestScene scene;
    scene.AddCamera();  // 108 pixels per world unit
    GameObject& go = scene.Add("Line", nullptr, {1, 1, 0});
    go.transform().setLocalScale({2, 2, 2});
    auto* lr = go.AddComponent<LineRenderer>();
    lr->useWorldSpace = false;
    lr->SetPositionCount(2);
    lr->SetPosition(1, {1, 0, 0});
    lr->SetPosition(5, {9, 9, 9});  // out of range: ignored
    lr->startWidth = lr->endWidth = 0.5f;
    lr->widthMultiplier = 2;
    lr->colorGradient = RedToBlue();
    scene.Frame();
    const DrawItem* item = scene.frame().Find(*lr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, DrawKind::line);
    EXPECT_EQ(item->sprite, nullptr);
    auto v = scene.frame().VerticesOf(*item);
    // Point 1 goes from local x 1 to world 1 + 2 × 1 = 3. The width is 0.5 × 2 from the
    // multiplier; the object's scale of 2 would have made it 2. Pixel y grows upwards here, so the
    // left edge at world y 1.5 is at 540 + 162 = 702.
    ASSERT_EQ(v.size(), 4u);
    // From world (1, 1) to (3, 1), 1 unit wide (widths ignore the scale).
    EXPECT_NEAR(v[0].position.x, 960 + 108, 1e-2f);
    EXPECT_NEAR(v[0].position.y, 540 + 108 * 1.5f, 1e-2f);
    EXPECT_NEAR(v[2].position.x, 960 + 3 * 108, 1e-2f);
    EXPECT_NEAR(v[2].position.y, 540 + 108 * 0.5f, 1e-2f);
    EXPECT_EQ(v[0].color, (Color{1, 0, 0, 1}));

    // One point makes no segment, and the line then has no draw item at all, rather than an empty
    // one.
    lr->SetPositionCount(1);
    scene.Frame();
    EXPECT_EQ(scene.frame().Find(*lr), nullptr);
}

// A line kept wholly in view goes when one of its ends leaves the camera's view (8.9 by 5 world
// units from the centre), and comes back with it.
TEST(LineRenderer, OneKeptWhollyInViewIsLeftOutWhileAnEndIsOffTheScreen) {
    TestScene scene;
    scene.AddCamera();
    auto* lr = scene.Add("Tether", nullptr, {0, 0, 0}).AddComponent<LineRenderer>();
    lr->SetPositionCount(2);
    lr->SetPosition(0, {-4, 0, 0});
    lr->SetPosition(1, {4, -0.2f, 0});
    lr->onlyWhollyInView = true;
    scene.Frame();
    EXPECT_NE(scene.frame().Find(*lr), nullptr);
    lr->SetPosition(0, {-20, 0, 0});
    scene.Frame();
    EXPECT_EQ(scene.frame().Find(*lr), nullptr);
    // The same points draw once the flag is off, which shows that the flag left the line out and
    // not its shape.
    lr->onlyWhollyInView = false;
    scene.Frame();
    EXPECT_NE(scene.frame().Find(*lr), nullptr);  // drawn across the screen's edge, as asked
    lr->onlyWhollyInView = true;
    lr->SetPosition(0, {-4, 0, 0});
    scene.Frame();
    EXPECT_NE(scene.frame().Find(*lr), nullptr);
}

// The strip is kept between frames: every change that shows must still reach the picture, by
// the least work that makes it, a frame with no change does none, and a list still held from the
// frame before (as the null backend holds its last) keeps what that frame showed.
TEST(LineRenderer, AKeptStripFollowsEveryChangeThatShows) {
    TestScene scene;
    Camera& camera = scene.AddCamera();
    GameObject& holder = scene.Add("Holder");
    GameObject& go = scene.Add("Line", &holder);
    auto* lr = go.AddComponent<LineRenderer>();
    lr->useWorldSpace = false;
    lr->positions = {{0, 0, 0}, {1, 0, 0}};
    lr->colorGradient = RedToBlue();
    using Work = LineRenderer::Work;
    // The member pointer names the Work counter that the change should raise by one; entries that
    // name none expect a full expansion.
    struct Change {
        const char* what;
        std::function<void()> make;
        uint32_t Work::*work = &Work::expanded;  // what it takes: each is taken through the view after
    };
    // The changes add up, so their order matters. Moving the alpha key shows because a point was
    // added earlier: a two-point line has vertices at times 0 and 1 alone, where the alpha stays 1
    // and 0.5. Several entries write fields in place instead of calling a setter, and those edits
    // must be noticed too.
    const Change changes[] = {
        {"a point", [&] { lr->SetPosition(1, {2, 0, 0}); }},
        {"a point added", [&] { lr->positions.push_back({2, 2, 0}); }},
        {"the width", [&] { lr->widthMultiplier = 3; }},
        {"the end width", [&] { lr->endWidth = 0.2f; }},
        {"caps", [&] { lr->numCapVertices = 2; }},
        {"corners", [&] { lr->numCornerVertices = 2; }},
        {"a loop", [&] { lr->loop = true; }},
        {"the object moved", [&] { go.transform().setLocalPosition({1, 1, 0}); }},
        {"the object turned", [&] { go.transform().setLocalEulerAngles({0, 0, 30}); }},
        {"its parent moved", [&] { holder.transform().setLocalPosition({0, -1, 0}); }},
        {"its parent grew", [&] { holder.transform().setLocalScale({2, 1, 1}); }},
        {"its parent turned", [&] { holder.transform().setLocalEulerAngles({0, 0, -50}); }},
        {"the camera moved", [&] { camera.transform().setLocalPosition({1, 0, -10}); }, &Work::projected},
        {"a colour key", [&] { lr->colorGradient.colorKeys[0].color = {0, 1, 0, 1}; }, &Work::recoloured},
        {"an alpha key moved", [&] { lr->colorGradient.alphaKeys[1].time = 0.5f; }, &Work::recoloured},
    };
    const auto pictureIn = [&](const DrawList& list) {
        const DrawItem* item = list.Find(*lr);
        auto v = item ? list.VerticesOf(*item) : std::span<const DrawVertex>{};
        return std::vector<DrawVertex>(v.begin(), v.end());
    };
    const auto picture = [&] { return pictureIn(scene.frame()); };
    // The four-iterator form of std::equal also returns false when the vertex counts differ.
    const auto same = [](const std::vector<DrawVertex>& a, const std::vector<DrawVertex>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DrawVertex& p, const DrawVertex& q) {
            return p.position == q.position && p.color == q.color;
        });
    };
    scene.Frame();
    std::vector<DrawVertex> before = picture();
    ASSERT_FALSE(before.empty());
    for (const Change& c : changes) {
        // The counters run on from frame to frame, so they are read just before the change. A new
        // point should add one to expanded and one to projected, a new colour key one to
        // recoloured and one to projected, and a camera move one to projected alone, which the
        // condition keeps from being counted twice.
        Work expected = lr->work();
        ++(expected.*c.work);
        if (c.work != &Work::projected) ++expected.projected;
        // Taken before the change is made, so it has to go on matching `before` after the next
        // frame is drawn.
        const DrawList held = scene.frame();
        c.make();
        scene.Frame();
        const std::vector<DrawVertex> after = picture();
        EXPECT_FALSE(same(before, after)) << c.what;
        EXPECT_TRUE(same(pictureIn(held), before)) << c.what;
        EXPECT_EQ(lr->work(), expected) << c.what;
        scene.Frame();
        EXPECT_EQ(lr->work(), expected) << c.what << ", a frame later";
        EXPECT_TRUE(same(picture(), after)) << c.what << ", a frame later";
        // As a line built afresh with the same settings draws it.
        TestScene fresh;
        // The fresh scene copies what the table above changes, the camera's place included. A new
        // entry that touches another setting, such as startWidth, needs its copy here as well, or
        // the two pictures will differ.
        fresh.AddCamera(camera.transform().localPosition());
        GameObject& freshHolder = fresh.Add("Holder", nullptr, holder.transform().localPosition());
        freshHolder.transform().setLocalScale(holder.transform().localScale());
        freshHolder.transform().setLocalRotation(holder.transform().localRotation());
        GameObject& copy = fresh.Add("Line", &freshHolder, go.transform().localPosition());
        copy.transform().setLocalRotation(go.transform().localRotation());
        auto* again = copy.AddComponent<LineRenderer>();
        again->useWorldSpace = false;
        again->positions = lr->positions;
        again->colorGradient = lr->colorGradient;
        again->widthMultiplier = lr->widthMultiplier;
        again->endWidth = lr->endWidth;
        again->numCapVertices = lr->numCapVertices;
        again->numCornerVertices = lr->numCornerVertices;
        again->loop = lr->loop;
        fresh.Frame();
        const DrawItem* item = fresh.frame().Find(*again);
        ASSERT_NE(item, nullptr) << c.what;
        auto v = fresh.frame().VerticesOf(*item);
        EXPECT_TRUE(same(after, {v.begin(), v.end()})) << c.what;
        before = after;
    }
}

}  // namespace
}  // namespace ts::test
