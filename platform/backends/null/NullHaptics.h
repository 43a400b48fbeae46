#pragma once
#include <vector>

#include "system/Haptics.h"

namespace ts {

// The headless and desktop vibration: offers none unless a test says so, and keeps the length
// of every pulse it was asked for, in order.
class NullHaptics : public Haptics {
public:
    bool Offered() const override { return offered; }
    bool offered = false;
    std::vector<int> pulses;

    // The stage's null vibration; null when it has another (or none).
    static NullHaptics* Of(const Stage& stage) { return dynamic_cast<NullHaptics*>(Haptics::Of(stage)); }

protected:
    void Vibrate(int milliseconds) override { pulses.push_back(milliseconds); }
};

}  // namespace ts
