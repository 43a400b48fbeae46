#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "render/Sprite.h"

struct SDL_Surface;

namespace ts {

// A picture file of the stage, known by the size its header gives until a renderer first
// draws it: then its pixels are decoded (SDL2_image), handed to the texture and let go, and
// decoded again only when the renderer loses its textures. Decoding every picture as the stage
// loads would hold pictures that are never shown and slow the start.
class FileSprite : public Sprite {
public:
    explicit FileSprite(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    // The pixels, for the caller to free; null, with the reason in `error`, when the file
    // cannot be decoded.
    SDL_Surface* Decode(std::string& error) const;

private:
    std::filesystem::path file_;
};

// The decoder the real backend registers for sprites: a PNG or JPEG file, read as far as its
// header when the stage loads.
std::shared_ptr<Sprite> DecodeSprite(const std::filesystem::path& file, std::string& error);

}  // namespace ts
