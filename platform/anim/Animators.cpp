/*
 * Keeps a stage's active animators in a list and steps each of them once a frame. An animator
 * stores its index in slot_, so Remove can blank its entry at once; the list is closed up only
 * after the steps, when no loop depends on the indexes.
 */
#include "anim/Animators.h"

#include <algorithm>

#include "anim/Animator.h"
#include "anim/ControllerFile.h"
#include "anim/TriggerLog.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "runtime/Guard.h"

namespace ts {

Animators& Animators::Install(Stage& stage) {
    if (Animators* existing = stage.service<Animators>()) return *existing;
    Animators& a = stage.SetService(std::make_unique<Animators>(stage));
    stage.OnPhase(FramePhase::animation, [&a] { a.Tick(); });
    TriggerLog::Of(stage);
    Resources::Install(stage).SetDecoder<AnimatorController>(
        [&stage](const std::filesystem::path& file, std::string& error) {
            return DecodeAnimatorController(stage, file, error);
        });
    return a;
}

void Animators::Add(Animator& a) {
    if (a.slot_ != size_t(-1)) return;
    a.slot_ = running_.size();
    running_.push_back(&a);
}

void Animators::Remove(Animator& a) {
    if (a.slot_ == size_t(-1)) return;
    running_[a.slot_] = nullptr;
    a.slot_ = size_t(-1);
    holes_ = true;
}

size_t Animators::RunningCount() const {
    return size_t(std::count_if(running_.begin(), running_.end(), [](const Animator* a) { return a != nullptr; }));
}

void Animators::Tick() {
    const float seconds = stage_.clock().deltaTime();
    const size_t count = running_.size();  // animators started by these steps begin next frame
    // Go by index: a step may append animators and move the vector's storage, or blank entries
    // further on.
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = running_[i]) Guarded(a, "Animator", [&] { a->Step(seconds); });
    if (!holes_) return;
    size_t out = 0;
    for (Animator* a : running_) {
        if (!a) continue;
        // Entries 0 and 2 around a hole at 1 become 0 and 1, and slot_ must follow for Remove to
        // blank the right one.
        a->slot_ = out;
        running_[out++] = a;
    }
    running_.resize(out);
    holes_ = false;
}

}  // namespace ts
