/*
 * Runs the steps of an input script against a stage as their times come due. Play is called with
 * the stage time and works through script_ in order: Run performs one step, and a drag stays in
 * drag_ and is moved on by later calls while the steps behind it wait. The first problem is stored
 * in failure_ with the file, line and text of the step, and from then on Play does nothing and
 * returns false. Sounds started on the stage collect in heard_ through an observer until an expect
 * step reads them.
 */
#include "scripting/ScriptPlayer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "scripting/FieldPath.h"
#include "audio/AudioSystem.h"
#include "backends/null/NullInput.h"
#include "backends/null/NullOpener.h"
#include "core/Stage.h"
#include "input/BackAction.h"
#include "render/Camera.h"
#include "runtime/Random.h"

namespace ts {
namespace {
constexpr double kDueSlack = 1e-6;  // seconds: frame times add up in binary fractions

}  // namespace

std::string FormatSeconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", t);
    return text;
}

ScriptPlayer::ScriptPlayer(Stage& stage, InputScript script)
    : stage_(stage), pointer_(NullPointer::Of(stage)), script_(std::move(script)) {
    // The observer is a single slot that captures `this`: assigning it replaces the one before,
    // and the destructor clears it. Two players alive on one stage would therefore take it from
    // each other.
    if (AudioSystem* audio = AudioSystem::Of(stage_))
        audio->startObserver = [this](const AudioClip& clip, std::string_view) {
            heard_.push_back(clip.resourcePath.empty() ? clip.name : clip.resourcePath);
        };
}

ScriptPlayer::~ScriptPlayer() {
    if (AudioSystem* audio = AudioSystem::Of(stage_)) audio->startObserver = nullptr;
}

bool ScriptPlayer::Fail(const ScriptStep& step, const std::string& why) {
    failure_ = script_.file + ":" + std::to_string(step.line) + ": " + step.text + ": " + why;
    return false;
}

// On nullopt the failure is already recorded, so callers just return false.
std::optional<Vector2> ScriptPlayer::ScreenPoint(const ScriptStep& step, const ScriptTarget& target) {
    switch (target.kind) {
        case ScriptTarget::Kind::screen: return Vector2{target.point.x, target.point.y};
        case ScriptTarget::Kind::world:
            if (const Camera* camera = Camera::MainOf(stage_)) {
                const Vector3 s = camera->WorldToScreenPoint(target.point);
                return Vector2{s.x, s.y};
            }
            Fail(step, "there is no main camera to see the world position through");
            return std::nullopt;
        case ScriptTarget::Kind::object:
            if (auto at = pointer_.ScreenPointOf(target.path)) return at;
            Fail(step, "there is no object " + target.path + " on the stage");
            return std::nullopt;
    }
    return std::nullopt;
}

void ScriptPlayer::MoveDrag(double now) {
    // The end by comparison: (start + duration - start) / duration may fall just short of 1.
    const bool over = now + kDueSlack >= drag_->start + drag_->duration;
    // A drag of zero duration is over at once, so the division is not reached. From x = 100 to 300
    // over 2 s, t is 0.25 after 0.5 s and the pointer is at 150.
    const double t = over ? 1 : std::clamp((now - drag_->start) / drag_->duration, 0.0, 1.0);
    pointer_.Move(drag_->from + (drag_->to - drag_->from) * float(t), kFinger);
    // At t = 1 the pointer has just been moved to the end point, so the release happens there and
    // not at the last position in between.
    if (t < 1) return;
    pointer_.Release(kFinger);
    drag_.reset();
}

bool ScriptPlayer::Run(const ScriptStep& step) {
    if (step.kind == ScriptStep::Kind::back) {
        BackAction::Install(stage_).Request();
        return true;
    }
    if (step.kind == ScriptStep::Kind::seed) {
        Random::Seed(step.seed);
        return true;
    }
    if (step.kind == ScriptStep::Kind::expect) {
        nlohmann::json actual;
        std::string why;
        if (step.field == "heard") {
            // Reading empties the list, whether or not the comparison holds, so each check sees
            // only the sounds started since the one before. The same goes for `opened` below.
            actual = std::exchange(heard_, nlohmann::json::array());
        } else if (step.field == "opened") {
            // Without an opener the value stays an empty array, which can be compared with an
            // expected list.
            actual = nlohmann::json::array();
            if (NullOpener* opener = NullOpener::Of(stage_)) actual = std::exchange(opener->opened, {});
        } else if (!ReadField(stage_, step.field, actual, why)) {
            return Fail(step, why + " (at " + FormatSeconds(step.time) + ")");
        }
        if (SameValue(actual, step.expected) == step.equal) return true;
        return Fail(step, "the value is " + actual.dump() + ", expected " + (step.equal ? "" : "anything but ") +
                              step.expected.dump() + " (at " + FormatSeconds(step.time) + ")");
    }
    if (step.kind == ScriptStep::Kind::release && !step.hasTarget) {
        pointer_.Release(kFinger);
        return true;
    }
    const std::optional<Vector2> at = ScreenPoint(step, step.target);
    if (!at) return false;
    switch (step.kind) {
        case ScriptStep::Kind::press: pointer_.Press(*at, kFinger); break;
        case ScriptStep::Kind::move: pointer_.Move(*at, kFinger); break;
        case ScriptStep::Kind::release: pointer_.Release(*at, kFinger); break;
        case ScriptStep::Kind::click:  // a quick tap: down and up are routed in the same frame
            pointer_.Press(*at, kFinger);
            pointer_.Release(*at, kFinger);
            break;
        case ScriptStep::Kind::drag: {
            // Both ends are found before the press, so a missing end point fails the step with the
            // finger still up. The end is fixed here and does not follow an object that moves
            // during the drag.
            const std::optional<Vector2> to = ScreenPoint(step, step.to);
            if (!to) return false;
            pointer_.Press(*at, kFinger);
            // The drag counts from the step's own time, not from the frame that runs it: a step at
            // 1.00 s lasting 0.5 s, first run at 1.01 s, starts at t = 0.02.
            drag_ = Drag{*at, *to, step.time, step.duration};
            break;
        }
        case ScriptStep::Kind::back:
        case ScriptStep::Kind::expect:
        case ScriptStep::Kind::seed: break;
    }
    return true;
}

// Steps are not sorted, and Play looks only at the next one, so they must be appended in time
// order; an earlier step would wait behind a later one.
void ScriptPlayer::Append(ScriptStep step) {
    script_.end = std::max(script_.end, step.time + step.duration);
    script_.steps.push_back(std::move(step));
}

bool ScriptPlayer::Play(double now) {
    if (!failure_.empty()) return false;
    for (;;) {
        if (drag_) {
            // The drag moves on every frame; the steps after it wait until it is over.
            if (now + kDueSlack < drag_->start + drag_->duration) {
                MoveDrag(now);
                return true;
            }
            // The drag is finished at its planned end even if the frame is later. The loop then
            // goes on, so steps that came due during the drag run in this same frame.
            MoveDrag(drag_->start + drag_->duration);
        }
        if (next_ >= script_.steps.size() || script_.steps[next_].time > now + kDueSlack) return true;
        if (!Run(script_.steps[next_++])) return false;
    }
}

}  // namespace ts
