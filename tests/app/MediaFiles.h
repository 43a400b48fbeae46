#pragma once
// Media files made for one test: pictures, sounds and videos of known content, so nothing
// binary is kept in the repository.
#include <filesystem>
#include <functional>
#include <string>

#include "math/Color.h"

namespace ts::test {

// A PNG picture of `width` × `height` pixels, every pixel `color`.
void WritePng(const std::filesystem::path& file, int width, int height, Color color);
// The same, pixel (x, y) from the top-left `colorAt(x, y)`.
void WritePng(const std::filesystem::path& file, int width, int height,
              const std::function<Color(int x, int y)>& colorAt);

// A 16-bit stereo WAV file at `rate`: `silence` seconds of nothing, then `tone` seconds of a
// 440 Hz sine.
void WriteWav(const std::filesystem::path& file, double silence, double tone, int rate = 44100);

struct MediaSpec {
    // Pictures: `frames` of `width` × `height` at `fps`, picture i filled with colorOf(i).
    int frames = 0;
    int width = 64, height = 48;
    int fps = 12;
    std::function<Color(int)> colorOf = [](int) { return Color{0, 1, 0, 1}; };
    // Sound: a 440 Hz sine as long as the pictures (or `soundSeconds` without pictures), its
    // loudness (0..1) at each time in seconds given by `loudness`.
    bool sound = true;
    double soundSeconds = 1;
    std::function<double(double)> loudness = [](double) { return 1.0; };
};

// Encodes with FFmpeg, the container and codecs chosen by extension: .mp4 (H.264, AAC),
// .webm (VP8, Vorbis), .ogg (Vorbis), .mp3, .wav (16-bit PCM). Empty on success, else what went wrong.
std::string WriteMedia(const std::filesystem::path& file, const MediaSpec& spec);

}  // namespace ts::test
