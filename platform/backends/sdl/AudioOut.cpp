/*
 * Drives the voice mixer from one of two clocks. With a device, SDL's audio callback calls Hook,
 * which mixes straight into the device's stream; otherwise Step mixes as much sound as the frame's
 * time calls for. Both feed the capture file and the tap from the frame thread: Hook only appends
 * to a buffer under a mutex, and Step swaps it out and delivers it. An atomic flag lets one
 * instance at a time own SDL_mixer.
 */
#include "backends/sdl/AudioOut.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "backends/sdl/PcmClip.h"
#include "backends/sdl/QuietStderr.h"
#include "backends/sdl/VoiceMixer.h"
#include "runtime/Log.h"

namespace ts {
namespace {
constexpr int kFallbackBufferFrames = 1024;  // what SDL_mixer's own examples ask for
constexpr int kStepBlockFrames = 4096;     // the frame clock mixes in blocks of at most this
std::atomic<bool> mixerOpen{false};        // SDL_mixer is one per process
}  // namespace

bool AudioOut::OpenMixer(const char* driver, int bufferFrames) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    // SDL and its drivers may print to stderr while they are tried.
    QuietStderr quiet;  // the program's own warning follows a failure
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // No format changes allowed: SDL converts to the device, and clips decode to the mix format.
    if (ok && Mix_OpenAudioDevice(kMixRate, AUDIO_S16SYS, kMixChannels, bufferFrames, nullptr, 0) != 0) {
        // Balances the SDL_InitSubSystem above, so that the next attempt starts afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ok = false;
    }
    // The override would otherwise also decide the driver of a later open.
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return ok;
}

AudioOut::AudioOut(VoiceMixer& mixer, bool device, int bufferFrames) : mixer_(mixer) {
    // The exchange tests and claims in one step. The loser keeps `ready_` false, so its destructor
    // leaves the owner's mixer open.
    if (mixerOpen.exchange(true)) {
        Log::Error("the sound output is already in use by another stage: this one stays silent");
        return;
    }
    if (device) {
        for (int frames : {bufferFrames, kFallbackBufferFrames}) {
            if (!OpenMixer(nullptr, frames)) continue;
            mode_ = Mode::device;
            bufferFrames_ = frames;
            driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
            break;
        }
        if (mode_ != Mode::device)
            Log::Warning(std::string("no sound device (") + SDL_GetError() + "): running silent");
    }
    // Without a device, the dummy driver still lets SDL_mixer decode; it never hears the mix.
    ready_ = mode_ == Mode::device || OpenMixer("dummy", kFallbackBufferFrames);
    if (!ready_) {
        Log::Error(std::string("the sound decoder cannot start (") + SDL_GetError() + "): clips will be silent");
        mixerOpen = false;
        return;
    }
    Mix_HookMusic(Hook, this);
}

AudioOut::~AudioOut() {
    if (ready_) {
        // Unhooked and closed first, so no callback can add samples or use this object while
        // FinishCapture writes out the rest.
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerOpen = false;
    }
    FinishCapture();
}

void AudioOut::Hook(void* self, uint8_t* stream, int bytes) {
    auto& out = *static_cast<AudioOut*>(self);
    if (out.mode_ != Mode::device) return;  // SDL_mixer has filled the stream with silence
    auto* samples = reinterpret_cast<int16_t*>(stream);
    // With 2 channels a sample frame is 4 bytes, so 2048 bytes are 512 frames.
    const int frames = bytes / int(sizeof(int16_t) * kMixChannels);
    out.mixer_.Mix(samples, frames);
    if (out.capturing_) {
        // Held just for the append; the file is written by Step, so the sound callback does not
        // wait for the disk.
        std::lock_guard lock(out.captureMutex_);
        out.captured_.insert(out.captured_.end(), samples, samples + size_t(frames) * kMixChannels);
    }
}

bool AudioOut::CaptureTo(const std::filesystem::path& file, std::string& error) {
    // Opened before the flag is raised, since Step writes as soon as it sees the flag.
    if (!capture_.Open(file, kMixRate, kMixChannels, error)) return false;
    capturing_ = true;
    return true;
}

void AudioOut::TapSound(SoundTap tap) {
    tap_ = std::move(tap);
    if (tap_) capturing_ = true;
}

bool AudioOut::FinishCapture() {
    if (!capturing_) return true;
    // Zero seconds mix nothing new, as less than one frame is owed between steps; this only
    // delivers what the callback has left.
    Step(0);
    capturing_ = false;
    tap_ = nullptr;
    return !capture_.isOpen() || capture_.Close();
}

void AudioOut::Deliver(const int16_t* samples, size_t count) {
    if (capture_.isOpen()) capture_.Write(samples, count);
    if (tap_) tap_(samples, count);
}

void AudioOut::Step(double seconds) {
    mixer_.Feed();
    if (mode_ == Mode::frameClock) {
        owed_ += seconds * kMixRate;
        // The fraction is carried over so that rounding does not drift. At 44100 Hz, steps of
        // 0.016 s owe 705.6 frames: the first mixes 705 and keeps 0.6, the next mixes 706 and
        // keeps 0.2.
        auto frames = int64_t(std::floor(owed_));
        owed_ -= double(frames);
        while (frames > 0) {
            // 10000 frames go out as 4096, 4096 and 1808.
            const int n = int(std::min<int64_t>(frames, kStepBlockFrames));
            block_.resize(size_t(n) * kMixChannels);
            mixer_.Mix(block_.data(), n);
            if (capturing_) Deliver(block_.data(), block_.size());
            frames -= n;
        }
    }
    if (!capturing_) return;
    {
        std::lock_guard lock(captureMutex_);
        // Swapping keeps the lock short and lets the two buffers reuse their memory.
        writing_.swap(captured_);
    }
    Deliver(writing_.data(), writing_.size());
    writing_.clear();
}

// From here Hook returns without mixing and Step takes over the clock.
void AudioOut::DeviceLost() {
    if (mode_ != Mode::device) return;
    mode_ = Mode::frameClock;
    Log::Warning("the sound device went away: running silent");
}

}  // namespace ts
