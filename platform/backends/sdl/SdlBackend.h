#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backends/sdl/PointerFeed.h"

union SDL_Event;

namespace ts {

class AudioOut;
class DecodeAhead;
class Resources;
class SdlDisplay;
class SdlRenderOut;
class Stage;

// What the backend keeps of pictures for a screen of `width` x `height` pixels, in bytes: a
// picture larger than the screen shows no more than a full-screen one, so each budget counts in
// full-screen pictures, fewer on a phone, whose system ends a program that holds too much.
struct MemoryBudget {
    size_t decodeAhead;  // pictures and sounds decoded ahead and not yet used, at most (DecodeAhead.h)
    size_t textures;     // sprites' textures kept beyond those drawn in the last seconds
    size_t keptBlocks;   // freed blocks kept for the next texture (KeptBlocks.h)
    size_t warmRoom;     // a graphics driver's heap kept warm for the next textures (FrameHeap.h)
    static MemoryBudget For(int width, int height);
};

struct SdlOptions {
    // No display and no sound card: frames are drawn into a picture in memory, sound is mixed
    // on the frame clock, preferences stay in memory (unless a file is given) and web addresses
    // are only recorded.
    bool headless = false;
    int width = 1280, height = 720;  // pixels: the window's first size, or the headless picture's
    bool threads = true;             // video on threads of its own (off: the web build's slices)
    int audioBufferFrames = 0;       // the sound device's buffer in sample frames; 0: AudioOut's default
    // Where the settings are kept; empty: Preferences::DefaultFile() in a window, memory headless
    // and on a scripted run, whose result must not depend on the run before it.
    std::filesystem::path preferences{};  // {}: a start that lists the fields before it may leave it out
    bool scripted = false;
    // The stage's pictures and sounds decoded on threads after the first frame, before they are
    // first drawn or played (off, or without threads: each on first use, on the frame thread).
    bool decodeAhead = true;
    // Headless, a video waits for its preparation and for each picture, so that every run shows
    // the same; off, it shows what is ready, as in a window (to measure what a window's frame does).
    bool exactVideo = true;
};

// The real backend: every engine service of the stage done with SDL2, SDL2_mixer, SDL2_image,
// SDL2_ttf with fontconfig, and FFmpeg. Start it on a stage that has no backend yet, before
// loading the stage; destroy it before the stage. The host calls PumpEvents, then
// Stage::RunFrame, once per displayed frame.
class SdlBackend {
public:
    // Null, with `error` set, when what the options ask for cannot be opened (no display).
    static std::unique_ptr<SdlBackend> Start(Stage& stage, const SdlOptions& options, std::string& error);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Hands what happened since the last call to the stage: pointers, the back action, a new
    // window size, a lost device. False once the user asked to quit.
    bool PumpEvents();
    // Waits up to `seconds` for the user, handing the stage what comes as PumpEvents does, and
    // returns true at once when a press, a release, a key or a quit arrives: the frame that
    // answers it, and the sound it starts, then runs without waiting for its turn. False when
    // the time ran out.
    bool WaitForInput(double seconds);
    // F3: the host's overlay of what the frames cost.
    std::function<void()> onOverlayKey;

    // Each key pressed in the window, by SDL's name for it ("F2", "Up", "Return"), before the
    // backend's own keys are handled; for the host's tools.
    std::function<void(std::string_view key)> onKey;

    SdlRenderOut& renderOut() const { return *renderOut_; }
    AudioOut& audio() const { return *audio_; }
    bool headless() const;

private:
    void Screenshot();  // F12: the next frame to a PNG file
    bool Handle(const SDL_Event& event);  // true for what the user means to be answered at once
    explicit SdlBackend(Stage& stage);
    void InstallServices(const SdlOptions& options);
    void InstallMedia(Resources& resources, const SdlOptions& options);  // sound, video, pictures, drawing
    static void SaveOnExit();
    void FitScreen();

    Stage& stage_;
    std::unique_ptr<SdlDisplay> display_;
    std::unique_ptr<SdlRenderOut> renderOut_;
    std::shared_ptr<AudioOut> audio_;     // the stage's frame step holds it weakly
    std::shared_ptr<DecodeAhead> ahead_;  // null without threads; the stage's assets hold it weakly
    PointerFeed pointers_;
    bool quit_ = false;
    struct RenderRelay* relay_ = nullptr;  // the stage's render output, pointing here while we live
};

}  // namespace ts
