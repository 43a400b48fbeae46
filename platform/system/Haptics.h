#pragma once
#include <cstdint>
#include <memory>

namespace ts {

class Stage;

// A short vibration of the device in the hand, where the system offers one.
//
// - The motor of a phone cannot be told how hard to shake, only how long: a stronger jolt is a
//   longer pulse, and every pulse stays short.
// - Several asks within one frame (a press that also shakes the camera) give one pulse, the
//   strongest of them: the system's vibration starts over at each ask.
// - Nothing happens where vibration is not offered or while the user has switched it off.
class Haptics {
public:
    virtual ~Haptics() = default;

    // Whether the system can vibrate at all: without it, there is nothing to switch.
    virtual bool Offered() const = 0;
    bool enabled = true;

    // The lengths of the three kinds of pulse, in milliseconds.
    static constexpr int kPressMs = 12;
    static constexpr int kArrivalMs = 40;
    static constexpr int kShortestMs = 10;
    static constexpr int kLongestMs = 80;
    // A camera's jolt of `amount` world units: the common 0.1 gives 30 ms.
    static int ShakeMs(float amount);

    static void Press(Stage& stage);
    static void Arrival(Stage& stage);
    static void Shake(Stage& stage, float amount);

    // Null until installed.
    static Haptics* Of(const Stage& stage);
    static void Install(Stage& stage, std::unique_ptr<Haptics> haptics);

protected:
    virtual void Vibrate(int milliseconds) = 0;

private:
    void Ask(Stage& stage, int milliseconds);
    int64_t frame_ = -1;
    int strongest_ = 0;
};

}  // namespace ts
