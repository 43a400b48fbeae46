/*
 * Chooses a header parser by file extension and builds from its result a clip that has a length,
 * channel count and rate but no samples.
 */
#include "backends/null/AudioProbe.h"

#include <algorithm>
#include <cctype>

#include "runtime/Log.h"

namespace ts {

bool ReadAudioHeader(const std::filesystem::path& file, AudioHeader& h, std::string& error) {
    BinaryFile f(file);
    if (!f.ok()) {
        error = "cannot be opened";
        return false;
    }
    std::string ext = file.extension().string();
    // Lowercased so that "A.WAV" matches too; taking each byte as unsigned char keeps std::tolower
    // defined for values above 0x7F.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".wav") return ReadWavHeader(f, h, error);
    if (ext == ".ogg") return ReadOggHeader(f, h, error);
    if (ext == ".mp3") return ReadMp3Header(f, h, error);
    error = "not an audio file extension (.wav, .ogg, .mp3)";
    return false;
}

std::shared_ptr<AudioClip> ProbeAudio(const std::filesystem::path& file, std::string& error) {
    AudioHeader h;
    if (!ReadAudioHeader(file, h, error)) return nullptr;
    // Neither warning fails the probe: the clip is still returned, and one file can log both.
    if (!h.lengthKnown)
        Log::Warning(file.string() + ": the length of this audio clip is not in its headers; it counts as 0 s");
    if (!h.cutShort.empty()) Log::Warning(file.string() + ": " + h.cutShort);
    auto clip = std::make_shared<AudioClip>();
    clip->length = float(h.length);
    clip->channels = h.channels;
    clip->frequency = h.frequency;
    return clip;
}

}  // namespace ts
