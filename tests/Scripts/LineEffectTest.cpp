/*
 * Checks the life that line effects share, from build through passes and loops to stop and
 * rebuild, mostly on a small subclass with fixed paths. A head travels along each line by flow
 * speed times tick, and the part around it is lit by alpha keys in the renderer's gradient; a pass
 * ends once the head is beyond 1 plus the window's half-width. Play() scatters the heads at or
 * before the start, whereas Regenerate() during play sets them all to 0, so the order of these
 * calls decides where a test begins. Later tests compare rebuilt LightningLines with newly built
 * ones and load settings outside their limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <tuple>

#include "CircuitFlowLines.h"
#include "CyberCircuitLines.h"
#include "LightningLines.h"
#include "LineEffect.h"
#include "LinePath.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace ts::test {
namespace {

// The smallest effect: straight two-point lines, a window half-width to choose, and a line
// whose path fails on request.
class PlainLines : public LineEffect {
public:
    const TypeInfo& type() const override { return StaticType(); }
    // Built on the first call and shared from then on, with LineEffect's type as its parent, so
    // the inherited settings belong to it as well.
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<PlainLines>("PlainLines", &LineEffect::StaticType()).Build();
        return t;
    }
    // Tests lean on these values: three lines, widths from 0.05 to 0.1, and a gradient with the
    // same colour at both ends, so whichever colour is drawn, it is the same one.
    PlainLines()
        : LineEffect(Defaults{3, 0.05f, 0.1f, 1, 1, 1, 2, {{{0.5f, 0.25f, 1, 1}, 0}, {{0.5f, 0.25f, 1, 1}, 1}}}) {}

    // A power of two, so that sums such as 1.125 and 0.875 are exact in float and can be compared
    // with EXPECT_EQ.
    float v = 0.125f;
    bool reversed = false;
    int failAt = -1;  // the line whose path throws
    int regenerated = 0;

protected:
    void MakeLine(int index, LineRenderer& lr, Line& l) override {
        // Throws before the renderer or the line is touched, which leaves a child object that has
        // a renderer but was never added to lines().
        if (index == failAt) throw std::runtime_error("no room for line " + std::to_string(index));
        const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}};
        lr.SetPositions(points);
        l.color = DrawColor();
    }
    // Counts and leaves the points alone, so tests can tell how often a new path was asked for.
    void RegenerateLinePath(Line&) override { ++regenerated; }
    void StyleRenderer(LineRenderer& lr) const override { lr.numCapVertices = 2; }
    float HalfWidth(const Line&) const override { return v; }
    bool ReversedFlow() const override { return reversed; }
};

using Keys = std::vector<GradientAlphaKey>;

Keys AlphaKeysOf(float v, float head) {
    LineEffect::AlphaKeys keys = LineEffect::BuildAlphaKeys(head, head - v, head + v);
    // Copied out because the keys behind the view are a local object that ends with this function.
    return Keys(keys.view().begin(), keys.view().end());
}

// Alpha runs linearly between keys, so a line is dark throughout exactly when all its keys are 0.
// Lines are hidden this way, with the renderer still in place.
bool Visible(const LineEffect::Line& l) {
    for (const GradientAlphaKey& k : l.lr->colorGradient.alphaKeys)
        if (k.alpha > 0) return true;
    return false;
}

TEST(LineAlphaKeys, WindowEdgesCutAtTheLineEnds) {
    struct Case {
        float v, head;
        Keys keys;  // (alpha, time)
    };
    // Alpha falls from 1 at the head to 0 at a distance of v. A head at 0.05 leaves 1 - 0.05 /
    // 0.125 = 0.6 at the line's start, where the window is cut. A head off the line puts the full
    // 1 at the nearer end, yet the far edge still follows the true head: -0.05 + 0.125 = 0.075.
    // With v 1.5 the end of the line still has 1 - 1 / 1.5, a third.
    const Case cases[] = {
        {0.125f, 0.5f, {{0, 0}, {0, 0.375f}, {1, 0.5f}, {0, 0.625f}, {0, 1}}},
        {0.125f, 0.05f, {{0.6f, 0}, {1, 0.05f}, {0, 0.175f}, {0, 1}}},
        {0.125f, 0.95f, {{0, 0}, {0, 0.825f}, {1, 0.95f}, {0.6f, 1}}},
        {0.125f, -0.05f, {{1, 0}, {0, 0.075f}, {0, 1}}},
        {0.125f, 1.05f, {{0, 0}, {0, 0.925f}, {1, 1}}},
        {1.5f, 0, {{1, 0}, {0.3333333f, 1}}},
    };
    for (const Case& c : cases) {
        Keys got = AlphaKeysOf(c.v, c.head);
        ASSERT_EQ(got.size(), c.keys.size()) << "v " << c.v << " head " << c.head;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].alpha, c.keys[i].alpha, 1e-5f) << "head " << c.head << " key " << i;
            EXPECT_NEAR(got[i].time, c.keys[i].time, 1e-6f) << "head " << c.head << " key " << i;
        }
    }
}

// A playing stage with one effect on "Fx"; frames of any length through RunFrame.
class Lines : public ::testing::Test {
protected:
    Lines() {
        // Seeded before the effect exists, since its build draws widths and colours and its start
        // draws the stagger.
        Random::Seed(7);
        // The stage plays before the component is added, so the effect builds and starts within
        // AddComponent and tests can use its lines without running a frame.
        stage.Play();
        fx = stage.CreateObject("Fx")->AddComponent<PlainLines>();
    }
    // A frame of one second: its tick is capped to 0.1 s, so heads move by 0.1 x flowSpeed.
    void LongFrame() { stage.RunFrame(1.0); }
    void Restart() {  // every head at 0, no stagger
        // Play() has to come first: Regenerate() puts heads at 0 only while playing, and a Play()
        // after it would scatter them again.
        fx->Play();
        fx->Regenerate();
    }
    const LineEffect::Line& L(size_t i) { return *fx->lines()[i]; }

    // Declared before the stage, so it is there for everything the stage logs and is destroyed
    // after it.
    LogCapture log;
    Stage stage;
    PlainLines* fx = nullptr;
};

TEST_F(Lines, ActivationBuildsNamedChildrenWithTheirRenderersAndPlays) {
    EXPECT_TRUE(fx->isPlaying());
    Transform& t = fx->transform();
    ASSERT_EQ(t.childCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        EXPECT_EQ(child.name, "Line_" + std::to_string(i));
        auto* lr = child.GetComponent<LineRenderer>();
        ASSERT_TRUE(lr);
        EXPECT_EQ(fx->lines()[i]->lr.get(), lr);
        EXPECT_FALSE(lr->useWorldSpace);
        EXPECT_EQ(lr->startWidth, lr->endWidth);
        EXPECT_GE(lr->startWidth, 0.05f);
        EXPECT_LE(lr->startWidth, 0.1f);
        EXPECT_EQ(lr->numCapVertices, 2);
        EXPECT_EQ(lr->sortingLayerName, "Default");
        ASSERT_TRUE(lr->sharedMaterial);
        EXPECT_EQ(&lr->sharedMaterial->shader(), Shader::Find("Sprites/Default"));
        // No frame has run yet, so the lines are dark although the effect is already playing.
        EXPECT_FALSE(Visible(L(i)));
    }
    auto* other = stage.CreateObject("Other")->AddComponent<PlainLines>();
    // Two effects of the same type hold the very same material, so a change made to it through one
    // would show on the other.
    EXPECT_EQ(other->lines()[0]->lr->sharedMaterial, fx->lines()[0]->lr->sharedMaterial) << "one per effect type";
}

TEST_F(Lines, PlayStaggersHeadsBeforeTheLine) {
    // Enough lines for the random heads to come close to both ends of their range; three would not
    // do.
    fx->lineCount = 300;
    fx->Regenerate();
    for (bool loop : {true, false}) {
        fx->loop = loop;
        fx->Play();
        // Starting values outside or at the edge of what is expected: heads are never above 0, and
        // -2 is below the furthest reach of -1.125.
        float lowest = 0, highest = -2;
        for (const auto& l : fx->lines()) {
            lowest = std::min(lowest, l->head);
            highest = std::max(highest, l->head);
        }
        // When looping, heads spread over a whole pass, 1 + 0.125. Without a loop they spread over
        // 0.5 only, which bounds the wait before the last line appears.
        float reach = loop ? 1.125f : 0.5f;
        EXPECT_GE(lowest, -reach) << "loop " << loop;
        EXPECT_LT(lowest, -0.9f * reach) << "loop " << loop;
        EXPECT_LE(highest, 0.f);
        EXPECT_GT(highest, -0.1f * reach);
    }
}

TEST_F(Lines, ElapsedTimeIsCappedAndFrozenTimeHoldsTheHeads) {
    Restart();
    stage.RunFrame(2.0);
    EXPECT_EQ(L(0).head, 0.1f);
    stage.clock().setTimeScale(0);
    stage.Step(0.5);
    // Time that passes at scale 0 is not made up later: the next frame of 0.05 takes the head from
    // 0.1 to 0.15 and no further.
    EXPECT_EQ(L(0).head, 0.1f);
    stage.clock().setTimeScale(1);
    stage.RunFrame(0.05);
    EXPECT_NEAR(L(0).head, 0.15f, 1e-6f);
}

TEST_F(Lines, VisibleWindowIsKeyedFromTheHead) {
    Restart();
    fx->flowSpeed = 5;  // 0.5 per long frame
    LongFrame();
    const LineEffect::Line& l = L(0);
    // A reference to the renderer's own gradient, so the checks after Stop() see the new keys
    // without fetching it again.
    const Gradient& g = l.lr->colorGradient;
    // Colour is doubled while alpha stays 1: base (0.5, 0.25, 1) becomes (1, 0.5, 2), with blue
    // above 1 and not cut off.
    Color bright{l.color.r * 2, l.color.g * 2, l.color.b * 2, 1};
    EXPECT_EQ(g.colorKeys, (std::vector<GradientColorKey>{{bright, 0}, {bright, 1}}));
    // Head 0.5 with half-width 0.125 lights the part from 0.375 to 0.625.
    EXPECT_EQ(g.alphaKeys, AlphaKeysOf(0.125f, 0.5f));

    fx->Stop();
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(g.colorKeys, (std::vector<GradientColorKey>{{l.color, 0}, {l.color, 1}})) << "hidden: base colour";
    // Stop() hides at once, without waiting for a frame, and leaves the head where it was.
    EXPECT_EQ(g.alphaKeys, (Keys{{0, 0}, {0, 1}}));
    LongFrame();
    EXPECT_EQ(l.head, 0.5f) << "stopped lines do not move";
}

TEST_F(Lines, PassEndsOnlyOnceTheHeadIsPastTheWindow) {
    Restart();
    fx->flowSpeed = 11.25f;  // 1.125 = v + 1 per long frame
    LongFrame();
    EXPECT_EQ(L(0).head, 1.125f);
    // The comparison is strict: at exactly 1.125 the window's rear edge is at 1, so nothing shows,
    // but the pass is not over. The next tick adds 0.05 x 11.25 and ends it.
    EXPECT_EQ(L(0).cycles, 0);
    EXPECT_FALSE(Visible(L(0))) << "the window has just left the line";
    EXPECT_TRUE(fx->isPlaying());
    stage.RunFrame(0.05);
    EXPECT_EQ(L(0).cycles, 1);
}

TEST_F(Lines, OvershootCarriesIntoTheNextPassWithANewPath) {
    Restart();
    fx->flowSpeed = 10;  // 1.0 per long frame
    LongFrame();
    EXPECT_EQ(fx->regenerated, 0);
    LongFrame();  // 2.0: past 1.125
    EXPECT_EQ(L(0).cycles, 1);
    // Only the pass length is taken off, 2.0 - 1.125 = 0.875, so the flow keeps its pace whatever
    // the frame length.
    EXPECT_EQ(L(0).head, 0.875f);
    EXPECT_TRUE(Visible(L(0)));
    // One new path for each of the three lines, whose heads move together after Restart().
    EXPECT_EQ(fx->regenerated, 3);

    fx->regenerateOnLoop = false;
    LongFrame();  // 1.875
    EXPECT_EQ(L(0).cycles, 2);
    // 0.875 + 1 = 1.875, less 1.125. The overshoot is carried with or without a new path.
    EXPECT_EQ(L(0).head, 0.75f);
    EXPECT_EQ(fx->regenerated, 3);
}

TEST_F(Lines, IntervalHidesTheLineThenRestartsItAtTheStart) {
    Restart();
    fx->loopInterval = 0.5f;
    fx->flowSpeed = 12;  // passes end on the first long frame
    LongFrame();
    ASSERT_EQ(L(0).cycles, 1);
    // The head went to 1.2 but is parked at the end of the pass. With an interval the overshoot of
    // 0.075 is dropped, and the wait starts at its full 0.5.
    EXPECT_EQ(L(0).head, 1.125f);
    EXPECT_EQ(L(0).wait, 0.5f);
    EXPECT_FALSE(Visible(L(0)));
    // Slowed down so that the first tick after the pause moves the head by a small step that can
    // be measured.
    fx->flowSpeed = 1;
    int hiddenFrames = 0;
    // The limit of 100 turns a line that never comes back into a failure and not an endless loop.
    while (!Visible(L(0)) && hiddenFrames < 100) {
        stage.RunFrame(0.02);
        ++hiddenFrames;
    }
    // 0.5 s in frames of 0.02 s is 25 frames; rounding in the countdown may take one more.
    EXPECT_GE(hiddenFrames, 25);
    EXPECT_LE(hiddenFrames, 26);
    EXPECT_NEAR(L(0).head, 0.02f, 1e-4f) << "restarted from 0 in the tick the pause ran out";
    EXPECT_TRUE(fx->isPlaying());
}

TEST_F(Lines, OnePassWithoutLoopThenPlayingStops) {
    fx->loop = false;
    fx->lineCount = 20;
    fx->Regenerate();
    fx->Play();
    std::vector<bool> shown(20, false);
    int frames = 0;
    while (fx->isPlaying() && frames < 200) {
        stage.Step(Stage::kFixedStep);
        ++frames;
        // Remembers each line once it has been lit, since the staggered lines need not all be lit
        // in the same frame.
        for (size_t i = 0; i < 20; ++i) shown[i] = shown[i] || Visible(L(i));
    }
    EXPECT_FALSE(fx->isPlaying());
    // The last line may start at -0.5 and must pass 1.125, so it needs up to 1.625 s, or 97.5
    // frames of 1/60 s. A line starting at 0 needs 67.5, hence the lower bound below.
    EXPECT_LE(frames, 98) << "(0.5 + 1.125) s at flowSpeed 1";
    EXPECT_GT(frames, 67);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_TRUE(shown[i]) << i;
        EXPECT_FALSE(Visible(L(i))) << i;
        // Without a loop the finished pass is not counted and the head is not wrapped: it stays
        // where it went past the end.
        EXPECT_EQ(L(i).cycles, 0);
        EXPECT_GT(L(i).head, 1.125f);
    }
}

TEST_F(Lines, LoopCountEndsEveryLineAfterItsPasses) {
    fx->loopCount = 3;
    fx->flowSpeed = 4;
    fx->Play();
    for (int i = 0; i < 200 && fx->isPlaying(); ++i) stage.Step(Stage::kFixedStep);
    EXPECT_FALSE(fx->isPlaying());
    for (const auto& l : fx->lines()) {
        EXPECT_GE(l->cycles, 3);
        EXPECT_FALSE(Visible(*l));
    }
    // Three passes have two gaps between them, and three lines with two gaps make 6. No path is
    // made after the last pass.
    EXPECT_EQ(fx->regenerated, 6) << "per line, two passes were followed by another";
}

TEST_F(Lines, RegenerateWhilePlayingStartsEveryLineTogether) {
    stage.Step(0.2);
    // Refs, which turn empty when their object is destroyed, so a new renderer at an old address
    // cannot pass for the kept one.
    std::vector<Ref<LineRenderer>> before;
    for (const auto& l : fx->lines()) before.push_back(l->lr);
    fx->Regenerate();
    EXPECT_TRUE(fx->isPlaying());
    stage.Step(Stage::kFixedStep);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(before[i].get(), L(i).lr.get()) << "the line objects are kept and drawn anew";
        // One step from 0 for every line, whatever stagger or progress it had before.
        EXPECT_NEAR(L(i).head, float(Stage::kFixedStep), 1e-6f);
        EXPECT_TRUE(Visible(L(i)));
    }
    EXPECT_EQ(fx->transform().childCount(), 3u);
}

TEST_F(Lines, StopThenPlayReplaysTheSamePathsWithANewStagger) {
    stage.Step(0.3);
    fx->Stop();
    std::vector<float> heads;
    for (const auto& l : fx->lines()) heads.push_back(l->head);
    const LineRenderer* first = L(0).lr.get();
    fx->Play();
    EXPECT_EQ(L(0).lr.get(), first);
    EXPECT_NE(L(0).head, heads[0]);
    // At or before the start again: Play() does not resume from the head that Stop() left.
    EXPECT_LE(L(0).head, 0.f);
}

TEST_F(Lines, ReactivationReplaysWithoutRebuilding) {
    const LineRenderer* first = L(0).lr.get();
    fx->gameObject().SetActive(false);
    stage.Step(2.0);
    fx->gameObject().SetActive(true);
    // Activating again plays the lines that are there; only the heads are drawn anew.
    EXPECT_EQ(L(0).lr.get(), first);
    EXPECT_TRUE(fx->isPlaying());
    float head = L(0).head;
    stage.Step(Stage::kFixedStep);
    // The head moves by a single step, although two seconds went by while the object was inactive.
    EXPECT_NEAR(L(0).head, head + float(Stage::kFixedStep), 1e-5f) << "the pause does not count";
}

TEST_F(Lines, RebuildRemovesEveryChildWithALineRendererOnly) {
    GameObject* foreign = stage.CreateObject("Trail", &fx->transform());
    // The renderer alone decides: the effect did not make this child, yet a rebuild clears it.
    // Children without one, such as Anchor, are left in place.
    foreign->AddComponent<LineRenderer>();
    GameObject* plain = stage.CreateObject("Anchor", &fx->transform());
    fx->lineCount = 2;
    fx->Regenerate();
    fx->Regenerate();  // the same frame: the first rebuild's lines go too
    // While playing, destroyed objects leave at the end of the frame, so the children are counted
    // only after a step.
    stage.Step(Stage::kFixedStep);
    std::vector<std::string> names;
    for (Transform* c : fx->transform().children()) names.push_back(c->gameObject().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Anchor", "Line_0", "Line_1"}));
    EXPECT_TRUE(Ref<GameObject>(plain));
}

TEST_F(Lines, FailedRebuildIsLoggedAndKeepsWhatItBuilt) {
    fx->failAt = 1;
    fx->Regenerate();
    // The exception does not get out of Regenerate(); it is logged once, with the effect as its
    // context.
    ASSERT_EQ(log.Count(LogLevel::exception), 1u);
    const LogEntry& e = log.entries().back();
    EXPECT_EQ(e.context.get(), fx);
    EXPECT_NE(e.message.find("no room for line 1"), std::string::npos) << e.message;
    EXPECT_EQ(fx->lines().size(), 1u);
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(fx->transform().childCount(), 2u) << "the failed line's object stays until the next rebuild";

    fx->failAt = -1;
    fx->Regenerate();
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(fx->lines().size(), 3u);
    EXPECT_EQ(fx->transform().childCount(), 3u);
}

// What a rebuild leaves, as a player would see it and a stage would find it.
struct LineShot {
    std::string name;
    bool active;
    Vector3 position, scale;
    bool loop;
    float width, widthMultiplier;
    LineAlignment alignment;
    std::vector<Vector3> points;
    Color color;
    float head;  // to within the rounding of the stage's time, which differs between stages
    // Exact for everything but the head. A field added to the struct must be added to both ties,
    // or a difference in it goes unnoticed.
    bool operator==(const LineShot& o) const {
        return std::tie(name, active, position, scale, loop, width, widthMultiplier, alignment, points, color) ==
                   std::tie(o.name, o.active, o.position, o.scale, o.loop, o.width, o.widthMultiplier, o.alignment,
                            o.points, o.color) &&
               std::abs(head - o.head) < 1e-5f;
    }
};
// GoogleTest finds this by argument lookup and uses it when a comparison fails; without it the
// shots would print as raw bytes.
void PrintTo(const LineShot& l, std::ostream* os) {
    *os << l.name << (l.active ? "" : " off") << " at " << l.position.x << "," << l.position.y << " width " << l.width
        << " points " << l.points.size() << " head " << l.head;
}

// Takes the shots in child order, so two effects compare equal only if their lines also stand in
// the same order under the parent. Children that are not current lines are passed over.
std::vector<LineShot> Shoot(const LineEffect& fx) {
    std::vector<LineShot> out;
    for (Transform* c : fx.transform().children()) {
        const LineRenderer* lr = c->gameObject().GetComponent<LineRenderer>();
        if (!lr) continue;
        const LineEffect::Line* line = nullptr;
        for (const auto& l : fx.lines())
            if (l->lr.get() == lr) line = l.get();
        if (!line) continue;  // on its way out at the end of the frame
        // The values go to the fields by position, so this list has to keep the order of
        // LineShot's members.
        out.push_back({c->gameObject().name, c->gameObject().activeSelf(), c->localPosition(), c->localScale(),
                       lr->loop, lr->startWidth, lr->widthMultiplier, lr->alignment, lr->positions, line->color,
                       line->head});
    }
    return out;
}

// A rebuild keeps its line objects, yet what it leaves is what a first build leaves from the same
// draws, whatever happened to the lines in between.
TEST(LineRebuild, LeavesWhatAFirstBuildLeaves) {
    struct Case {
        const char* what;
        int lineCount;
        std::function<void(LineEffect&)> meddle;
        bool anchor = false;  // a plain child comes after the lines: a first build puts them after it
    };
    const auto child = [](LineEffect& fx, size_t i) -> GameObject& { return fx.lines()[i]->lr->gameObject(); };
    const Case cases[] = {
        {"as it was", 4, [](LineEffect&) {}},
        {"more lines", 6, [](LineEffect&) {}},
        {"fewer lines", 2, [](LineEffect&) {}},
        {"a line switched off and moved", 4,
         [&](LineEffect& fx) {
             // None of these changes goes through the effect, so a rebuild that keeps the objects
             // has to put each one back by itself.
             child(fx, 1).SetActive(false);
             child(fx, 2).transform().setLocalPosition({1, 2, 0});
             child(fx, 2).transform().setLocalScale({3, 3, 1});
             LineRenderer& lr = *fx.lines()[3]->lr;
             lr.loop = true;
             lr.widthMultiplier = 4;
             lr.alignment = LineAlignment::TransformZ;
         }},
        {"a line renamed, one destroyed", 4,
         [&](LineEffect& fx) {
             child(fx, 0).name = "Spark";
             // While playing, the object is still there until the frame ends, and the rebuild runs
             // before that. It must not reuse a line that is about to vanish.
             fx.stage().Destroy(&child(fx, 2));
         }},
        {"a line taken away, a child after the lines", 4,
         [&](LineEffect& fx) {
             // The renderer lives on but is no longer a child, so the rebuild has to make another
             // in its place.
             child(fx, 1).transform().SetParent(nullptr);
             fx.stage().CreateObject("Anchor", &fx.transform());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage kept;
        kept.Play();
        auto* fx = kept.CreateObject("Fx")->AddComponent<LightningLines>();
        fx->lineCount = 4;
        fx->Regenerate();
        kept.Step(0.5);
        c.meddle(*fx);
        // Set after the meddling, whose lambdas use line indexes up to 3 and need all four lines.
        fx->lineCount = c.lineCount;
        // Seeded right before the rebuild, so nothing drawn earlier on this stage, nor by the
        // meddling, affects the result.
        Random::Seed(11);
        fx->Regenerate();
        // The rebuild put the heads at 0; Play() draws the stagger, as the first start on the
        // other stage does after its build.
        fx->Play();
        kept.Step(Stage::kFixedStep);

        Stage fresh;
        fresh.Play();
        GameObject* go = fresh.CreateObject("Fx");
        // Made before the effect builds, so the lines come after it among the children, as the
        // rebuild is expected to place them.
        if (c.anchor) fresh.CreateObject("Anchor", &go->transform());
        // Inactive while the component is added, so that lineCount is set before the first build
        // and the seed comes directly ahead of its draws.
        go->SetActive(false);
        auto* first = go->AddComponent<LightningLines>();
        first->lineCount = c.lineCount;
        Random::Seed(11);
        go->SetActive(true);  // builds and plays as it starts
        fresh.Step(Stage::kFixedStep);

        EXPECT_EQ(Shoot(*fx), Shoot(*first));
        // Shoot() leaves out children without a line, so the names are compared as well to cover
        // Anchor and its place.
        std::vector<std::string> names, firstNames;
        for (Transform* t : fx->transform().children()) names.push_back(t->gameObject().name);
        for (Transform* t : first->transform().children()) firstNames.push_back(t->gameObject().name);
        EXPECT_EQ(names, firstNames);
    }
}

TEST(LinesAtDesignTime, ActivationAndEditsRebuildAtOnceAndNothingShows) {
    Stage stage;  // not playing
    auto* fx = stage.CreateObject("Fx")->AddComponent<PlainLines>();
    EXPECT_TRUE(fx->lines().empty()) << "loading activates nothing";
    stage.RunDesignFrame();
    ASSERT_EQ(fx->lines().size(), 3u) << "activated in the first design frame";
    // Held as a Ref, to show below that the renderer is destroyed and not merely dropped from
    // lines().
    Ref<LineRenderer> last = fx->lines()[2]->lr;
    fx->lineCount = 2;
    stage.SettingsEdited(*fx);
    // A second edit with no frame in between must not leave lines from the first behind.
    stage.SettingsEdited(*fx);
    EXPECT_EQ(fx->transform().childCount(), 2u) << "destroyed at once at design time";
    EXPECT_FALSE(last) << "the line past the new count is gone";
    // The effect counts as playing even here, so it is the missing tick that keeps the lines dark
    // and their heads at or before 0.
    EXPECT_TRUE(fx->isPlaying());
    for (int i = 0; i < 30; ++i) stage.RunDesignFrame();
    for (const auto& l : fx->lines()) {
        EXPECT_FALSE(Visible(*l));
        EXPECT_LE(l->head, 0.f) << "no tick at design time";
    }
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// What a stage file can ask of the three effects: every setting with editor limits is held to
// them, so that no count or length makes a line cost without bound.
TEST(LineSettingsFromAStage, AreHeldToTheirLimitsWithOneWarningEach) {
    // Set up before the loading, so that every warning is caught for the count further down.
    LogCapture log;
    Stage stage;
    StageLoadResult r = LoadStageText(stage, R"({"objects": [
      {"name": "Bolt", "components": [{"type": "LightningLines", "lineCount": 65536, "minPathLength": 100000,
        "maxPathLength": 100000, "visibleLength": 0, "parallelInterval": 0, "maxZigzagAngle": 400}]},
      {"name": "Rings", "components": [{"type": "CircuitFlowLines", "lineCount": 0, "turnSnapAngle": 0,
        "ringLayers": 0, "ringSegments": 1000000, "maxVisibleLength": 2, "intensity": -1}]},
      {"name": "Grid", "components": [{"type": "CyberCircuitLines", "gridSize": 0, "areaWidth": -3,
        "straightChance": 1, "cornerVertices": 99, "loopCount": -1}]}]})",
                                      "stage.json", ".");
    EXPECT_TRUE(r.errors.empty());
    // A path length has no upper limit: the segments of a path have.
    std::vector<std::string> places;
    // Cuts each warning down to the field it names. "stage.json: " takes up the first 12
    // characters, so the search starts behind it and stops at the colon after the field.
    for (const std::string& w : r.warnings) places.push_back(w.substr(0, w.find(": ", 12)));
    // Within each component the fields come in alphabetical order, not as written in the text:
    // maxZigzagAngle comes before visibleLength. The two path lengths of 100000 bring no warning.
    EXPECT_EQ(places, (std::vector<std::string>{
                          // in the order of the keys
                          "stage.json: /objects/0 \"Bolt\"/components/0 LightningLines/lineCount",
                          "stage.json: /objects/0 \"Bolt\"/components/0 LightningLines/maxZigzagAngle",
                          "stage.json: /objects/0 \"Bolt\"/components/0 LightningLines/parallelInterval",
                          "stage.json: /objects/0 \"Bolt\"/components/0 LightningLines/visibleLength",
                          "stage.json: /objects/1 \"Rings\"/components/0 CircuitFlowLines/intensity",
                          "stage.json: /objects/1 \"Rings\"/components/0 CircuitFlowLines/lineCount",
                          "stage.json: /objects/1 \"Rings\"/components/0 CircuitFlowLines/maxVisibleLength",
                          "stage.json: /objects/1 \"Rings\"/components/0 CircuitFlowLines/ringLayers",
                          "stage.json: /objects/1 \"Rings\"/components/0 CircuitFlowLines/ringSegments",
                          "stage.json: /objects/1 \"Rings\"/components/0 CircuitFlowLines/turnSnapAngle",
                          "stage.json: /objects/2 \"Grid\"/components/0 CyberCircuitLines/areaWidth",
                          "stage.json: /objects/2 \"Grid\"/components/0 CyberCircuitLines/cornerVertices",
                          "stage.json: /objects/2 \"Grid\"/components/0 CyberCircuitLines/gridSize",
                          "stage.json: /objects/2 \"Grid\"/components/0 CyberCircuitLines/loopCount",
                          "stage.json: /objects/2 \"Grid\"/components/0 CyberCircuitLines/straightChance",
                      }));
    EXPECT_EQ(r.warnings.front(),
              "stage.json: /objects/0 \"Bolt\"/components/0 LightningLines/lineCount: 65536 is outside the limits of "
              "this field (1 to 4096); "
              "4096 is used");
    // Each warning reaches the log as well as the result, and neither place has extra ones.
    EXPECT_EQ(log.Count(LogLevel::warning), r.warnings.size());

    auto& bolt = *stage.Find("Bolt")->GetComponent<LightningLines>();
    auto& rings = *stage.Find("Rings")->GetComponent<CircuitFlowLines>();
    auto& grid = *stage.Find("Grid")->GetComponent<CyberCircuitLines>();
    // A value outside the limits is replaced by the nearest limit: 65536 lines become 4096, 0
    // rings become 1, and a chance of 1 becomes 0.9.
    EXPECT_EQ(bolt.lineCount, 4096);
    EXPECT_EQ(bolt.visibleLength, 0.02f);
    EXPECT_EQ(bolt.maxZigzagAngle, 180.f);
    EXPECT_EQ(rings.lineCount, 1);
    EXPECT_EQ(rings.turnSnapAngle, 15.f);
    EXPECT_EQ(rings.ringLayers, 1);
    EXPECT_EQ(rings.ringSegments, 4096);
    EXPECT_EQ(rings.intensity, 0.f);
    EXPECT_EQ(grid.gridSize, 0.05f);
    EXPECT_EQ(grid.areaWidth, 0.1f);
    EXPECT_EQ(grid.straightChance, 0.9f);
    EXPECT_EQ(grid.cornerVertices, 8);
    EXPECT_EQ(grid.loopCount, 0);

    // A long path costs no more than its most segments.
    EXPECT_EQ(bolt.GeneratePath(100000, 2.5f, 0).size(), size_t(kMaxPathSegments) + 1);
    // The product, about 9e76, is beyond the range of float and of any integer type, so the count
    // has to be limited before it is converted to a whole number.
    EXPECT_EQ(bolt.GeneratePath(3e38f, 3e38f, 0).size(), size_t(kMaxPathSegments) + 1);
}

}  // namespace
}  // namespace ts::test
