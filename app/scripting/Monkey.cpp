/*
 * Drives a stage with random pointer and back input and then judges whether it comes to rest. On
 * each call Play first lets the player continue a running drag, then takes due steps from
 * pending_, calling Plan when that queue is empty and the pause is over. Issue writes a step as
 * script text with screen points and parses it back before the player gets it, so the run and the
 * text in lines_ stay the same. Once the actions are used up, Play asks Unsettled on each call
 * until nothing is left or the time limit passes. When Play returns false, an empty failure_ means
 * the run passed.
 */
#include "scripting/Monkey.h"

#include <cmath>
#include <cstdio>

#include "scripting/FieldPath.h"
#include "backends/null/NullInput.h"
#include "core/Stage.h"
#include "input/Collider2D.h"
#include "input/PointerEvent.h"
#include "input/PointerHitTester.h"
#include "render/Camera.h"
#include "reflect/FieldTraits.h"
#include "render/Screen.h"
#include "runtime/Log.h"
#include "video/VideoPlayer.h"

namespace ts {
namespace {
constexpr double kDueSlack = 1e-6;  // seconds, as the script player takes due steps
constexpr double kFrame = 1.0 / 60;

// With 17 significant digits a double survives being written and parsed again, so the times in the
// script replay unchanged.
std::string Number(double v, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

// A screen target as the script writes it; %.9g gives the float back exactly.
std::string ScreenWords(const ScriptTarget& t) { return "screen " + Number(t.point.x, 9) + " " + Number(t.point.y, 9); }

ScriptTarget At(Vector2 p) { return {ScriptTarget::Kind::screen, {}, Vector3(p.x, p.y, 0)}; }

ScriptStep Pointer(ScriptStep::Kind kind, Vector2 at) {
    ScriptStep s;
    s.kind = kind;
    s.target = At(at);
    return s;
}

// The casts look at the run-time type, so a new component counts as a control as soon as it
// implements one of these handler interfaces; it need not be listed here.
bool IsControl(const Component& c) {
    return dynamic_cast<const PointerPressHandler*>(&c) || dynamic_cast<const PointerClickHandler*>(&c) ||
           dynamic_cast<const PointerDragHandler*>(&c) || dynamic_cast<const Collider2D*>(&c);
}

// Nothing is filtered here: callers that want only active and enabled components check that
// themselves.
template <class T, class F>
void EachInScene(const Stage& stage, F&& f) {
    for (Transform* root : stage.roots())
        for (T* c : root->gameObject().GetComponentsInChildren<T>()) f(*c);
}

}  // namespace

// Expectations are appended to `out` as they are read, so after a failure it may still hold those
// from before the bad step.
bool LoadExpectations(const std::filesystem::path& file, Expectations& out, std::string& error) {
    InputScript script;
    if (!LoadInputScript(file, script, error)) return false;
    out.file = script.file;
    for (ScriptStep& s : script.steps) {
        const std::string where = out.file + ":" + std::to_string(s.line) + ": ";
        if (s.kind != ScriptStep::Kind::expect) {
            error = where + "only expect steps belong here, not '" + s.text + "'";
            return false;
        }
        Expectation e;
        const size_t unless = s.text.find(" unless ");
        if (unless != std::string::npos) {
            // The step's value took the rest of the line: read both halves again.
            InputScript halves;
            // The 8 is the length of " unless ". `expect A.b == 1 unless C.d == 2` becomes the
            // line `expect C.d == 2` followed by `expect A.b == 1`, so steps[0] is the exception
            // and steps[1] is what must hold.
            const std::string text = "expect " + s.text.substr(unless + 8) + "\n" + s.text.substr(0, unless) + "\n";
            if (!ParseInputScript(text, out.file, halves, error) || halves.steps.size() != 2 ||
                halves.steps[0].kind != ScriptStep::Kind::expect) {
                error = where + "expected 'expect FIELD == VALUE unless FIELD == VALUE' (" + error + ")";
                return false;
            }
            // The halves carry line numbers of the two-line text above, so the line in the real
            // file is saved before `s` is overwritten and then given to both.
            const int line = s.line;
            e.unless = std::move(halves.steps[0]);
            s = std::move(halves.steps[1]);
            e.unless->line = s.line = line;
        }
        e.holds = std::move(s);
        out.list.push_back(std::move(e));
    }
    return true;
}

// The player starts with an empty script and receives its steps one at a time from Issue.
Monkey::Monkey(Stage& stage, size_t actions, uint64_t seed, InputScript road, Expectations expectations)
    : stage_(stage),
      actions_(actions),
      random_(seed),
      road_(std::move(road)),
      expectations_(std::move(expectations)),
      player_(stage, InputScript{"monkey", {}, 0}) {
    // What the road checks or reseeds belongs to the road's own run, not to a stretch of it.
    std::erase_if(road_.steps, [](const ScriptStep& s) {
        return s.kind == ScriptStep::Kind::expect || s.kind == ScriptStep::Kind::seed;
    });
    // The sink captures `this`, so the destructor has to remove it. Only the first error is kept;
    // Play turns it into a failure on its next call.
    logSink_ = Log::AddSink([this](const LogEntry& e) {
        if (e.level >= LogLevel::error && firstError_.empty()) firstError_ = e.message;
    });
}

Monkey::~Monkey() { Log::RemoveSink(logSink_); }

double Monkey::Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }

bool Monkey::Chance(double p) { return Uniform(0, 1) < p; }

// `beyond` is the share of the window by which a point may lie outside on each side: with 0.4 and
// a width of 1000, x runs from -400 to 1400. The braces fix the order of the two draws, x before
// y.
Vector2 Monkey::Anywhere(float beyond) {
    const Vector2 size = Screen::SizeOf(stage_);
    return {float(Uniform(-beyond, 1 + beyond)) * size.x, float(Uniform(-beyond, 1 + beyond)) * size.y};
}

// A point on a control or collider that is on the stage now, a little off its centre.
std::optional<Vector2> Monkey::Target() {
    std::vector<const GameObject*> controls;
    EachInScene<Component>(stage_, [&](const Component& c) {
        // An object with several control components in a row enters once, so it is not drawn more
        // often than the others. Only the last entry is compared.
        if (c.isActiveAndEnabled() && IsControl(c) && (controls.empty() || controls.back() != &c.gameObject()))
            controls.push_back(&c.gameObject());
    });
    if (controls.empty()) return std::nullopt;
    const GameObject& go = *controls[std::uniform_int_distribution<size_t>(0, controls.size() - 1)(random_)];
    std::optional<Vector2> at = NullPointer::Of(stage_).ScreenPointOf(go);
    if (at) *at += Vector2{float(Uniform(-6, 6)), float(Uniform(-6, 6))};
    return at;
}

void Monkey::PlanRandom(double now) {
    // value_or evaluates its argument even when a control was found, so the draws of Anywhere(0)
    // happen either way. Making this lazy would change what a given seed plays.
    const Vector2 on = Chance(0.85) ? Target().value_or(Anywhere(0)) : Anywhere(0);
    const double r = Uniform(0, 1);
    auto add = [&](double t, ScriptStep s) { pending_.push_back({t, std::move(s)}); };
    if (r < 0.40) {
        add(now, Pointer(ScriptStep::Kind::click, on));
    } else if (r < 0.50) {  // a double tap, a frame or a few apart
        add(now, Pointer(ScriptStep::Kind::click, on));
        // The floor gives 1 to 5 whole frames, so the second tap comes about 0.017 to 0.083 s
        // after the first.
        add(now + kFrame * std::floor(Uniform(1, 6)), Pointer(ScriptStep::Kind::click, on));
    } else if (r < 0.60) {  // a hold, let go where it was or somewhere else
        add(now, Pointer(ScriptStep::Kind::press, on));
        add(now + Uniform(0.1, 1.5), Pointer(ScriptStep::Kind::release, Chance(0.5) ? on : Anywhere(0.2)));
    } else if (r < 0.80) {  // a drag, often out of the window
        ScriptStep drag = Pointer(ScriptStep::Kind::drag, on);
        drag.to = At(Anywhere(0.4f));
        drag.duration = Uniform(0.05, 0.8);
        // A back drawn too soon after the last one drawn here becomes a click: r = 0.95 with that
        // back 2 s ago lands in this branch.
        add(now, std::move(drag));
    } else if (r < 0.92 || now - lastBackAt_ < kBacksApart) {
        add(now, Pointer(ScriptStep::Kind::click, Anywhere(0)));
    } else {
        lastBackAt_ = now;
        ScriptStep back;
        back.kind = ScriptStep::Kind::back;
        back.hasTarget = false;
        add(now, back);
    }
}

// Steps of the road, from its start (to reach its deep states) or from anywhere in it, as
// long after `now` as they are after the first of them.
void Monkey::PlanRoad(double now) {
    // The road must not be empty, or n - 1 would wrap around; Plan checks this before calling.
    const size_t n = road_.steps.size();
    const size_t first = Chance(0.5) ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_);
    const size_t last = std::uniform_int_distribution<size_t>(first, n - 1)(random_);
    // With now = 100 and road steps at 10, 12 and 15 s, the copies fall due at 100, 102 and 105 s.
    // Their targets stay as the road names them until Issue looks them up.
    for (size_t i = first; i <= last; ++i)
        pending_.push_back({now + road_.steps[i].time - road_.steps[first].time, road_.steps[i]});
}

// Play calls this only with an empty queue. An action counts as played here, even if Issue later
// drops its steps because their targets are gone.
void Monkey::Plan(double now) {
    ++played_;
    // A stretch of the road may end between a press and its release. The next action then only
    // lifts the finger, where it is, before anything new is planned.
    if (held_) {
        ScriptStep release;
        release.kind = ScriptStep::Kind::release;
        release.hasTarget = false;
        pending_.push_back({now, release});
    } else if (!road_.steps.empty() && Chance(0.05)) {
        PlanRoad(now);
    } else {
        PlanRandom(now);
    }
    const double r = Uniform(0, 1);
    const double gap = r < 0.7 ? Uniform(0, 0.15) : r < 0.95 ? Uniform(0.15, 1) : Uniform(1, 3);
    // Each branch above queued at least one step, so back() is valid. The pause counts from the
    // planned start of the last step; a drag that lasts longer still holds up the next action,
    // because Play waits for the player to be done.
    nextAt_ = pending_.back().time + gap;
}

// Plays a planned step now, its targets made screen points, and writes it down.
bool Monkey::Issue(double now, const ScriptStep& planned) {
    NullPointer& pointer = NullPointer::Of(stage_);
    auto screen = [&](const ScriptTarget& t) -> std::optional<std::string> {
        std::optional<Vector2> at;
        if (t.kind == ScriptTarget::Kind::screen) {
            at = Vector2{t.point.x, t.point.y};
        } else if (t.kind == ScriptTarget::Kind::world) {
            if (const Camera* camera = Camera::MainOf(stage_)) {
                const Vector3 s = camera->WorldToScreenPoint(t.point);
                at = Vector2{s.x, s.y};
            }
        } else {
            at = pointer.ScreenPointOf(t.path);
        }
        if (!at) return std::nullopt;
        return ScreenWords(At(*at));
    };
    std::string line;
    // An empty string stands for a step that needs no target, while nullopt means that the target
    // could not be found. Returning false without setting failure_ makes Play skip the step and go
    // on.
    std::optional<std::string> from = planned.hasTarget ? screen(planned.target) : std::string();
    if (!from) return false;  // what the road aimed at is not on the stage now
    switch (planned.kind) {
        case ScriptStep::Kind::press: line = "press " + *from; break;
        case ScriptStep::Kind::move: line = "move " + *from; break;
        case ScriptStep::Kind::release: line = planned.hasTarget ? "release " + *from : "release"; break;
        case ScriptStep::Kind::click: line = "click " + *from; break;
        case ScriptStep::Kind::back: line = "back"; break;
        case ScriptStep::Kind::drag: {
            std::optional<std::string> to = screen(planned.to);
            if (!to) return false;
            line = "drag " + *from + " to " + *to + " over " + Number(planned.duration, 17);
            break;
        }
        case ScriptStep::Kind::expect:
        case ScriptStep::Kind::seed: return false;
    }
    const std::string at = "at " + Number(now, 17);
    InputScript one;
    std::string error;
    // The player gets the parsed step and not the planned one, so any rounding in the text affects
    // this run just as it affects a replay.
    if (!ParseInputScript(at + "\n" + line + "\n", "monkey", one, error) || one.steps.size() != 1) {
        failure_ = "the monkey wrote a step it cannot read back: " + line + " (" + error + ")";
        return false;
    }
    ScriptStep step = std::move(one.steps[0]);
    lines_.push_back(at);
    lines_.push_back(line);
    step.line = int(lines_.size());
    // Only a press leaves the finger down; click, drag and release end with it up, while move and
    // back do not change it.
    if (step.kind != ScriptStep::Kind::move && step.kind != ScriptStep::Kind::back)
        held_ = step.kind == ScriptStep::Kind::press;
    player_.Append(std::move(step));
    return true;
}

std::vector<std::string> Monkey::Unsettled() {
    std::vector<std::string> out;
    for (const Ref<PointerHitTester>& h : hitTesters_)
        if (!h || !h->isActiveAndEnabled())
            out.push_back("a hit-tester that was on is off or gone, so presses do not reach what it covers" +
                          (h ? " ('" + DescribeObject(h.get()) + "')" : std::string()));
    EachInScene<VideoPlayer>(stage_, [&](const VideoPlayer& v) {
        if (v.isPlaying()) out.push_back("the video of '" + DescribeObject(&v) + "' is still playing");
    });
    // Play sets cameraStillSince_ only when it finds a main camera that has moved, so a stage that
    // never has one does not wait here for longer than its first second.
    if (stage_.clock().unscaledTime() - cameraStillSince_ < kStillFor) out.push_back("the main camera is moving");
    auto holds = [&](const ScriptStep& e, std::string& why) {
        nlohmann::json actual;
        // A field that cannot be read counts as not holding, even for a != expectation.
        if (!ReadField(stage_, e.field, actual, why)) return false;
        why = e.text + ": the value is " + actual.dump();
        return SameValue(actual, e.expected) == e.equal;
    };
    for (const Expectation& e : expectations_.list) {
        std::string why, ignored;
        // The exception is read only when the expectation itself fails, and its own reason is
        // dropped: the report names what should have held.
        if (!holds(e.holds, why) && !(e.unless && holds(*e.unless, ignored)))
            out.push_back(expectations_.file + ":" + std::to_string(e.holds.line) + ": " + why);
    }
    return out;
}

// A reason that Issue has already stored stays and only gains the time and the action count.
bool Monkey::Fail(double now, const std::string& why) {
    if (failure_.empty()) failure_ = why;
    failure_ += " (at " + FormatSeconds(now) + ", after " + std::to_string(played_) + " actions)";
    return false;
}

bool Monkey::Play(double now) {
    if (!started_) {
        started_ = true;
        // The hit-testers are collected on the first call and not in the constructor, so the list
        // reflects the stage as it is when play begins.
        EachInScene<PointerHitTester>(stage_, [&](PointerHitTester& h) {
            if (h.isActiveAndEnabled()) hitTesters_.emplace_back(&h);
        });
    }
    if (const Camera* camera = Camera::MainOf(stage_)) {
        const Vector3 at = camera->transform().position();
        if (at.x != cameraAt_.x || at.y != cameraAt_.y || at.z != cameraAt_.z) {
            cameraAt_ = at;
            cameraStillSince_ = now;
        }
    }
    if (!firstError_.empty()) return Fail(now, "an error was logged: " + firstError_);
    if (!failure_.empty() || !player_.Play(now)) return Fail(now, player_.failure());
    while (player_.done()) {
        if (pending_.empty()) {
            if (played_ >= actions_ || now + kDueSlack < nextAt_) break;
            Plan(now);
        }
        if (pending_.front().time > now + kDueSlack) break;
        // The step is copied because pop_front destroys the queue entry that Issue would otherwise
        // still refer to.
        const ScriptStep step = pending_.front().step;
        pending_.pop_front();
        // The second Play runs the step just appended within this same frame, which is the time
        // its `at` line records. If it starts a drag, done() keeps further steps waiting.
        if (Issue(now, step) && !player_.Play(now)) return Fail(now, player_.failure());
        if (!failure_.empty()) return Fail(now, failure_);
    }
    if (played_ < actions_ || !pending_.empty() || !player_.done()) return true;
    // The last action may have left the finger down. It is lifted here without counting as an
    // action, so that a held control does not keep the stage from settling.
    if (held_) {
        ScriptStep release;
        release.kind = ScriptStep::Kind::release;
        release.hasTarget = false;
        Issue(now, release);
        player_.Play(now);
    }
    if (!settleFrom_) settleFrom_ = now;
    const std::vector<std::string> unsettled = Unsettled();
    if (unsettled.empty()) return false;
    // The stage is checked before the limit, so one that settles on the very frame the limit is
    // reached still passes.
    if (now - *settleFrom_ < kSettleLimit) return true;
    std::string why = "the stage did not settle in " + Number(kSettleLimit, 6) + " s after the last action:";
    for (const std::string& u : unsettled) why += "\n  " + u;
    return Fail(now, why);
}

// The closing `at` line has no step after it; it records how far the run went beyond the last
// action.
std::string Monkey::Script(double now) const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return text + "at " + Number(now, 17) + "\n";
}

}  // namespace ts
