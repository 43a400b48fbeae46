#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct Pcm {
    int rate = 44100;            // samples per second
    std::vector<float> samples;  // mono, -1..1
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0; }
};

// 16-bit mono PCM WAV carrying the generator's mark in a LIST/INFO chunk after the samples.
std::string EncodeWav(const Pcm& pcm);
// 8- or 16-bit PCM, any channel count (mixed down). A data size larger than the file (a
// stream written without seeking back) reads what is there. False for anything else.
bool DecodeWav(std::string_view bytes, Pcm& out);

}  // namespace assetgen
