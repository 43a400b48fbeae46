/*
 * Turns presses, arrivals and camera shakes into pulse lengths for the stage's Haptics service,
 * and does nothing when none is installed.
 */
#include "system/Haptics.h"

#include <algorithm>
#include <cmath>

#include "core/Stage.h"

namespace ts {

int Haptics::ShakeMs(float amount) {
    if (!(amount > 0)) return kShortestMs;  // NaN too: a stage's number, never trusted
    // An amount of 0.02 gives 6, raised to 10; 0.5 gives 150, cut to 80.
    return int(std::clamp(std::lround(double(amount) * 300), long(kShortestMs), long(kLongestMs)));
}

void Haptics::Press(Stage& stage) {
    if (Haptics* h = Of(stage)) h->Ask(stage, kPressMs);
}

void Haptics::Arrival(Stage& stage) {
    if (Haptics* h = Of(stage)) h->Ask(stage, kArrivalMs);
}

void Haptics::Shake(Stage& stage, float amount) {
    if (Haptics* h = Of(stage)) h->Ask(stage, ShakeMs(amount));
}

void Haptics::Ask(Stage& stage, int milliseconds) {
    if (!enabled || !Offered()) return;
    const int64_t frame = stage.clock().frameCount();
    // The first ask of a frame vibrates at once, a later one only if longer: 30 after 12 restarts
    // the motor, 12 after 30 is dropped.
    if (frame == frame_ && milliseconds <= strongest_) return;
    if (frame != frame_) strongest_ = 0;
    frame_ = frame;
    strongest_ = milliseconds;
    Vibrate(milliseconds);
}

Haptics* Haptics::Of(const Stage& stage) { return stage.service<Haptics>(); }

void Haptics::Install(Stage& stage, std::unique_ptr<Haptics> haptics) { stage.SetService(std::move(haptics)); }

}  // namespace ts
