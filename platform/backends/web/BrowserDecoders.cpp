#include "backends/web/BrowserDecoders.h"

#include <SDL.h>

#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/FileSprite.h"
#include "backends/sdl/PcmClip.h"

// In app/web/library.js: the size of what is ready for a file (0 when nothing is, and then it
// never will be), then what it holds into memory the program made for it.
extern "C" {
void toystage_decode_ahead(double budget, double longestSound, int rate);
int toystage_picture_ready(const char* path, int* width, int* height);
int toystage_take_picture(const char* path, void* pixels);  // whether every pixel is opaque
int toystage_sound_ready(const char* path);                 // 16-bit samples
void toystage_take_sound(const char* path, void* samples);
}

namespace ts {
namespace {

std::unique_ptr<PicturePixels> TakePicture(const std::filesystem::path& file) {
    int width = 0, height = 0;
    if (!toystage_picture_ready(file.c_str(), &width, &height)) return nullptr;
    auto pixels = std::make_unique<PicturePixels>();
    pixels->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!pixels->surface) return nullptr;  // out of memory: decoded here, as without the browser
    pixels->opaque = toystage_take_picture(file.c_str(), pixels->surface->pixels) != 0;
    pixels->bytes = size_t(pixels->surface->pitch) * size_t(height);
    return pixels;
}

std::unique_ptr<DecodedSound> TakeSound(const std::filesystem::path& file) {
    const int count = toystage_sound_ready(file.c_str());
    if (!count) return nullptr;
    auto sound = std::make_unique<DecodedSound>();
    sound->samples.resize(size_t(count));
    toystage_take_sound(file.c_str(), sound->samples.data());
    sound->ok = true;
    sound->bytes = sound->samples.size() * sizeof(int16_t);
    return sound;
}

}  // namespace

void DecodeInBrowser(size_t budget) {
    FileSprite::SetReady(TakePicture);
    SetSoundReady(TakeSound);
    toystage_decode_ahead(double(budget), kStreamLongerThan, kMixRate);
}

}  // namespace ts
