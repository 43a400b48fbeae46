#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "render/Sprite.h"

struct SDL_Surface;

namespace ts {

// A sprite with its pixels (RGBA, 8 bits a channel), kept so that a renderer can make its
// texture again after losing it.
class SurfaceSprite : public Sprite {
public:
    explicit SurfaceSprite(SDL_Surface* surface);  // takes it
    ~SurfaceSprite() override;
    SurfaceSprite(const SurfaceSprite&) = delete;
    SurfaceSprite& operator=(const SurfaceSprite&) = delete;

    SDL_Surface* surface() const { return surface_; }

private:
    SDL_Surface* surface_;
};

// The decoder the real backend registers for sprites: a PNG or JPEG file through SDL2_image.
std::shared_ptr<Sprite> DecodeSprite(const std::filesystem::path& file, std::string& error);

}  // namespace ts
