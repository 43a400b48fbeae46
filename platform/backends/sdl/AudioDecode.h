#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "audio/AudioClip.h"

namespace ts {

// The decoder the real backend registers for audio clips: the whole file (WAV, Ogg Vorbis or
// Opus, MP3) through SDL_mixer into a PcmClip at the mix format. SDL_mixer must be open
// (backends/sdl/AudioOut.h); without it, or for a file it cannot read, null with `error` set.
std::shared_ptr<AudioClip> DecodeAudioClip(const std::filesystem::path& file, std::string& error);

}  // namespace ts
