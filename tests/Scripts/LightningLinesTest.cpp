/*
 * Checks how LightningLines turns settings and random draws into jagged paths and how those paths
 * behave once they flow. Tests on Bolt ask for paths or a whole build on a stage that is not
 * playing, while those on PlayingBolt run frames. Some make the expected draws by hand from a
 * seed, then reseed and let the effect make them, so the number and order of draws are part of
 * what is held: one draw added or moved in the effect shifts every later value. The last test goes
 * through a stage text, operations called by name and the resulting draw list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LightningLines.h"
#include "LinePath.h"
#include "backends/null/NullRender.h"
#include "core/Stage.h"
#include "reflect/TypeInfo.h"
#include "runtime/Random.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

using Mode = LightningLines::EmitMode;
using Points = std::vector<Vector3>;

// Degrees from -180 to 180 in the xy plane, z ignored. A base of 200 therefore reads back as -160,
// so headings are compared through AngleDiff and not by subtraction.
float HeadingOf(Vector3 from, Vector3 to) { return std::atan2(to.y - from.y, to.x - from.x) / kDegToRad; }
bool Turned(float from, float to, float degrees) { return std::abs(std::abs(AngleDiff(from, to)) - degrees) < 1e-3f; }

// Whether exactly `count` draws were taken since the source was seeded with `seed`.
::testing::AssertionResult DrewExactly(uint64_t seed, int count) {
    // Takes one more draw from the live source, then replays the seed, skips `count` draws and
    // compares the next. It must follow the code under test directly, and it leaves the source
    // reseeded and `count` + 1 draws on.
    float next = Random::value();
    Random::Seed(seed);
    for (int i = 0; i < count; ++i) Random::value();
    if (Random::value() == next) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not " << count << " draws";
}

// Paths drawn at design time: no activation, so nothing is built until asked.
class Bolt : public ::testing::Test {
protected:
    Points Path(float totalLength, float frequency, float angle = 0) {
        auto p = fx.GeneratePath(totalLength, frequency, angle);
        return Points(p.begin(), p.end());
    }
    // Must stay above fx: members are initialised in the order they are declared, and fx is
    // created on this stage.
    Stage stage;
    LightningLines& fx = *stage.CreateObject("Bolt")->AddComponent<LightningLines>();
};

TEST_F(Bolt, SegmentCountRoundsHalfToEvenWithTwoAtLeast) {
    struct Case {
        float length, frequency;
        size_t points;
    };
    // Segments are length x frequency, rounded half to even and at least 2; points are one more.
    // 2.5 gives 2 segments and 3 points, 3.5 gives 4 and 5, and 0.3 rounds to 0 but is raised to
    // 2.
    const Case cases[] = {{2.5f, 1, 3}, {3.5f, 1, 5}, {0.3f, 1, 3}, {1.25f, 2, 3}, {7, 0.5f, 5}, {6, 2.5f, 16}};
    for (const Case& c : cases) {
        Points p = Path(c.length, c.frequency);
        ASSERT_EQ(p.size(), c.points) << c.length << " x " << c.frequency;
        // The length is shared out evenly, so rounding changes the step and not the total: 2.5
        // over 2 segments is 1.25 each.
        float step = c.length / float(c.points - 1);
        for (size_t i = 1; i < p.size(); ++i) EXPECT_NEAR(Vector3::Distance(p[i - 1], p[i]), step, 1e-5f);
    }
}

TEST_F(Bolt, OnePathDrawsItsStartThenATurnAndASideForEachSegment) {
    fx.emitAngleCenter = 10;
    fx.emitAngleRange = 40;
    fx.emitRadius = 0.5f;
    Random::Seed(42);
    float offset = Random::Range(-20.f, 20.f);
    float turns[3], sides[3];
    // Turn before side, segment by segment; drawing all turns first would pair the same numbers
    // differently.
    for (int i = 0; i < 3; ++i) {
        turns[i] = Random::Range(15.f, 55.f);
        sides[i] = Random::value();
    }
    float after = Random::value();

    Random::Seed(42);
    Points p = Path(3, 1);
    // The next draw matches the one made after 1 + 2 x 3 draws by hand, so the path took exactly
    // seven.
    EXPECT_EQ(Random::value(), after);
    ASSERT_EQ(p.size(), 4u);
    float theta0 = 10 + offset;
    Vector3 expected = DirectionAt(theta0) * 0.5f;
    EXPECT_EQ(p[0], expected);
    float theta = theta0;
    for (int i = 0; i < 3; ++i) {
        // A side draw below 0.5 turns clockwise. The limit is measured from the start heading and
        // the held value is what the next turn starts from: with theta0 10, turns of +40 and +50
        // give 50, then 100, which is held at 70.
        theta = sides[i] < 0.5f ? theta - turns[i] : theta + turns[i];
        float d = AngleDiff(theta0, theta);
        if (d > 60) theta = theta0 + 60;
        if (d < -60) theta = theta0 - 60;
        expected = expected + DirectionAt(theta) * 1.f;
        EXPECT_EQ(p[size_t(i) + 1], expected) << "point " << i + 1;
    }
}

TEST_F(Bolt, ExtremeTurnsAreOneOfTheTwoAnglesUnlessHeldAtTheDeviationLimit) {
    fx.zigzagAngleMode = LightningLines::ZigzagAngleMode::Extremes;
    fx.emitAngleRange = 0;  // base heading 0
    int extreme = 0, held = 0;
    for (int run = 0; run < 20; ++run) {
        Points p = Path(6, 2.5f);
        float previous = 0;
        for (size_t i = 1; i < p.size(); ++i) {
            float h = HeadingOf(p[i - 1], p[i]);
            // The limit is tested first because a held turn can have any size: 55 + 15 would be 70
            // and is held at 60, a turn of only 5. A heading that reaches 60 by itself, as four
            // turns of 15 do, is counted here too.
            if (Turned(0, h, 60))
                ++held;
            else if (Turned(previous, h, 15) || Turned(previous, h, 55))
                ++extreme;
            else
                ADD_FAILURE() << "turn of " << AngleDiff(previous, h) << " in run " << run << " segment " << i;
            previous = h;
        }
    }
    // 20 runs of 15 segments make 300 turns, each counted once or reported as a failure.
    EXPECT_GT(extreme, 100);
    EXPECT_GT(held, 10);
}

TEST_F(Bolt, ParallelSegmentsRunAlongTheBase) {
    fx.parallelMode = true;
    fx.emitAngleRange = 0;
    fx.emitAngleCenter = 30;
    fx.parallelInterval = 1;
    Random::Seed(5);
    Points straight = Path(5, 1);
    // The start offset is drawn even though the range is 0, while a parallel segment takes neither
    // a turn nor a side.
    EXPECT_TRUE(DrewExactly(5, 1)) << "the start draw only";
    for (size_t i = 1; i < straight.size(); ++i) EXPECT_NEAR(HeadingOf(straight[i - 1], straight[i]), 30, 1e-3f);

    fx.parallelInterval = 3;
    Random::Seed(6);
    Points stepped = Path(7, 1);
    // With an interval of 3, segments 1, 4 and 7 of the seven run along the base, and 2, 3, 5 and
    // 6 zigzag with two draws each: 1 + 8 = 9.
    EXPECT_TRUE(DrewExactly(6, 1 + 2 * 4)) << "start, then four zigzag segments";
    for (size_t seg : {1, 4, 7}) EXPECT_NEAR(HeadingOf(stepped[seg - 1], stepped[seg]), 30, 1e-3f) << seg;
    // Segments 2 and 5 follow a parallel one, so their turn can be measured from the base of 30.
    // Segments 3 and 6 turn from a zigzag heading and are left out.
    for (size_t seg : {2, 5}) {
        float turn = std::abs(AngleDiff(30, HeadingOf(stepped[seg - 1], stepped[seg])));
        EXPECT_GE(turn, 15 - 1e-3f) << "turns again from the base: segment " << seg;
        EXPECT_LE(turn, 55 + 1e-3f) << seg;
    }

    fx.parallelInterval = 0;  // outside the editor limit: as 1
    Points asOne = Path(5, 1);
    for (size_t i = 1; i < asOne.size(); ++i) EXPECT_NEAR(HeadingOf(asOne[i - 1], asOne[i]), 30, 1e-3f);
}

TEST_F(Bolt, NoDeviationDrawsAStraightPathYetMakesEveryDraw) {
    fx.maxDeviationAngle = 0;
    fx.emitAngleRange = 0;
    fx.emitAngleCenter = 200;
    Random::Seed(9);
    Points p = Path(4, 1);
    // A limit of 0 flattens every turn but must not skip its draws, or changing the setting would
    // shift all that is drawn afterwards.
    EXPECT_TRUE(DrewExactly(9, 1 + 2 * 4));
    for (size_t i = 1; i < p.size(); ++i) EXPECT_NEAR(std::abs(AngleDiff(200, HeadingOf(p[i - 1], p[i]))), 0, 1e-3f);
}

TEST_F(Bolt, RadiateStartsWithinTheSector) {
    fx.emitRadius = 1;
    fx.emitAngleRange = 0;
    fx.emitAngleCenter = 135;
    EXPECT_EQ(Path(3, 1)[0], DirectionAt(135));
    fx.emitAngleRange = 360;
    bool quadrant[4] = {};
    for (int i = 0; i < 60; ++i) {
        Vector3 s = Path(3, 1)[0];
        EXPECT_NEAR(s.Magnitude(), 1, 1e-5f);
        // Bit 0 is set for negative x and bit 1 for negative y, so a start at upper left goes to
        // index 1. With even draws, 60 starts miss one of the quadrants about once in eight
        // million runs.
        quadrant[(s.x < 0 ? 1 : 0) + (s.y < 0 ? 2 : 0)] = true;
    }
    for (bool q : quadrant) EXPECT_TRUE(q);
}

TEST_F(Bolt, DirectionalStartsOnABandAcrossTheDirectionAndClampsToIt) {
    fx.emitMode = Mode::Directional;
    // Lets a segment run fully sideways, so that without the clamp some path is sure to leave the
    // band.
    fx.maxDeviationAngle = 90;
    auto farthest = [&](bool clamp) {
        fx.clampToStartWidth = clamp;
        float most = 0;
        for (int i = 0; i < 100; ++i) {
            Points p = Path(6, 2.5f, 90);  // D up, across it -x
            EXPECT_NEAR(p[0].y, 0, 1e-6f);
            EXPECT_LE(std::abs(p[0].x), 0.5f);
            for (const Vector3& q : p) most = std::max(most, std::abs(q.x));
        }
        return most;
    };
    // The lambda gives the largest sideways distance over 100 paths. Unclamped, one path beyond 1
    // is enough; clamped, every point has to stay within the half-width of 0.5.
    EXPECT_GT(farthest(false), 1.f);
    EXPECT_LE(farthest(true), 0.5f + 1e-5f);
}

TEST_F(Bolt, DirectionTableSharesTheSectorOutInSlots) {
    fx.emitMode = Mode::Directional;
    fx.emitAngleCenter = 90;
    fx.directionCount = 3;
    // The sector reaches from 60 to 120 and is cut into three slots of 20 degrees, each giving its
    // middle.
    EXPECT_EQ(fx.BuildDirectionTable(), (std::vector<float>{70, 90, 110}));
    fx.lineCount = 7;
    fx.Generate();
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(fx.line(i).emitAngle, 70 + 20 * float(i % 3)) << i;

    fx.directionSpread = LightningLines::DirectionSpreadMode::Random;
    for (int run = 0; run < 50; ++run) {
        std::vector<float> t = fx.BuildDirectionTable();
        ASSERT_EQ(t.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // Each random direction stays inside its own slot, entry 1 between 80 and 100, so the
            // table remains in ascending order.
            EXPECT_GE(t[i], 60 + 20 * float(i));
            EXPECT_LE(t[i], 80 + 20 * float(i));
        }
    }

    fx.directionCount = 1;
    Random::Seed(3);
    EXPECT_EQ(fx.BuildDirectionTable(), (std::vector<float>{90}));
    EXPECT_TRUE(DrewExactly(3, 0));
}

TEST_F(Bolt, RebuildDrawsWidthLengthFrequencyPathThenColour) {
    fx.lineCount = 1;
    Random::Seed(11);
    float width = Random::Range(0.02f, 0.08f);
    float length = Random::Range(2.f, 6.f);
    float frequency = Random::Range(0.8f, 2.5f);
    // Path makes its own draws here, between frequency and colour, just as the build must. Moving
    // this line would change both the path and the colour expected.
    Points path = Path(length, frequency);
    Color color = fx.colorRange.Evaluate(Random::value());

    Random::Seed(11);
    fx.Generate();
    const LineRenderer& lr = *fx.line(0).lr;
    EXPECT_EQ(lr.startWidth, width);
    EXPECT_EQ(lr.endWidth, width);
    EXPECT_EQ(lr.positions, path);
    EXPECT_EQ(fx.line(0).color, color);
    EXPECT_EQ(fx.line(0).emitAngle, 0.f);
    EXPECT_EQ(lr.numCapVertices, 2);
    EXPECT_EQ(lr.alignment, LineAlignment::View);
}

// Playing, as the main device drives its three instances.
class PlayingBolt : public ::testing::Test {
protected:
    // The members exist before this body runs, so the component is added before the stage starts
    // playing. Each test calls Play() itself.
    PlayingBolt() {
        stage.Play();
        fx.playOnStart = false;
    }
    Stage stage;
    LightningLines& fx = *stage.CreateObject("Bolt")->AddComponent<LightningLines>();
};

TEST_F(PlayingBolt, NewPathAtAPassEndKeepsDirectionWidthAndColour) {
    fx.emitMode = Mode::Directional;
    fx.directionCount = 2;
    fx.directionSpreadAngle = 180;
    fx.emitAngleCenter = 90;  // directions 45 and 135
    fx.parallelMode = true;
    fx.parallelInterval = 1;  // straight, so the direction shows
    fx.lineCount = 2;
    fx.Regenerate();
    fx.Play();
    fx.Regenerate();  // heads at 0
    const LineRenderer& lr = *fx.line(1).lr;
    // A copy, since lr refers to the live renderer whose points the new pass replaces.
    Points before = lr.positions;
    float width = lr.startWidth;
    Color color = fx.line(1).color;
    fx.flowSpeed = 12;  // one pass per capped tick
    stage.RunFrame(1.0);
    ASSERT_EQ(fx.line(1).cycles, 1);
    // Parallel mode keeps the path straight, so the difference comes from the newly drawn start on
    // the band.
    EXPECT_NE(lr.positions, before);
    EXPECT_EQ(lr.startWidth, width);
    EXPECT_EQ(fx.line(1).color, color);
    EXPECT_EQ(fx.line(1).emitAngle, 135.f);
    EXPECT_NEAR(HeadingOf(lr.positions.front(), lr.positions.back()), 135, 1e-3f);
}

TEST_F(PlayingBolt, InwardFlowRunsTheWindowFromTheOuterEnd) {
    fx.flowDirection = LightningLines::FlowDirection::Inward;
    fx.Play();
    fx.Regenerate();
    fx.flowSpeed = 0.5f;
    stage.RunFrame(1.0);  // capped to 0.1 s: head 0.05
    const auto& keys = fx.line(0).lr->colorGradient.alphaKeys;
    // The head is the one place where alpha is 1. Inward flow mirrors it: a head at 0.05 shows at
    // 1 - 0.05 = 0.95.
    auto peak = std::find_if(keys.begin(), keys.end(), [](const GradientAlphaKey& k) { return k.alpha == 1; });
    ASSERT_NE(peak, keys.end());
    EXPECT_FLOAT_EQ(peak->time, 0.95f);
}

TEST(LightningOnAStage, BoundOperationsRegenerateAndPlayWhatTheCameraShows) {
    StageFixture f(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"name": "Device", "children": [
        {"name": "Lightning", "components": [{"type": "LightningLines", "playOnStart": false, "lineCount": 4,
          "emitMode": "Directional", "directionCount": 2, "flowDirection": "Inward", "sortingOrder": 3}]}]}
    ]})");
    auto& fx = f.Get<LightningLines>("Device/Lightning");
    EXPECT_EQ(fx.flowDirection, LightningLines::FlowDirection::Inward);
    auto litLines = [&] {
        const DrawList& list = NullRenderOut::Of(f.stage)->last();
        int lit = 0;
        for (const DrawItem& item : list.items) {
            if (item.kind != DrawKind::line) continue;
            EXPECT_EQ(item.order, 3);
            // Counts a line once, at its first vertex that is not fully transparent.
            for (const DrawVertex& v : list.VerticesOf(item))
                if (v.color.a > 0) {
                    ++lit;
                    break;
                }
        }
        return lit;
    };
    f.stage.Step(0.5);
    EXPECT_EQ(fx.transform().childCount(), 4u);
    EXPECT_EQ(litLines(), 0) << "built on activation, not playing";

    CallOperation(fx, "Regenerate", {});
    CallOperation(fx, "Play", {});
    f.stage.Step(0.5);
    // Play() after Regenerate() staggers the lines, so some may still be waiting; only one has to
    // be lit.
    EXPECT_GT(litLines(), 0);
    // Still four: building again does not add a second set of children.
    EXPECT_EQ(fx.transform().childCount(), 4u);
}

}  // namespace
}  // namespace ts::test
