/*
 * Turns sound files into 16-bit samples and decides when that work is done. DecodeAudioClip reads
 * the header only and returns a streamed clip or a PcmClip, whose samples PcmClip::Decode fills in
 * later. DecodeSamples and DecodeSound share one path, Decode, which sends MP3 to FFmpeg, WAV to
 * SDL's reader when mono may be kept, and everything else to SDL_mixer.
 */
#include "backends/sdl/AudioDecode.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "backends/null/AudioProbe.h"
#include "backends/sdl/ContentRW.h"
#include "backends/sdl/FfmpegReaders.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SoundStream.h"
#include "content/FileArrival.h"
#include "runtime/Log.h"

namespace ts {

namespace {
SoundReady soundReady = nullptr;  // set once, before the stage loads

std::string Extension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// An MP3 through FFmpeg, which says nothing on the console: the sound library would hand it to
// libmpg123, which prints its own warnings there for a broken file.
bool DecodeMp3(const std::filesystem::path& file, std::vector<int16_t>& samples, std::string& error) {
    SoundReader reader;
    if (!reader.Open(file, error)) return false;
    // The loop needs no body: each call adds to `samples` until Decode reports the end. Success is
    // judged by `samples` holding anything, so a file that breaks off midway keeps what was
    // decoded, and the vector must come in empty.
    while (!reader.Decode(64, samples)) {
    }
    if (samples.empty()) error = "no sound could be decoded";
    return !samples.empty();
}

// Judges by content, not extension: "RIFF", four bytes that are skipped, then "WAVE". The stream
// is put back where it was, since the decoder that follows reads the same header.
bool IsWav(SDL_RWops* rw) {
    char head[12];
    const Sint64 start = SDL_RWtell(rw);
    // The size test comes first, so a file under 12 bytes never has the unfilled part of `head`
    // compared.
    const bool wav = SDL_RWread(rw, head, 1, sizeof head) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
                     std::memcmp(head + 8, "WAVE", 4) == 0;
    SDL_RWseek(rw, start, RW_SEEK_SET);
    return wav;
}

// A WAV file as SDL_mixer decodes one (SDL's reader, then SDL's converter to the mix format),
// but a mono file stays mono: half the memory, and the same sound on both sides.
bool DecodeWav(SDL_RWops* rw, std::vector<int16_t>& samples, int& channels, std::string& error) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    // The 1 hands `rw` to SDL, which closes it on failure too; callers must not use it afterwards.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) {
        error = SDL_GetError();
        return false;
    }
    channels = spec.channels == 1 ? 1 : kMixChannels;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, Uint8(channels), kMixRate) < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(data);
        return false;
    }
    // SDL converts in place, so the buffer must hold the largest intermediate result: with a
    // len_mult of 4, 1000 bytes of file need 4000.
    std::vector<Uint8> work(size_t(length) * size_t(std::max(cvt.len_mult, 1)));
    if (length > 0) std::memcpy(work.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    // len_cvt is set by the conversion only; when none was needed the size is still the file's
    // own.
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    samples.resize(bytes / sizeof(int16_t));
    if (!samples.empty()) std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
    return true;
}

bool Decode(const std::filesystem::path& file, std::vector<int16_t>& samples, int& channels, bool keepMono,
            std::string& error) {
    channels = kMixChannels;
    if (Extension(file) == ".mp3") return DecodeMp3(file, samples, error);
    int rate = 0, mixChannels = 0;
    Uint16 format = 0;
    // Mix_LoadWAV_RW converts to whatever format the mixer was opened with, so any other than the
    // mix format is refused here. MP3 has returned already and needs no open mixer.
    if (!Mix_QuerySpec(&rate, &format, &mixChannels) || rate != kMixRate || format != AUDIO_S16SYS ||
        mixChannels != kMixChannels) {
        error = "there is no sound decoder";
        return false;
    }
    FileArrival::AwaitWhole(file);
    // Declared before the stream because a packed file's stream reads out of it until a decoder
    // closes it.
    std::string held;
    SDL_RWops* rw = OpenContentRW(file, held);
    if (rw && keepMono && IsWav(rw)) return DecodeWav(rw, samples, channels, error);
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        // SDL_mixer's error is SDL's own, so this also reports a stream that OpenContentRW could
        // not open.
        error = Mix_GetError();
        return false;
    }
    samples.resize(chunk->alen / sizeof(int16_t));
    if (!samples.empty()) std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));  // none: null
    Mix_FreeChunk(chunk);
    return true;
}

}  // namespace

// Without keepMono the result has kMixChannels channels in every case, so the count is not passed
// on.
bool DecodeSamples(const std::filesystem::path& file, std::vector<int16_t>& samples, std::string& error) {
    int channels = 0;
    return Decode(file, samples, channels, false, error);
}

// Never null: a failure is told by `ok` and `error`. `bytes` is what DecodeAhead counts against
// its budget.
std::unique_ptr<DecodedSound> DecodeSound(const std::filesystem::path& file) {
    auto sound = std::make_unique<DecodedSound>();
    sound->ok = Decode(file, sound->samples, sound->channels, true, sound->error);
    sound->bytes = sound->samples.size() * sizeof(int16_t);
    return sound;
}

// Reads the header only. A WAV of exactly 10 seconds qualifies; one whose length is unknown or
// zero does not.
bool DecodesAhead(const std::filesystem::path& file) {
    if (Extension(file) != ".wav") return false;
    BinaryFile f(file);
    AudioHeader h;
    std::string error;
    return f.ok() && ReadWavHeader(f, h, error) && h.lengthKnown && h.length > 0 && h.length <= kStreamLongerThan;
}

void SetSoundReady(SoundReady ready) { soundReady = ready; }

// Tries the sources from cheapest to dearest: a result decoded ahead, then the soundReady hook,
// then decoding here and now. A failed result is not retried by the next source, and decoded_ is
// set even then, so a broken file is logged once and stays empty.
void PcmClip::Decode() const {
    if (decoded()) return;
    std::unique_ptr<DecodedSound> sound;
    if (auto a = ahead.lock()) sound = a->Take<DecodedSound>(file_.string());
    if (!sound && soundReady) sound = soundReady(file_);
    if (!sound) sound = DecodeSound(file_);
    if (!sound->ok) Log::Error(file_.string() + ": cannot be decoded: " + sound->error);
    samples = std::move(sound->samples);
    sampleChannels = sound->channels;
    decoded_ = true;
}

std::shared_ptr<AudioClip> DecodeAudioClip(const std::filesystem::path& file, std::string& error) {
    std::shared_ptr<AudioClip> header = ProbeAudio(file, error);
    if (!header) return nullptr;
    if (header->length > kStreamLongerThan) {
        auto clip = std::make_shared<StreamClip>(file);
        clip->length = header->length;
        clip->channels = header->channels;
        clip->frequency = header->frequency;
        return clip;
    }
    auto clip = std::make_shared<PcmClip>(file);
    clip->length = header->length;
    clip->channels = header->channels;
    clip->frequency = header->frequency;
    // A file of unknown length ends up here however long it is, as it cannot exceed the streaming
    // limit above. Describe comes after Decode, when the samples are there.
    if (clip->length <= 0) {
        clip->Decode();
        clip->Describe();
    }
    return clip;
}

}  // namespace ts
