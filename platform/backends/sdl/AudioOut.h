#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backends/sdl/WavWriter.h"

namespace ts {

class VoiceMixer;

// Where the mixer's sound goes. SDL_mixer is opened at the mix format (it also decodes the
// clips, backends/sdl/AudioDecode.h) and the mixer runs as its music hook, inside SDL's audio
// callback. Headless, or when there is no sound device, the same mixer runs on the frame clock
// instead, `seconds` of sound per frame, heard by nobody but the capture file. One at a time
// per process; destroy it before the mixer it feeds from.
class AudioOut {
public:
    enum class Mode { device, frameClock };

    // A sound is heard a device buffer after it is mixed, and it waits for the next mix, which
    // comes a buffer after the last: small buffers answer a press sooner, and cost a few more
    // wake-ups of the sound thread. About 11.6 ms at kMixRate.
    static constexpr int kDefaultBufferFrames = 512;

    // With `device` false (headless) no sound card is touched. A device that cannot be opened
    // leaves the program silent, with one warning. `bufferFrames` is the device buffer asked
    // for (a power of two); a device that refuses it is opened with SDL_mixer's usual 1024.
    AudioOut(VoiceMixer& mixer, bool device, int bufferFrames = kDefaultBufferFrames);
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // SDL_mixer is open, so clips can be decoded.
    bool ready() const { return ready_; }
    Mode mode() const { return mode_.load(); }
    // The device's buffer in sample frames, and SDL's name of its driver; 0 and empty without one.
    int bufferFrames() const { return bufferFrames_; }
    const std::string& driver() const { return driver_; }

    // Everything mixed from now on also goes to a WAV file.
    bool CaptureTo(const std::filesystem::path& file, std::string& error);
    // False when the capture file could not be written completely.
    bool FinishCapture();
    bool capturing() const { return capturing_; }
    // Everything mixed from now on also goes to `tap`, on the frame thread, at each step:
    // interleaved 16-bit samples at the mix format.
    using SoundTap = std::function<void(const int16_t* samples, size_t count)>;
    void TapSound(SoundTap tap);

    // Frame step: feeds the streamed voices; on the frame clock, mixes `seconds` of sound; in
    // every mode, writes what was mixed since the last step to the capture file.
    void Step(double seconds);
    // The sound device went away: go on silent, on the frame clock.
    void DeviceLost();

private:
    static void Hook(void* self, uint8_t* stream, int bytes);
    bool OpenMixer(const char* driver, int bufferFrames);

    VoiceMixer& mixer_;
    std::atomic<Mode> mode_{Mode::frameClock};  // read by the device thread
    bool ready_ = false;
    int bufferFrames_ = 0;
    std::string driver_;
    double owed_ = 0;  // sample frames due on the frame clock, not yet mixed
    std::vector<int16_t> block_;
    void Deliver(const int16_t* samples, size_t count);  // to the capture file and the tap

    WavWriter capture_;
    SoundTap tap_;
    std::mutex captureMutex_;  // the device thread fills `captured_`, the frame step empties it
    std::vector<int16_t> captured_, writing_;
    std::atomic<bool> capturing_{false};
};

}  // namespace ts
