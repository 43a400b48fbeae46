/*
 * Connects a stage to SDL: opens the display, gives the stage its sound, video, picture and input
 * services, and passes events on to it. Start builds these in a fixed order and returns either a
 * complete backend or none. The stage owns the mixer and the render relay, the backend owns the
 * SDL objects, so the backend must end before its stage. Draw lists reach the renderer through the
 * relay, which is cut when the backend goes. The media decoders share one set of decoding threads
 * and also work without it. PumpEvents and WaitForInput both send their events through Handle.
 */
#include "backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "audio/AudioSystem.h"
#include "backends/EngineServices.h"
#include "backends/null/NullHaptics.h"
#include "backends/null/NullOpener.h"
#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/AudioOut.h"
#include "backends/sdl/FfmpegDecoder.h"
#include "backends/sdl/FileSprite.h"
#include "backends/sdl/FrameHeap.h"
#include "backends/sdl/KeptBlocks.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SdlDisplay.h"
#include "backends/sdl/SdlRenderOut.h"
#include "backends/sdl/SoundStream.h"
#include "backends/sdl/StageAhead.h"
#include "backends/sdl/VoiceMixer.h"
#include "backends/sdl/WindowHaptics.h"
#include "backends/sdl/WindowOpener.h"
#include "content/PackedStage.h"
#include "content/Preferences.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "input/BackAction.h"
#include "input/PointerInput.h"
#include "render/Rendering.h"
#include "render/Screen.h"
#include "runtime/Log.h"
#include "runtime/Threads.h"
#include "video/VideoSystem.h"

namespace ts {
namespace {
// A display that goes away takes the process with it (Xlib exits from its error handler):
// what would be lost then is saved on the way out.
SdlBackend* live = nullptr;

// A video decoder whose end (its thread joined, FFmpeg's contexts freed: milliseconds) comes on
// a decoding thread, not in the frame that stops or skips the video.
class EndsAhead final : public VideoDecoder {
public:
    EndsAhead(std::unique_ptr<VideoDecoder> decoder, std::weak_ptr<DecodeAhead> ahead)
        : decoder_(std::move(decoder)), ahead_(std::move(ahead)) {}
    // The decoder moves into a shared holder, which keeps the task copyable although a unique_ptr
    // is not. The holder owns the decoder, so it ends even if the task is dropped before it runs.
    // With the decoding threads gone, decoder_ is still set and ends right here with the other
    // members.
    ~EndsAhead() override {
        if (auto a = ahead_.lock())
            a->Post([d = std::make_shared<std::unique_ptr<VideoDecoder>>(std::move(decoder_))] { d->reset(); }, true);
    }
    PrepareState Prepare() override { return decoder_->Prepare(); }
    const std::string& error() const override { return decoder_->error(); }
    Info info() const override { return decoder_->info(); }
    void Play(double fromSeconds) override { decoder_->Play(fromSeconds); }
    void Pause() override { decoder_->Pause(); }
    const VideoFrame* FrameAt(double seconds) override { return decoder_->FrameAt(seconds); }
    std::shared_ptr<const AudioClip> Sound() override { return decoder_->Sound(); }

private:
    std::unique_ptr<VideoDecoder> decoder_;
    std::weak_ptr<DecodeAhead> ahead_;
};
}  // namespace

// Runs at every exit of the process, but does something only while a backend is alive: the
// destructor clears `live`, so an ordinary shutdown returns at once.
void SdlBackend::SaveOnExit() {
    if (!live) return;
    // Say only what was done: most runs have neither a capture nor unsaved settings.
    std::string saved;
    // The first item gets "; " before it and a later one " and ", so both together give "; sound
    // capture and settings saved" after the message, and neither leaves it bare.
    auto done = [&saved](const char* what) { saved += (saved.empty() ? "; " : " and ") + std::string(what); };
    if (live->audio_->capturing() && live->audio_->FinishCapture()) done("sound capture");
    if (Preferences* p = Preferences::Of(live->stage_); p && p->unsaved() && p->Save()) done("settings");
    if (!saved.empty()) saved += " saved";
    if (!live->headless()) std::fprintf(stderr, "toystage: the display went away%s\n", saved.c_str());
}

// The stage keeps its render output as long as it lives; the backend, which owns the SDL side,
// goes first and unhooks it.
struct RenderRelay : RenderOut {
    // Null once the backend has ended: the stage may go on presenting and unloading scenes, and
    // both calls then do nothing.
    SdlRenderOut* to = nullptr;
    void Present(const DrawList& list) override {
        if (to) to->Present(list);
    }
    void SceneUnloaded() override {
        if (to) to->SceneUnloaded();
    }
};

std::unique_ptr<SdlBackend> SdlBackend::Start(Stage& stage, const SdlOptions& options, std::string& error) {
    // Checked before SDL is touched, so a refused second start leaves the running backend as it
    // was.
    if (Rendering::Of(stage) || AudioSystem::Of(stage) || VideoSystem::Of(stage)) {
        error = "the stage has a backend already";
        return nullptr;
    }
    // Comes before SDL_Init so that SDL's blocks pass through the replaced memory functions from
    // the start. It also records the calling thread as the frame thread, so Start has to be called
    // on the thread that will draw.
    KeepLargeSdlBlocks();
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a finger is a finger, never also the mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the phone's back button as a key
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL cannot start: ") + SDL_GetError();
        return nullptr;
    }
    // From here on a failed return destroys the backend, and its destructor undoes whatever was
    // started; members not reached yet are null, and resetting those is harmless.
    std::unique_ptr<SdlBackend> backend(new SdlBackend(stage));
    backend->display_ = options.headless ? SdlDisplay::OpenHeadless(options.width, options.height, error)
                                         : SdlDisplay::OpenWindow(options.width, options.height, error);
    if (!backend->display_) return nullptr;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) {
        error = std::string("SDL2_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    backend->InstallServices(options);
    // Registered once per process however many backends are started; the handler finds the current
    // one through `live`.
    static const bool registered = std::atexit(SaveOnExit) == 0;
    (void)registered;
    // Set last, because SaveOnExit uses audio_ and display_ without checking them.
    live = backend.get();
    return backend;
}

SdlBackend::SdlBackend(Stage& stage) : stage_(stage) {}

// The order matters: users of a library go before the library. The render output draws with the
// display's renderer and holds the fonts, so it ends before display_ and before TTF_Quit.
SdlBackend::~SdlBackend() {
    if (live == this) live = nullptr;
    // The stage still owns the relay; without this it would present into a render output that is
    // freed two lines below.
    if (relay_) relay_->to = nullptr;
    ahead_.reset();  // its threads decode through SDL_mixer and SDL2_image, which end below
    renderOut_.reset();
    audio_.reset();
    display_.reset();
    // Start may have failed before SDL2_ttf was started, and TTF_Quit must match a successful
    // TTF_Init.
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

bool SdlBackend::headless() const { return display_->headless(); }

void SdlBackend::InstallServices(const SdlOptions& options) {
    InstallEngineServices(stage_, [&](Resources& resources) { InstallMedia(resources, options); });
    if (options.headless) {
        SystemOpener::Install(stage_, std::make_unique<NullOpener>());
        Haptics::Install(stage_, std::make_unique<NullHaptics>());
    } else {
        SystemOpener::Install(stage_, MakeWindowOpener());
        Haptics::Install(stage_, MakeWindowHaptics());
    }
    // A file named in the options wins, even in a headless run. Otherwise headless and scripted
    // runs get an empty path rather than the user's default file, so their outcome does not hang
    // on personal settings.
    Preferences::Install(stage_, !options.preferences.empty() ? options.preferences
                                 : options.headless || options.scripted ? std::filesystem::path()
                                                                        : Preferences::DefaultFile());
}

MemoryBudget MemoryBudget::For(int width, int height) {
    // What is decoded ahead and not yet taken is mostly sounds that may never play: a screen's
    // worth keeps the next presses' sounds ready.
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    constexpr double kAhead = 0.5, kTextures = 2, kKept = 1;
#else
    constexpr double kAhead = 1, kTextures = 4, kKept = 1;
#endif
    // Bytes of one screen at 4 per pixel, computed in double so that a large width times height
    // cannot overflow an int. A size of zero counts as one pixel.
    const double screen = double(std::max(width, 1)) * double(std::max(height, 1)) * 4;
    // For 1280x720 a screen is 3,686,400 bytes: on a desktop that much is decoded ahead and kept
    // in blocks, 14,745,600 go to textures and 7,372,800 to warm room. On a phone half a screen,
    // 1,843,200, is below the lower bound and becomes 2 MiB.
    return {std::clamp(size_t(kAhead * screen), size_t(2) << 20, size_t(64) << 20), size_t(kTextures * screen),
            size_t(kKept * screen), size_t(2 * screen)};
}

void SdlBackend::InstallMedia(Resources& resources, const SdlOptions& options) {
    const Vector2 pixels = display_->pixelSize();
    const MemoryBudget budget = MemoryBudget::For(int(pixels.x), int(pixels.y));
    KeepAtMost(budget.keptBlocks);
    // AudioOut takes a reference to the mixer before the stage takes ownership of it. Moving the
    // unique_ptr does not move the mixer, so the reference holds as long as the stage keeps it.
    auto mixer = std::make_unique<VoiceMixer>();
    audio_ = options.audioBufferFrames > 0 ? std::make_shared<AudioOut>(*mixer, !options.headless, options.audioBufferFrames)
                                           : std::make_shared<AudioOut>(*mixer, !options.headless);
    AudioSystem::Install(stage_, std::move(mixer));
    // The stage may keep this callback after the backend has ended; the weak pointer then fails to
    // lock and the step is skipped.
    stage_.OnPhase(FramePhase::input, [out = std::weak_ptr<AudioOut>(audio_), &stage = stage_] {
        if (auto audio = out.lock()) audio->Step(stage.clock().unscaledDeltaTime());
    });
    // Otherwise ahead_ stays null, and the weak pointers made from it below are expired from the
    // start: each decoder then does its work when asked.
    if (kThreads && options.threads && options.decodeAhead) {
        ahead_ = std::make_shared<DecodeAhead>(DecodeAhead::DefaultThreads(), budget.decodeAhead);
        // After the first frame, so that the start has the machine to itself; again after the
        // first frame of a stage loaded again, whose files may have changed.
        auto queueFrom = std::make_shared<int64_t>(2);  // the frame count that queues; 0: done
        stage_.OnPhase(FramePhase::input, [this, ahead = std::weak_ptr<DecodeAhead>(ahead_), queueFrom] {
            // Runs once per load: frame 1 returns, frame 2 queues and sets the count to 0, and
            // later frames return at the first test until an unload sets a new count.
            if (!*queueFrom || stage_.clock().frameCount() < *queueFrom) return;
            *queueFrom = 0;
            auto a = ahead.lock();
            if (!a) return;
            if (renderOut_) renderOut_->fonts().OpenAhead(a);  // once; before what the stage queues
            if (const Resources* r = Resources::Of(stage_)) DecodeStageAhead(*a, *r);
        });
        // What is still queued belongs to the stage being unloaded, so it is forgotten first. An
        // unload at frame 120 sets the count to 122, when the next stage's files are queued.
        stage_.OnUnload([ahead = std::weak_ptr<DecodeAhead>(ahead_), &stage = stage_, queueFrom] {
            if (auto a = ahead.lock()) a->Forget();
            *queueFrom = stage.clock().frameCount() + 2;
        });
    }
    resources.SetDecoder<AudioClip>(
        [ahead = std::weak_ptr<DecodeAhead>(ahead_)](const std::filesystem::path& file, std::string& error) {
            std::shared_ptr<AudioClip> clip = DecodeAudioClip(file, error);
            // Only these two kinds of clip can use work done ahead. A null clip, from a file that
            // failed, matches neither cast and is returned with its error.
            if (auto* pcm = dynamic_cast<PcmClip*>(clip.get()))
                pcm->ahead = ahead;
            else if (auto* stream = dynamic_cast<StreamClip*>(clip.get()))
                stream->ahead = ahead;
            return clip;
        });

    // Exact video is honoured in headless runs only; in a window the option has no effect.
    const VideoOptions video{options.threads, options.headless && options.exactVideo};
    VideoSystem::Install(stage_, [video, ahead = std::weak_ptr<DecodeAhead>(ahead_)](
                                     const VideoClip& clip, std::string& error) -> std::unique_ptr<VideoDecoder> {
        // Asked again for each decoder, since the file was probed earlier and may have been
        // removed since.
        if (!IsContentFile(clip.file)) {
            error = "the file is no longer there";
            return nullptr;
        }
        auto decoder = std::make_unique<FfmpegDecoder>(clip, video);
        // With no decoding threads to end it on, the decoder goes out unwrapped and ends in the
        // thread that lets it go.
        if (ahead.expired()) return decoder;
        return std::make_unique<EndsAhead>(std::move(decoder), ahead);
    });
    resources.SetDecoder<VideoClip>(
        [ahead = std::weak_ptr<DecodeAhead>(ahead_)](const std::filesystem::path& file, std::string& error) {
            // A result probed ahead is used even when it is a failure: its error is passed on and
            // the file is not probed a second time.
            if (auto a = ahead.lock())
                if (std::unique_ptr<ProbedVideo> probed = a->Take<ProbedVideo>(file.string())) {
                    error = probed->error;
                    return probed->clip;
                }
            return ProbeVideoFile(file, error);
        });

    resources.SetDecoder<Sprite>(
        [ahead = std::weak_ptr<DecodeAhead>(ahead_)](const std::filesystem::path& file, std::string& error) {
            // Only the header is read here; the sprite carries the pointer so that its pixels can
            // be taken from the decoding threads when it is first drawn.
            std::shared_ptr<Sprite> sprite = DecodeSprite(file, error);
            if (auto* picture = dynamic_cast<FileSprite*>(sprite.get())) picture->ahead = ahead;
            return sprite;
        });
    FitScreen();
    SDL_RendererInfo info;
    // Picks one of two ways to save page faults, which set the same glibc mapping threshold to
    // different values and so must not both be applied. If the renderer cannot be queried it
    // counts as a driver's. WarmFrameHeap wraps the memory functions already set in Start, so
    // those have to be installed first.
    const bool software = SDL_GetRendererInfo(display_->renderer(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    TexturesInSdlMemory(software);
    if (!software) WarmFrameHeap(budget.warmRoom);
    renderOut_ = std::make_unique<SdlRenderOut>(display_->renderer(), display_->drawnInto());
    renderOut_->SetTextureBudget(budget.textures);
    auto relay = std::make_unique<RenderRelay>();
    relay->to = renderOut_.get();
    // A plain pointer, taken before the relay is moved into the stage, and kept only so that the
    // destructor can cut it.
    relay_ = relay.get();
    Rendering::Install(stage_, std::move(relay));
}

void SdlBackend::FitScreen() {
    const Vector2 pixels = display_->pixelSize();
    Screen& screen = Screen::Of(stage_);
    screen.width = int(pixels.x);
    screen.height = int(pixels.y);
    screen.pixelsPerDp = display_->pixelsPerDp();
}

// Beside the stage's name, in the pictures folder the desktop names (or the current folder), so
// that a press never overwrites an earlier picture.
void SdlBackend::Screenshot() {
    std::filesystem::path folder = ".";
    // The variable is used only if it names an existing folder; otherwise the picture goes to the
    // current one.
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && std::filesystem::is_directory(pictures))
        folder = pictures;
    std::string name = "toystage";
    // The last part of the stage folder's full path, so "/stages/demo/../maze" gives "maze". A
    // path that ends in a slash has no last part and falls back to the program's name below.
    if (const Resources* r = Resources::Of(stage_); r && r->root())
        name = std::filesystem::absolute(r->root()->folder()).lexically_normal().filename().string();
    if (name.empty()) name = "toystage";
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", std::localtime(&now));
    std::filesystem::path file = folder / (name + "-" + stamp + ".png");
    // The stamp is exact to the second, so another picture within the same second finds the name
    // taken and gets "-2", then "-3".
    for (int n = 2; std::filesystem::exists(file); ++n) file = folder / (name + "-" + stamp + "-" + std::to_string(n) + ".png");
    renderOut_->CaptureNextFrame(file);
    Log::Info("screenshot: " + file.string());
}

// True means input that should end WaitForInput, not merely that the event was used: pointer
// motion is passed to the stage but returns false, while a press or a release returns true.
bool SdlBackend::Handle(const SDL_Event& e) {
    if (pointers_.Handle(e, PointerInput::Install(stage_), *display_))
        return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERDOWN ||
               e.type == SDL_FINGERUP;
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            return true;
        case SDL_KEYDOWN:
            // Repeats of a held key are dropped before any action, or holding F11 would keep
            // switching fullscreen on and off.
            if (e.key.repeat) return false;
            if (onKey) onKey(SDL_GetKeyName(e.key.keysym.sym));
            if (e.key.keysym.sym == SDLK_F3 && onOverlayKey) onOverlayKey();
            if (e.key.keysym.sym == SDLK_F11) display_->ToggleFullscreen();
            if (e.key.keysym.sym == SDLK_F12) Screenshot();
            // Escape on a keyboard and the phone's back button, trapped as a key by the hint in
            // Start, make the same request.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                BackAction::Install(stage_).Request();
            return true;
        case SDL_RENDER_DEVICE_RESET:
            // The renderer's textures are void after a reset; picture files are decoded again when
            // next drawn.
            renderOut_->LostTextures();
            return false;
        case SDL_AUDIODEVICEREMOVED:
            if (!e.adevice.iscapture) audio_->DeviceLost();
            return false;
        default:
            return false;
    }
}

// Empties the queue even after a quit event, so input that arrived with it is still handled; false
// tells the caller to stop.
bool SdlBackend::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    FitScreen();  // also after a resize, a turn of the device or a move to another screen's density
    return !quit_;
}

bool SdlBackend::WaitForInput(double seconds) {
    // The end is fixed before the loop, so events that do not count cannot prolong the wait: with
    // 1 second asked, a mouse move after 400 ms leaves 600 ms.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        SDL_Event e;
        // The test for zero comes first because SDL takes a timeout of -1 as waiting forever. Time
        // left is cut to whole milliseconds, so the wait may end up to one early.
        if (left.count() <= 0 || !SDL_WaitEventTimeout(&e, int(left.count()))) return false;
        // A quit event also returns true here; the caller learns that it was one from the next
        // PumpEvents.
        if (Handle(e)) return true;
    }
}

}  // namespace ts
