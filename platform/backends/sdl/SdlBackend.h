#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "backends/sdl/PointerFeed.h"

namespace ts {

class AudioOut;
class SdlDisplay;
class SdlRenderOut;
class Stage;

struct SdlOptions {
    // No display and no sound card: frames are drawn into a picture in memory, sound is mixed
    // on the frame clock, preferences stay in memory (unless a file is given) and web addresses
    // are only recorded.
    bool headless = false;
    int width = 1280, height = 720;  // pixels: the window's first size, or the headless picture's
    bool threads = true;             // video on threads of its own (off: the web build's slices)
    // Where the settings are kept; empty: Preferences::DefaultFile() in a window, memory headless.
    std::filesystem::path preferences{};  // {}: a start that lists the fields before it may leave it out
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

    SdlRenderOut& renderOut() const { return *renderOut_; }
    AudioOut& audio() const { return *audio_; }
    bool headless() const;

private:
    void Screenshot();  // F12: the next frame to a PNG file
    explicit SdlBackend(Stage& stage);
    void InstallServices(const SdlOptions& options);
    static void SaveOnExit();
    void FitScreen();

    Stage& stage_;
    std::unique_ptr<SdlDisplay> display_;
    std::unique_ptr<SdlRenderOut> renderOut_;
    std::shared_ptr<AudioOut> audio_;  // the stage's frame step holds it weakly
    PointerFeed pointers_;
    struct RenderRelay* relay_ = nullptr;  // the stage's render output, pointing here while we live
};

}  // namespace ts
