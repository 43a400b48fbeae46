/*
 * Checks how CircuitFlowLines builds random polylines and moves a visible window along them. A
 * path optionally starts with arcs on rings round the centre, then walks outward along an arm in
 * snapped headings until its length is used up. Generate gives each line such a path together with
 * its own width, colour and window. Most tests call the generators on a stage that is not playing
 * and set minimum equal to maximum, which makes a random length or angle exact; others repeat the
 * draws often enough to judge shares and limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "CircuitFlowLines.h"
#include "LinePath.h"
#include "core/Stage.h"
#include "runtime/Random.h"

namespace ts::test {
namespace {

using Points = std::vector<Vector3>;

// In degrees between -180 and 180. Compare headings through AngleDiff, since two close directions
// on either side of 180 differ by nearly 360 as plain numbers.
float HeadingOf(Vector3 from, Vector3 to) { return std::atan2(to.y - from.y, to.x - from.x) / kDegToRad; }
float Radius(Vector3 p) { return std::hypot(p.x, p.y); }

// Paths drawn at design time: nothing is built until asked.
class Circuit : public ::testing::Test {
protected:
    Points Path(float totalLength, float armAngle) {
        auto p = fx.GeneratePath(totalLength, armAngle);
        // Copies the points, so a test can keep a path while it generates another.
        return Points(p.begin(), p.end());
    }
    Stage stage;
    CircuitFlowLines& fx = *stage.CreateObject("Circuit")->AddComponent<CircuitFlowLines>();
};

TEST_F(Circuit, HeadingsSnapToTheNearestMultipleWithTiesToEven) {
    struct Case {
        float snap, angle, snapped;
    };
    // 22.5 / 45 = 0.5 goes to 0 and 67.5 / 45 = 1.5 goes to 2 steps, or 90; 112.5 / 45 = 2.5 also
    // goes to 2. Rounding half away from zero would give 45, 90 and 135.
    const Case cases[] = {
        {45, 22.5f, 0},  {45, 67.5f, 90},   {45, 112.5f, 90}, {45, 157.5f, 180}, {45, 30, 45},
        {45, -22.5f, 0}, {45, -67.5f, -90}, {45, 44, 45},     {30, 45, 60},      {30, 15, 0},
        {90, 135, 180},  {90, 225, 180},    {15, 7.5f, 0},    {0, 2.5f, 2},  // a snap below 1 counts as 1
    };
    for (const Case& c : cases) {
        fx.turnSnapAngle = c.snap;
        EXPECT_EQ(fx.SnapAngle(c.angle), c.snapped) << "snap " << c.snap << " angle " << c.angle;
    }
}

TEST_F(Circuit, TurnsAreWholeSnapStepsOrStraightOn) {
    std::map<float, int> seen;
    for (int i = 0; i < 4000; ++i) ++seen[fx.PickTurnAngle()];
    // The five outcomes are straight on and one or two steps of 45 to either side. Straight on
    // takes 35 percent, and the other 65 are shared evenly, about 16 percent each.
    EXPECT_EQ(seen.size(), 5u);
    for (float turn : {-90.f, -45.f, 45.f, 90.f}) EXPECT_NEAR(seen[turn] / 4000.0, 0.65 / 4, 0.03) << turn;
    EXPECT_NEAR(seen[0] / 4000.0, 0.35, 0.03);

    fx.maxTurnAngle = 20;  // rounds to no step of 45
    Random::Seed(4);
    // Remembers the first value after the seed. Had PickTurnAngle drawn anything after the same
    // seed, the value read below would be the second.
    float next = Random::value();
    Random::Seed(4);
    EXPECT_EQ(fx.PickTurnAngle(), 0.f);
    EXPECT_EQ(Random::value(), next) << "no draw";
}

TEST_F(Circuit, LinesAreDealtToTheArmsInTurnOrTakeTheirOwnDirection) {
    fx.lineCount = 9;
    fx.Generate();
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(fx.line(i).armAngle, 45 + 90 * float(i % 4)) << i;

    // With fewer than two arms there is nothing to deal, so each line draws a direction anywhere
    // in the full turn that begins at 45.
    for (int arms : {0, 1}) {
        fx.armCount = arms;
        fx.Generate();
        std::set<float> angles;
        for (size_t i = 0; i < 9; ++i) {
            angles.insert(fx.line(i).armAngle);
            EXPECT_GE(fx.line(i).armAngle, 45.f);
            EXPECT_LE(fx.line(i).armAngle, 405.f);
        }
        EXPECT_EQ(angles.size(), 9u) << arms << " arms";
    }
}

TEST_F(Circuit, RingsGiveArcsOfTheirShareOfTheCircleAndARadialStepBetween) {
    fx.minArcAngle = fx.maxArcAngle = 15;  // 15 x 96 / 360 = 4 steps
    Points p = Path(2, 45);
    // Ring 0: five points at radius 0.8; the step out; ring 1: five at 1.15, the first on the step.
    ASSERT_GT(p.size(), 11u);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(Radius(p[i]), 0.8f, 1e-5f) << i;
    for (size_t i = 5; i < 11; ++i) EXPECT_NEAR(Radius(p[i]), 1.15f, 1e-5f) << i;
    EXPECT_NEAR(std::abs(AngleDiff(HeadingOf({}, p[0]), HeadingOf({}, p[4]))), 15, 1e-3f);
    // The 15 degrees are split over 4 steps, so neighbours are 3.75 apart.
    EXPECT_NEAR(std::abs(AngleDiff(HeadingOf({}, p[0]), HeadingOf({}, p[1]))), 3.75f, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(p[5], p[6]), 0, 1e-5f) << "the next ring's first point repeats the step";
    EXPECT_NEAR(HeadingOf({}, p[4]), HeadingOf({}, p[5]), 1e-3f) << "the step is radial";
    EXPECT_LE(std::abs(AngleDiff(45, HeadingOf({}, p[0]))), 20 + 1e-3f) << "within the arm's spread";

    // 75 x 96 / 360 = 20, and 20 steps need 21 points. A single ring also leaves out the radial
    // step, so the arm follows directly.
    fx.minArcAngle = fx.maxArcAngle = 75;  // 20 steps
    fx.ringLayers = 1;
    p = Path(2, 45);
    for (size_t i = 0; i <= 20; ++i) EXPECT_NEAR(Radius(p[i]), 0.8f, 1e-5f) << i;
    EXPECT_GE(Vector3::Distance(p[20], p[21]), 0.25f - 1e-5f) << "the arm starts after 21 ring points";
}

TEST_F(Circuit, WithoutRingsThePathStartsWithOnePointOnTheStartCircle) {
    struct Case {
        const char* what;
        bool centerRing;
        float ringRadius, emitRadius, maxArcAngle;
        int ringLayers;
        float startRadius;
    };
    // Any one of these settings is enough to switch the rings off. A positive ring radius still
    // sets the start circle, as in the rows where 0.5 wins over 0.8; the emit radius counts when
    // the ring radius is zero.
    const Case cases[] = {
        {"rings off", false, 0, 0.8f, 75, 2, 0.8f},
        {"no radius", true, 0, 0, 75, 2, 0},
        {"no arc", true, 0.5f, 0.8f, 0, 2, 0.5f},
        {"no layer", true, 0.5f, 0.8f, 75, 0, 0.5f},
        {"negative layers", true, 0.5f, 0.8f, 75, -3, 0.5f},
    };
    for (const Case& c : cases) {
        fx.centerRing = c.centerRing;
        fx.ringRadius = c.ringRadius;
        fx.emitRadius = c.emitRadius;
        fx.maxArcAngle = c.maxArcAngle;
        fx.ringLayers = c.ringLayers;
        fx.minSegmentLength = fx.maxSegmentLength = 0.5f;
        Points p = Path(1, 90);
        // A length of 1 in segments of 0.5 makes two segments, so three points with the start.
        ASSERT_EQ(p.size(), 3u) << c.what << ": the start and two arm segments";
        EXPECT_NEAR(Radius(p[0]), c.startRadius, 1e-5f) << c.what;
        EXPECT_NEAR(Vector3::Distance(p[0], p[1]), 0.5f, 1e-5f) << c.what;
    }
}

TEST_F(Circuit, ArmHeadingsStayNearTheArmAndInsideItsBand) {
    float firstFarthest = 0, farthest = 0;
    fx.ringLayers = 1;
    fx.minArcAngle = fx.maxArcAngle = 15;
    for (int run = 0; run < 200; ++run) {
        Points p = Path(5, 45);
        // Perpendicular to the arm at 45 degrees, so the dot product below is the sideways
        // distance from the arm's centre line.
        const Vector3 across = DirectionAt(135);
        for (size_t i = 5; i < p.size(); ++i) {  // five ring points, then the arm
            float offset = std::abs(Vector3::Dot(p[i], across));
            if (i == 5) firstFarthest = std::max(firstFarthest, offset);
            farthest = std::max(farthest, offset);
        }
    }
    // The band is tighter at the first arm point, 0.3, than the limit of 1.0 that holds further
    // out.
    EXPECT_LE(firstFarthest, 0.3f + 1e-5f);
    EXPECT_LE(farthest, 1.0f + 1e-5f);

    fx.clampToArmWidth = false;  // clamping moves points across the arm: headings show without it
    for (int run = 0; run < 200; ++run) {
        Points p = Path(5, 45);
        for (size_t i = 5; i < p.size(); ++i) {
            float h = HeadingOf(p[i - 1], p[i]);
            bool allowed = false;
            // A single turn may be 90 degrees, yet the heading itself stays within one snap step
            // of the arm: 0, 45 or 90.
            for (float a : {0.f, 45.f, 90.f}) allowed = allowed || std::abs(AngleDiff(a, h)) < 1e-2f;
            EXPECT_TRUE(allowed) << "heading " << h << " run " << run << " point " << i;
        }
    }

    fx.centerRing = false;
    fx.emitRadius = 0;
    fx.maxTurnAngle = 0;  // straight: only the first heading shows
    Points p = Path(1, 30);
    // 30 / 45 is about 0.67, which rounds to one step, so an arm at 30 is walked at 45.
    EXPECT_NEAR(HeadingOf(p[0], p.back()), 45, 1e-3f) << "the first segment follows the snapped arm";
}

TEST_F(Circuit, ArmWalkEndsAfterItsLastSegment) {
    fx.centerRing = false;
    fx.minSegmentLength = fx.maxSegmentLength = 0.05f;
    Points p = Path(100, 0);
    // Length 100 would need 2000 segments of 0.05; the walk stops at 512 of them, plus the
    // starting point.
    EXPECT_EQ(p.size(), 1u + 512u);
    fx.clampToArmWidth = false;
    fx.maxTurnAngle = 0;
    p = Path(100, 0);
    // Without turns or clamping the path is a straight line along x, so its extent is the length
    // walked: 512 x 0.05 = 25.6.
    EXPECT_NEAR(p.back().x - p.front().x, 25.6f, 1e-3f);

    fx.minSegmentLength = 0.25f;
    fx.maxSegmentLength = 0.6f;
    float total = 0;
    p = Path(2, 0);
    for (size_t i = 1; i < p.size(); ++i) total += Vector3::Distance(p[i - 1], p[i]);
    EXPECT_NEAR(total, 2, 1e-4f) << "the last segment is cut to the length still missing";
}

TEST_F(Circuit, BoundlessRingSettingsStillMakeABoundedPath) {
    fx.ringLayers = 1000000;
    fx.ringSegments = 1 << 30;
    fx.maxArcAngle = 1e9f;
    Points p = Path(2, 0);
    // The 600 covers the 512 arm segments with some to spare; the rest of the bound belongs to the
    // ring points.
    EXPECT_LE(p.size(), 2 * CircuitFlowLines::kMaxRingPoints + 600);
}

TEST_F(Circuit, EachLineDrawsItsOwnWindowAfterItsColour) {
    fx.lineCount = 1;
    // Repeats by hand the draws that Generate makes for one line: width, length, path, colour,
    // window. Path draws random numbers too, so the order matters; a draw added, dropped or moved
    // in Generate shifts all that follow and must be mirrored here.
    Random::Seed(21);
    float width = Random::Range(0.02f, 0.06f);
    float length = Random::Range(2.f, 5.f);
    Points path = Path(length, 45);
    Color color = fx.colorRange.Evaluate(Random::value());
    float v = Random::Range(0.1f, 0.25f);

    Random::Seed(21);
    fx.Generate();
    const LineRenderer& lr = *fx.line(0).lr;
    EXPECT_EQ(lr.startWidth, width);
    EXPECT_EQ(lr.positions, path);
    EXPECT_EQ(fx.line(0).color, color);
    EXPECT_EQ(fx.line(0).visibleLength, v);
    EXPECT_EQ(lr.numCapVertices, 2);

    stage.Play();
    fx.lineCount = 30;
    fx.Regenerate();  // heads at 0
    fx.flowSpeed = 5;
    // Heads at 0.5 with a flow speed of 5 mean the frame counted as 0.1 s, not 1 s.
    stage.RunFrame(1.0);  // capped: heads at 0.5
    std::set<float> widths;
    for (size_t i = 0; i < 30; ++i) {
        float own = fx.line(i).visibleLength;
        widths.insert(own);
        const auto& keys = fx.line(i).lr->colorGradient.alphaKeys;
        ASSERT_EQ(keys.size(), 5u);
        // The window reaches its own width to each side of the head: a width of 0.2 puts these
        // keys at 0.3 and 0.7. Widths between 0.1 and 0.25 keep both inside 0 to 1, so no clamping
        // blurs the comparison.
        EXPECT_FLOAT_EQ(keys[1].time, 0.5f - own);
        EXPECT_FLOAT_EQ(keys[3].time, 0.5f + own);
    }
    // Shows that lines draw their windows separately; a shared one would leave a single entry in
    // the set.
    EXPECT_GT(widths.size(), 20u);
}

}  // namespace
}  // namespace ts::test
