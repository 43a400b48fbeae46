// A second of the demo's music, a frame at a time: streamed (decoded as it plays, on the frame
// step) against the same track decoded whole beforehand, its peer. Run with
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and read the medians: "feed ms/s" is the frame thread's decoding per second of music,
// "heap MB/track" what each of eight playings of the track at once adds to the resident memory
// (the peer's one decoded copy shared by the eight).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>

#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/AudioOut.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SoundStream.h"
#include "backends/sdl/VoiceMixer.h"

namespace ts {
namespace {

constexpr int kFrame = kMixRate / 60;
const std::filesystem::path kTrack = std::filesystem::path(TOYSTAGE_DEMO_STAGE) / "Audio/Music/Nightrun.ogg";

// Memory in use on the heap (small blocks and mapped ones): unlike the resident size, it does not
// hide what a run takes in memory an earlier run gave back.
double HeapMegabytes() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1 << 20);
}

void PlaySeconds(benchmark::State& state, bool streamed) {
    VoiceMixer mixer;
    AudioOut out(mixer, false);  // SDL_mixer's decoder, for the whole-clip peer
    std::string error;
    std::shared_ptr<AudioClip> clip;
    const double before = HeapMegabytes();
    if (streamed) {
        clip = DecodeAudioClip(kTrack, error);
    } else {
        auto pcm = std::make_shared<PcmClip>();
        DecodeSamples(kTrack, pcm->samples, error);
        pcm->Describe();
        clip = pcm;
    }
    if (!clip) {
        state.SkipWithError(error.c_str());
        return;
    }
    constexpr int kTracks = 8;
    for (int i = 0; i < kTracks; ++i) mixer.Start({clip, 0, 0.1f, true, "music"});
    std::vector<int16_t> block(size_t(kFrame) * kMixChannels);
    mixer.Feed();
    mixer.Mix(block.data(), kFrame);
    const double rss = (HeapMegabytes() - before) / kTracks;
    double feed = 0;
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            mixer.Feed();
            feed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            mixer.Mix(block.data(), kFrame);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["feed ms/s"] = feed / double(state.iterations()) / kTracks;
    state.counters["heap MB/track"] = rss;
}

void BM_Music_Streamed(benchmark::State& state) { PlaySeconds(state, true); }
void BM_Music_DecodedWhole(benchmark::State& state) { PlaySeconds(state, false); }
// What starting a track costs the frame: opening its file and decoding the first stretch.
void BM_Music_Start(benchmark::State& state) {
    std::string error;
    auto clip = std::dynamic_pointer_cast<const StreamClip>(DecodeAudioClip(kTrack, error));
    if (!clip) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(SoundStream::Open(clip, 0, error));
}

BENCHMARK(BM_Music_Start)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Music_Streamed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Music_DecodedWhole)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ts
