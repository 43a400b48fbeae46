#include "backends/null/AudioProbe.h"

#include <algorithm>
#include <cctype>

#include "runtime/Log.h"

namespace ts {

std::shared_ptr<AudioClip> ProbeAudio(const std::filesystem::path& file, std::string& error) {
    BinaryFile f(file);
    if (!f.ok()) {
        error = "cannot be opened";
        return nullptr;
    }
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    AudioHeader h;
    bool ok = false;
    if (ext == ".wav")
        ok = ReadWavHeader(f, h, error);
    else if (ext == ".ogg")
        ok = ReadOggHeader(f, h, error);
    else if (ext == ".mp3")
        ok = ReadMp3Header(f, h, error);
    else
        error = "not an audio file extension (.wav, .ogg, .mp3)";
    if (!ok) return nullptr;
    if (!h.lengthKnown)
        Log::Warning(file.string() + ": the length of this audio clip is not in its headers; it counts as 0 s");
    auto clip = std::make_shared<AudioClip>();
    clip->length = float(h.length);
    clip->channels = h.channels;
    clip->frequency = h.frequency;
    return clip;
}

}  // namespace ts
