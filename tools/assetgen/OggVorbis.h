#pragma once
// Ogg Vorbis through libvorbisenc: the demo's music, at a tenth of a WAV's size.
#include <string>
#include <string_view>

#include "Wav.h"

namespace assetgen {

// The whole file, its comment header carrying the generator's mark. Throws
// std::runtime_error when the encoder refuses the format.
std::string EncodeOggVorbis(const Pcm& pcm, std::string_view mark);

}  // namespace assetgen
