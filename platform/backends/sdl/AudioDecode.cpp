#include "backends/sdl/AudioDecode.h"

#include <SDL_mixer.h>

#include <cstring>

#include "backends/sdl/PcmClip.h"

namespace ts {

std::shared_ptr<AudioClip> DecodeAudioClip(const std::filesystem::path& file, std::string& error) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate != kMixRate || format != AUDIO_S16SYS ||
        channels != kMixChannels) {
        error = "there is no sound decoder";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        error = Mix_GetError();
        return nullptr;
    }
    auto clip = std::make_shared<PcmClip>();
    clip->samples.resize(chunk->alen / sizeof(int16_t));
    std::memcpy(clip->samples.data(), chunk->abuf, clip->samples.size() * sizeof(int16_t));
    Mix_FreeChunk(chunk);
    clip->Describe();
    return clip;
}

}  // namespace ts
