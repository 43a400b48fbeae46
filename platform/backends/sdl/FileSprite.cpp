#include "backends/sdl/FileSprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include "backends/null/ImageHeader.h"
#include "backends/sdl/ContentRW.h"
#include "content/FileArrival.h"

namespace ts {
namespace {

bool IsOpaque(SDL_Surface* s) {
    if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format))
        return !SDL_ISPIXELFORMAT_INDEXED(s->format->format) && !SDL_HasColorKey(s);
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
    const Uint32 alpha = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & alpha) != alpha) return false;
    }
    return true;
}

}  // namespace

PicturePixels::~PicturePixels() { SDL_FreeSurface(surface); }

std::unique_ptr<PicturePixels> DecodePicture(const std::filesystem::path& file) {
    auto pixels = std::make_unique<PicturePixels>();
    FileArrival::AwaitWhole(file);
    std::string held;
    SDL_RWops* rw = OpenContentRW(file, held);
    pixels->surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!pixels->surface) {
        pixels->error = IMG_GetError();  // this thread's own
        return pixels;
    }
    pixels->opaque = IsOpaque(pixels->surface);
    pixels->bytes = size_t(pixels->surface->pitch) * size_t(pixels->surface->h);
    return pixels;
}

std::unique_ptr<PicturePixels> FileSprite::Decode() const {
    decoded_ = true;
    if (auto a = ahead.lock())
        if (std::unique_ptr<PicturePixels> done = a->Take<PicturePixels>(file_.string())) return done;
    return DecodePicture(file_);
}

std::shared_ptr<Sprite> DecodeSprite(const std::filesystem::path& file, std::string& error) {
    ImageSize size;
    if (!ReadImageSize(file, size, error)) return nullptr;
    if (size.width <= 0 || size.height <= 0) {
        error = "the picture has no size";
        return nullptr;
    }
    auto sprite = std::make_shared<FileSprite>(file);
    sprite->pixelWidth = size.width;
    sprite->pixelHeight = size.height;
    return sprite;
}

}  // namespace ts
