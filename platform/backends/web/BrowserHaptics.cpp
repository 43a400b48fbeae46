#include "backends/sdl/WindowHaptics.h"

extern "C" int toystage_can_vibrate();  // in app/web/library.js
extern "C" void toystage_vibrate(int milliseconds);

namespace ts {

namespace {

// navigator.vibrate, where the browser has it (Android's Chrome; not Safari, not a desktop's).
class BrowserHaptics : public Haptics {
public:
    bool Offered() const override { return offered_; }

protected:
    void Vibrate(int milliseconds) override { toystage_vibrate(milliseconds); }

private:
    bool offered_ = toystage_can_vibrate() != 0;
};

}  // namespace

std::unique_ptr<Haptics> MakeWindowHaptics() { return std::make_unique<BrowserHaptics>(); }

}  // namespace ts
