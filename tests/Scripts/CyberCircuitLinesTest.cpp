/*
 * Checks CyberCircuitLines through the random walks it generates, its static geometry helpers and
 * the line renderers it builds. The walk tests call GeneratePath on a stage that has not been
 * started, while the strip and warning tests play the stage and work through Regenerate. Settings
 * are plain fields that a test overwrites on the component and leaves changed, which works because
 * GoogleTest builds a new fixture for each test. The walks are random, so they are judged by
 * properties that must hold at each point, not by stored coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CyberCircuitLines.h"
#include "core/Stage.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace ts::test {
namespace {

using Points = std::vector<Vector3>;

class Cyber : public ::testing::Test {
protected:
    Points Path(float totalLength, float frequency) {
        auto p = fx.GeneratePath(totalLength, frequency);
        return Points(p.begin(), p.end());
    }
    LogCapture log;
    Stage stage;
    // Members are built in the order they are declared, so the stage must stay above this line,
    // which already uses it.
    CyberCircuitLines& fx = *stage.CreateObject("Cyber")->AddComponent<CyberCircuitLines>();
};

// Measures how far x lies from a whole number of grid steps: with g 0.5, x 1.5 is 3 steps and
// passes, while x 1.6 is 3.2 steps and fails by 0.2.
bool OnGrid(float x, float g) { return std::abs(x / g - std::nearbyint(x / g)) < 1e-4f; }

TEST_F(Cyber, WalksNeverComeBackToTheirOwnPointsAndStayInTheRectangle) {
    for (bool snap : {false, true}) {
        fx.snapToGrid = snap;
        for (uint64_t seed = 1; seed <= 1000; ++seed) {
            // Seeded before the length and frequency are drawn, so the seed in a failure message
            // brings back the same arguments.
            Random::Seed(seed);
            Points p = Path(Random::Range(2.f, 30.f), Random::Range(0.5f, 2.f));
            ASSERT_LE(p.size(), 512u);
            for (size_t i = 0; i < p.size(); ++i) {
                // The limits are half extents: an areaWidth of 10 reaches from -5 to 5.
                ASSERT_TRUE(CyberCircuitLines::Inside(p[i], 5, 3)) << "seed " << seed << " point " << i;
                // Compares with all the earlier points, so a walk that crosses a place it left
                // long ago fails too, not just one that turns straight back.
                for (size_t j = 0; j < i; ++j)
                    ASSERT_GT(Vector3::Distance(p[i], p[j]), 1e-4f)
                        << "seed " << seed << ": point " << i << " is point " << j;
                if (i == 0) continue;
                Vector3 step = p[i] - p[i - 1];
                ASSERT_TRUE(std::abs(step.x) < 1e-6f || std::abs(step.y) < 1e-6f) << "axis-aligned, seed " << seed;
                if (snap) {
                    ASSERT_TRUE(OnGrid(p[i].x, 0.5f) && OnGrid(p[i].y, 0.5f)) << "seed " << seed;
                    ASSERT_GE(step.Magnitude(), 0.5f - 1e-5f);
                }
            }
        }
    }
}

TEST_F(Cyber, AWalkWithNoFreeNeighbourEnds) {
    fx.areaWidth = fx.areaHeight = 0.1f;  // every step of 0.25 or more leaves it
    EXPECT_EQ(Path(5, 2).size(), 1u);
    // The tiny rectangle stays set, so the longer walk shows that the limits alone ended the one
    // above.
    fx.keepInsideArea = false;
    EXPECT_GT(Path(5, 2).size(), 1u);
    EXPECT_EQ(Path(0, 2).size(), 1u) << "no length: the start alone";

    // Against the minimum of 0.5, (0.2, 0) is 0.2 from the first point. (1, 1.2) is 0.2 from the
    // last point but 1.2 from the middle one.
    const Points pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_TRUE(CyberCircuitLines::TooClose({0.2f, 0, 0}, pts, 0.5f));
    EXPECT_FALSE(CyberCircuitLines::TooClose({1, 1.2f, 0}, pts, 0.5f)) << "the last point does not count";
    EXPECT_FALSE(CyberCircuitLines::TooClose({0, 0, 0}, Points{{0, 0, 0}}, 0.5f));
    EXPECT_TRUE(CyberCircuitLines::Inside({5, -3, 0}, 5, 3)) << "the border is inside";
    EXPECT_FALSE(CyberCircuitLines::Inside({5.01f, 0, 0}, 5, 3));
}

TEST_F(Cyber, StepsSnapToWholeGridStepsOfAtLeastOne) {
    fx.snapToGrid = true;
    fx.keepInsideArea = false;
    fx.straightChance = 0.9f;
    for (int run = 0; run < 100; ++run) {
        Points p = Path(8, 2);  // steps 0.25 to 0.75 drawn
        for (size_t i = 1; i < p.size(); ++i) {
            float len = Vector3::Distance(p[i - 1], p[i]);
            // On the 0.5 grid the drawn steps are 0.5 to 1.5 grid steps long. They round to one or
            // two, and a step that would round to none must still come out as one.
            EXPECT_TRUE(std::abs(len - 0.5f) < 1e-5f || std::abs(len - 1.0f) < 1e-5f) << len;
        }
    }
    // 0.26 is 0.52 grid steps and goes up to one; -0.74 is -1.48 and goes to minus one. The z of 3
    // is dropped.
    EXPECT_EQ(fx.Snap({0.26f, -0.74f, 3}), (Vector3{0.5f, -0.5f, 0}));
    EXPECT_EQ(fx.Snap({0.25f, 0.75f, 0}), (Vector3{0, 1, 0})) << "ties to even";
}

TEST_F(Cyber, StripsLieFlatWithTheirCornersAndBackwardFlowStartsAtTheEnd) {
    fx.lineCount = 2;
    fx.cornerVertices = 5;
    fx.flowDirection = CyberCircuitLines::FlowDirection::Backward;
    stage.Play();
    fx.Regenerate();
    const LineRenderer& lr = *fx.lines()[0]->lr;
    EXPECT_EQ(lr.numCapVertices, 0);
    EXPECT_EQ(lr.numCornerVertices, 5);
    EXPECT_EQ(lr.alignment, LineAlignment::TransformZ);
    fx.flowSpeed = 0.5f;
    stage.RunFrame(1.0);  // capped: head 0.05
    const auto& keys = lr.colorGradient.alphaKeys;
    auto peak = std::find_if(keys.begin(), keys.end(), [](const GradientAlphaKey& k) { return k.alpha == 1; });
    ASSERT_NE(peak, keys.end());
    // At flowSpeed 0.5 a head of 0.05 means that 0.1 s of the frame counted. Backward flow
    // measures it from the end: 1 - 0.05 = 0.95.
    EXPECT_FLOAT_EQ(peak->time, 0.95f);
}

TEST_F(Cyber, SettingsThatMakeNoPathBuildNoLinesWithOneWarning) {
    stage.Play();
    ASSERT_EQ(fx.lines().size(), 20u);
    struct Case {
        const char* what;
        float areaWidth, gridSize;
        bool snap;
        int lineCount;
        const char* message;
    };
    const Case cases[] = {
        {"no grid", 10, 0, true, 20, "gridSize is not above 0"},
        {"flat rectangle", 0, 0.5f, false, 20, "the rectangle (areaWidth by areaHeight) is empty"},
        {"no lines", 10, 0.5f, false, -4, "lineCount -4 builds no lines"},
    };
    for (const Case& c : cases) {
        fx.areaWidth = c.areaWidth;
        fx.gridSize = c.gridSize;
        fx.snapToGrid = c.snap;
        fx.lineCount = c.lineCount;
        log.Clear();
        fx.Regenerate();
        EXPECT_TRUE(fx.lines().empty()) << c.what;
        EXPECT_EQ(log.Count(LogLevel::warning), 1u) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::warning, c.message)) << c.what;
        // The list is empty at once, but the children are counted a step later, when the destroyed
        // line objects have left the hierarchy.
        stage.Step(Stage::kFixedStep);
        EXPECT_EQ(fx.transform().childCount(), 0u) << c.what;
        // Good settings and a rebuild bring the lines back, so the next case has to remove real
        // lines instead of finding none.
        fx.gridSize = 0.5f;
        fx.areaWidth = 10;
        fx.lineCount = 20;
        fx.Regenerate();
    }

    // Broken while playing: a pass that ends keeps its path instead of taking a broken one.
    fx.Play();
    // At 20 passes a second, the half second below holds several pass ends.
    fx.flowSpeed = 20;
    Points before = fx.lines()[0]->lr->positions;
    fx.snapToGrid = true;
    fx.gridSize = 0;
    stage.Step(0.5);
    EXPECT_GE(fx.lines()[0]->cycles, 1);
    EXPECT_EQ(fx.lines()[0]->lr->positions, before);
}

}  // namespace
}  // namespace ts::test
