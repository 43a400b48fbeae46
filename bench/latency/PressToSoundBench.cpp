// From a press to its sound, in a window: presses go through the X server (XTest) at random
// moments onto a stage whose pad plays a click when pressed, and each is timed to the start of
// its voice (the frame that answered it) and to the sound device's mix that took the voice's
// first samples. The program as it is runs against its peer, the program as it was (a 1,024-frame
// device buffer, and a wait between frames that no press cuts short), in interleaved rounds.
// Needs a display and a sound driver; bench/latency/run.sh gives it Xvfb and SDL's dummy driver.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "host/Run.h"
#include "audio/AudioSystem.h"
#include "backends/sdl/AudioOut.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/VoiceMixer.h"
#include "backends/sdl/WavWriter.h"
#include "platform/content/TempFolder.h"

// The few calls of Xlib and of libXtst (whose development headers Debian's SDL2 does not bring)
// used here, declared by hand: Xlib's header defines macros (None, Status) that clash with ours.
extern "C" {
struct _XDisplay;
using Display = _XDisplay;
Display* XOpenDisplay(const char* name);
int XCloseDisplay(Display*);
int XFlush(Display*);
int XDefaultScreen(Display*);
int XTestFakeButtonEvent(Display*, unsigned int button, int press, unsigned long delay);
int XTestFakeMotionEvent(Display*, int screen, int x, int y, unsigned long delay);
}

namespace ts {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 3;       // presses left out: the first decodes the click
constexpr int kPresses = 30;     // timed in each round
constexpr int kWidth = 800, kHeight = 600;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Config {
    const char* name;
    int buffer;       // sample frames
    bool wakeOnPress; // the wait between frames ends at a press
};

struct Round {
    std::vector<double> toVoice, toMix;  // milliseconds from each press
};

void WriteStage(const test::TempFolder& dir) {
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10],
          "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "Physics2DRaycaster"}] },
        { "name": "Pad", "components": [
            {"type": "BoxCollider2D", "size": [100, 100]},
            {"type": "AudioSource", "clip": "Audio/click"},
            {"type": "PointerHooks", "onPointerDown": [{"target": "Pad", "op": "Play"}]}] }] })");
    std::vector<int16_t> click(size_t(kMixRate / 20) * kMixChannels);
    for (size_t i = 0; i < click.size(); ++i)
        click[i] = int16_t(12000 * std::sin(double(i / kMixChannels) * 2 * M_PI * 1000 / kMixRate));
    std::string error;
    WavWriter wav;
    std::filesystem::create_directories(dir.path() / "Audio");
    if (!wav.Open(dir.path() / "Audio/click.wav", kMixRate, kMixChannels, error)) std::abort();
    wav.Write(click.data(), click.size());
    wav.Close();
}

// Presses at random moments 150 to 350 ms apart, each held 40 ms, in the middle of the screen.
void Press(std::mt19937& random, std::vector<Clock::time_point>& presses, std::atomic<bool>& done) {
    Display* x = XOpenDisplay(nullptr);
    if (!x) std::abort();
    XTestFakeMotionEvent(x, XDefaultScreen(x), kWidth / 2, kHeight / 2, 0);
    XFlush(x);
    std::uniform_int_distribution<int> gap(150, 350);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the stage is up
    for (int i = 0; i < kWarmUp + kPresses; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        presses.push_back(Clock::now());
        XTestFakeButtonEvent(x, 1, 1, 0);
        XFlush(x);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        XTestFakeButtonEvent(x, 1, 0, 0);
        XFlush(x);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last one is heard
    XCloseDisplay(x);
    done = true;
}

Round Play(const Config& c, const std::string& stageDir, uint32_t seed, std::string& driver) {
    Options o;
    o.stageDir = stageDir;
    o.width = kWidth;
    o.height = kHeight;
    o.audioBuffer = c.buffer;
    int status = 0;
    std::unique_ptr<Host> host = Host::Open(o, status);
    if (!host) std::exit(1);
    AudioSystem& audio = *AudioSystem::Of(host->stage());
    auto& mixer = dynamic_cast<VoiceMixer&>(audio.mixer());
    std::mutex m;
    std::vector<Clock::time_point> starts, mixes(kWarmUp + kPresses + 64);
    audio.startObserver = [&](const AudioClip&, std::string_view) { starts.push_back(Clock::now()); };
    mixer.OnFirstMix([&](VoiceId id) {  // ids count from 1, one voice a press
        std::lock_guard lock(m);
        if (id <= mixes.size()) mixes[id - 1] = Clock::now();
    });
    std::mt19937 random(seed);
    std::vector<Clock::time_point> presses;
    std::atomic<bool> done{false};
    std::thread presser(Press, std::ref(random), std::ref(presses), std::ref(done));
    while (!done && host->Frame()) {
        if (c.wakeOnPress)
            host->Wait();
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(host->nextFrameWait()));
    }
    presser.join();
    mixer.OnFirstMix(nullptr);
    audio.startObserver = nullptr;
    host->Finish();
    host.reset();
    Round r;
    std::lock_guard lock(m);
    for (size_t i = kWarmUp; i < presses.size(); ++i) {
        // The voice that answers a press is the first started after it.
        auto voice = std::lower_bound(starts.begin(), starts.end(), presses[i]);
        if (voice == starts.end() || (i + 1 < presses.size() && *voice >= presses[i + 1])) continue;
        const size_t id = size_t(voice - starts.begin());
        r.toVoice.push_back(Ms(*voice - presses[i]));
        if (mixes[id] != Clock::time_point{}) r.toMix.push_back(Ms(mixes[id] - presses[i]));
    }
    const char* d = std::getenv("SDL_AUDIODRIVER");
    driver = d ? d : "(SDL's choice)";
    return r;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

double Median(std::vector<double> v) { return Quantile(std::move(v), 0.5); }

}  // namespace
}  // namespace ts

int main(int argc, char** argv) {
    using namespace ts;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    test::TempFolder dir;
    WriteStage(dir);
    const Config configs[2] = {{"now", AudioOut::kDefaultBufferFrames, true}, {"before", 1024, false}};
    // Per config: every press of every round, and each round's p50 and p95 of press to mix.
    std::vector<double> all[2][2], p50[2], p95[2];
    std::string driver;
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 2; ++k) {
            const int c = (r + k) % 2;  // who goes first alternates
            Round got = Play(configs[c], dir.path().string(), uint32_t(1000 + r), driver);
            all[c][0].insert(all[c][0].end(), got.toVoice.begin(), got.toVoice.end());
            all[c][1].insert(all[c][1].end(), got.toMix.begin(), got.toMix.end());
            p50[c].push_back(Quantile(got.toMix, 0.5));
            p95[c].push_back(Quantile(got.toMix, 0.95));
            std::printf("round %d %-6s presses %2zu  to mix p50 %5.1f p95 %5.1f max %5.1f ms\n", r, configs[c].name,
                        got.toMix.size(), Quantile(got.toMix, 0.5), Quantile(got.toMix, 0.95),
                        Quantile(got.toMix, 1.0));
        }
    std::printf("\nsound driver %s; %d interleaved rounds of %d presses; milliseconds\n", driver.c_str(), rounds,
                kPresses);
    for (int c = 0; c < 2; ++c) {
        const double buffer = 1000.0 * configs[c].buffer / kMixRate;
        std::printf("%-6s (buffer %4d frames = %4.1f ms, %s)\n", configs[c].name, configs[c].buffer, buffer,
                    configs[c].wakeOnPress ? "a press ends the wait" : "a press waits for the frame");
        std::printf("  press to voice start   p50 %5.1f  p95 %5.1f  max %5.1f  (all presses)\n",
                    Quantile(all[c][0], 0.5), Quantile(all[c][0], 0.95), Quantile(all[c][0], 1.0));
        std::printf("  press to first mix     p50 %5.1f  p95 %5.1f  max %5.1f  (all presses)\n",
                    Quantile(all[c][1], 0.5), Quantile(all[c][1], 0.95), Quantile(all[c][1], 1.0));
        std::printf("  median of the rounds'  p50 %5.1f  p95 %5.1f\n", Median(p50[c]), Median(p95[c]));
        std::printf("  heard (+ one buffer)   p95 %5.1f  on a device that plays a buffer after the mix\n",
                    Quantile(all[c][1], 0.95) + buffer);
    }
    std::vector<double> ratio;
    for (int r = 0; r < rounds; ++r) ratio.push_back(p95[0][size_t(r)] / p95[1][size_t(r)]);
    std::printf("p95 press to first mix, now / before: median of the rounds' ratios %.2f\n", Median(ratio));
    return 0;
}
