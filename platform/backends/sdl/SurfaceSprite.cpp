/*
 * Decodes an image file and converts it to one fixed pixel format, in a surface the sprite then
 * owns and frees.
 */
#include "backends/sdl/SurfaceSprite.h"

#include <SDL.h>
#include <SDL_image.h>

namespace ts {

SurfaceSprite::SurfaceSprite(SDL_Surface* surface) : surface_(surface) {
    pixelWidth = surface->w;
    pixelHeight = surface->h;
}

SurfaceSprite::~SurfaceSprite() { SDL_FreeSurface(surface_); }

std::shared_ptr<Sprite> DecodeSprite(const std::filesystem::path& file, std::string& error) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the check, so neither outcome of the conversion leaks the decoded surface.
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_shared<SurfaceSprite>(rgba);
}

}  // namespace ts
