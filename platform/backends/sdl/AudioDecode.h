#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "backends/sdl/DecodeAhead.h"
#include "backends/sdl/PcmClip.h"

namespace ts {

// Clips longer than this are streamed (backends/sdl/SoundStream.h): music, mostly.
inline constexpr float kStreamLongerThan = 10;  // seconds

// The decoder the real backend registers for audio clips (WAV, Ogg Vorbis or Opus, MP3): the
// file's header is read as the stage loads, and the samples are decoded when the clip is first
// played (PcmClip::Decode), or as it plays when it is long. A clip whose header does not give
// its length is decoded at once.
std::shared_ptr<AudioClip> DecodeAudioClip(const std::filesystem::path& file, std::string& error);

// The whole file through SDL_mixer (an MP3 through FFmpeg), at the mix format, onto `samples`.
// SDL_mixer must be open (backends/sdl/AudioOut.h); false, with `error` set, without it or for a
// file it cannot read.
bool DecodeSamples(const std::filesystem::path& file, std::vector<int16_t>& samples, std::string& error);

// A sound file's samples as DecodeSamples gives them, but a mono WAV file's in one channel
// (PcmClip::sampleChannels), with its error when it fails.
struct DecodedSound : DecodeAhead::Decoded {
    std::vector<int16_t> samples;
    int channels = kMixChannels;
    bool ok = false;
    std::string error;
};
std::unique_ptr<DecodedSound> DecodeSound(const std::filesystem::path& file);
// Where sounds can come decoded from elsewhere (the browser's own decoder, off the page's
// thread): asked first on the frame thread; null when it has none ready for the file.
using SoundReady = std::unique_ptr<DecodedSound> (*)(const std::filesystem::path& file);
void SetSoundReady(SoundReady ready);

// Whether `file` may be decoded whole off the frame thread: a WAV file short enough not to be
// streamed. SDL_mixer decodes the other formats through its music decoders, which hold the
// sound device's lock while they work (the mix would stall) and are not safe from two threads.
bool DecodesAhead(const std::filesystem::path& file);

}  // namespace ts
