#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scripting/InputScript.h"
#include "scripting/ScriptPlayer.h"
#include "math/Vector.h"
#include "runtime/Ref.h"

namespace ts {

class PointerHitTester;
class Stage;

// The file in a stage folder with what must hold once the stage has settled: `expect` steps
// of an input script, no other steps; a step may end in `unless FIELD == VALUE` (or !=), a
// settled state that lets it go (a figure waiting for its drag is not a stuck device).
inline constexpr const char* kMonkeyExpectations = "monkey.expect";
struct Expectation {
    ScriptStep holds;
    std::optional<ScriptStep> unless;
};
struct Expectations {
    std::string file;
    std::vector<Expectation> list;
};
bool LoadExpectations(const std::filesystem::path& file, Expectations& out, std::string& error);

// Plays random pointer and back actions on a stage, the way a restless child would: mostly
// on its controls and colliders, with fast double taps, long holds, drags that leave the
// window and, when a road is given, stretches of it from its start so that deep states come
// up. After the last action it lets the stage settle and checks that it did: no error logged,
// every hit-tester that was on is on again, no video playing, the main camera still, and the
// stage's own expectations (monkey.expect in its folder, `expect` steps) hold.
//
// Every action goes through a ScriptPlayer as a step of an input script at the frame it is
// played, on screen points, so the steps written out replay the run exactly (with the same
// seed for the stage's random source).
class Monkey {
public:
    static constexpr double kSettleLimit = 60;  // stage seconds after the last action
    static constexpr double kStillFor = 1;      // seconds the camera must not move
    // Two backs this close would end the program on a phone (and on the demo): the monkey keeps
    // its backs further apart, so that its run goes on.
    static constexpr double kBacksApart = 3;

    Monkey(Stage& stage, size_t actions, uint64_t seed, InputScript road, Expectations expectations);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Acts for the frame about to run at `now` (stage seconds); false once the run is over,
    // passed or failed.
    bool Play(double now);
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    size_t actionsPlayed() const { return played_; }
    // The steps played so far as an input script (with `at` lines), up to `now`.
    std::string Script(double now) const;

private:
    struct Pending {
        double time;  // stage seconds
        ScriptStep step;
    };
    void Plan(double now);
    void PlanRandom(double now);
    void PlanRoad(double now);
    bool Issue(double now, const ScriptStep& planned);
    std::optional<Vector2> Target();
    Vector2 Anywhere(float beyond);
    double Uniform(double a, double b);
    bool Chance(double p);
    std::vector<std::string> Unsettled();
    bool Fail(double now, const std::string& why);

    Stage& stage_;
    size_t actions_;
    std::mt19937_64 random_;
    InputScript road_;
    Expectations expectations_;
    ScriptPlayer player_;
    std::deque<Pending> pending_;
    std::vector<std::string> lines_;  // the script played so far
    size_t played_ = 0;               // actions begun
    bool held_ = false;               // the finger is down
    double nextAt_ = 0;
    double lastBackAt_ = -1e9;
    std::optional<double> settleFrom_;
    Vector3 cameraAt_;
    double cameraStillSince_ = 0;
    std::vector<Ref<PointerHitTester>> hitTesters_;  // on at the start
    bool started_ = false;
    int logSink_ = -1;
    std::string firstError_;
    std::string failure_;
};

}  // namespace ts
