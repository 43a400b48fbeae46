/*
 * Loads a picture file in two stages: DecodeSprite reads just its size, and FileSprite::Decode
 * later gets the pixels. Decode prefers pixels decoded ahead, then those from the ready hook that
 * all sprites share, and otherwise decodes on the spot. PicturePixels owns the resulting surface,
 * and ShrinkTo can replace it with a smaller one.
 */
#include "backends/sdl/FileSprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include "backends/null/ImageHeader.h"
#include "backends/sdl/ContentRW.h"
#include "content/FileArrival.h"

namespace ts {
namespace {

FileSprite::Ready ready = nullptr;  // set once, before the stage loads

// Says true only when certain: palettes, colour keys and alpha formats it cannot read directly as
// 32-bit pixels count as not opaque. One pixel below full alpha is enough for false.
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

// Each 2x2 of 4-byte pixels averaged, channel by channel: `from` at least 2x2.
SDL_Surface* Halved(SDL_Surface* from) {
    // An odd last column or row is left out: 5x3 becomes 2x1.
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, from->w / 2, from->h / 2, 32, from->format->format);
    if (!to) return nullptr;
    for (int y = 0; y < to->h; ++y) {
        const auto* a = static_cast<const Uint8*>(from->pixels) + size_t(2 * y) * size_t(from->pitch);
        const Uint8* b = a + from->pitch;
        auto* out = static_cast<Uint8*>(to->pixels) + size_t(y) * size_t(to->pitch);
        for (int x = 0; x < to->w * 4; ++x) {
            // Byte x of the output maps to the same channel of the left source pixel: x = 5 gives
            // 9, and its right neighbour is 13. The 2 added below rounds to nearest.
            const int i = (x / 4) * 8 + x % 4;
            out[x] = Uint8((a[i] + a[i + 4] + b[i] + b[i + 4] + 2) / 4);
        }
    }
    return to;
}

}  // namespace

PicturePixels::~PicturePixels() { SDL_FreeSurface(surface); }

void PicturePixels::ShrinkTo(int width, int height) {
    if (!surface || width <= 0 || height <= 0 || width > surface->w || height > surface->h ||
        (width == surface->w && height == surface->h))
        return;
    SDL_Surface* now = surface->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface) && !SDL_HasColorKey(surface)
                           ? surface
                           : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    // Halving first lets every pixel count, as one linear stretch would skip many in a large
    // reduction. From 1000x600 to 200x150 it goes through 500x300 and 250x150, and the stretch
    // does the rest.
    while (now && now->w / 2 >= width && now->h / 2 >= height) {
        SDL_Surface* half = Halved(now);
        // Frees the steps between, but not surface, which must survive if a later step fails.
        if (now != surface) SDL_FreeSurface(now);
        now = half;
    }
    SDL_Surface* sized = now && (now->w != width || now->h != height)
                             ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, now->format->format)
                             : now;
    if (sized && sized != now && SDL_SoftStretchLinear(now, nullptr, sized, nullptr) != 0) {
        SDL_FreeSurface(sized);
        sized = nullptr;
    }
    if (now && now != sized && now != surface) SDL_FreeSurface(now);
    if (!sized) return;  // out of memory: drawn from the pixels as they are
    if (sized != surface) SDL_FreeSurface(surface);
    surface = sized;
    bytes = size_t(surface->pitch) * size_t(surface->h);
}

std::unique_ptr<PicturePixels> DecodePicture(const std::filesystem::path& file) {
    auto pixels = std::make_unique<PicturePixels>();
    FileArrival::AwaitWhole(file);
    std::string held;
    SDL_RWops* rw = OpenContentRW(file, held);
    // The 1 makes SDL_image close rw, whether or not the load succeeds.
    pixels->surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!pixels->surface) {
        pixels->error = IMG_GetError();  // this thread's own
        return pixels;
    }
    pixels->opaque = IsOpaque(pixels->surface);
    pixels->bytes = size_t(pixels->surface->pitch) * size_t(pixels->surface->h);
    return pixels;
}

void FileSprite::SetReady(Ready r) { ready = r; }

// Does not give null: when both earlier sources have nothing, DecodePicture returns an object even
// on failure, with the error text and no surface.
std::unique_ptr<PicturePixels> FileSprite::Decode() const {
    decoded_ = true;
    if (auto a = ahead.lock())
        if (std::unique_ptr<PicturePixels> done = a->Take<PicturePixels>(file_.string())) return done;
    if (ready)
        if (std::unique_ptr<PicturePixels> done = ready(file_)) return done;
    return DecodePicture(file_);
}

std::shared_ptr<Sprite> DecodeSprite(const std::filesystem::path& file, std::string& error) {
    ImageSize size;
    // A file whose header cannot be read is refused here; damage further in shows up only when the
    // pixels are decoded.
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
