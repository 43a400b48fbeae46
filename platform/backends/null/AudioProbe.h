#pragma once
// Audio clips from their headers alone: the null backend reads lengths, channels and rates
// without decoding a sample.
#include <filesystem>
#include <memory>
#include <string>

#include "audio/AudioClip.h"
#include "backends/null/BinaryFile.h"

namespace ts {

struct AudioHeader {
    double length = 0;  // seconds
    int channels = 0;
    int frequency = 0;
    bool lengthKnown = true;
    std::string cutShort;  // what the header promises that the file does not hold; empty: nothing
};

// Each reads one format; false, with `error` saying what is wrong, when the file is not one.
bool ReadWavHeader(BinaryFile& file, AudioHeader& out, std::string& error);
bool ReadOggHeader(BinaryFile& file, AudioHeader& out, std::string& error);  // Vorbis or Opus
bool ReadMp3Header(BinaryFile& file, AudioHeader& out, std::string& error);
// The header of a sound file by its extension; quiet, so any thread may read one.
bool ReadAudioHeader(const std::filesystem::path& file, AudioHeader& out, std::string& error);

// The decoder the null backend registers for audio clips, by file extension. A clip whose
// length the header does not give (an Ogg stream cut before its last page) gets length 0,
// with a warning naming the file; so does one whose header promises more than the file holds.
std::shared_ptr<AudioClip> ProbeAudio(const std::filesystem::path& file, std::string& error);

}  // namespace ts
