#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "backends/sdl/DecodeAhead.h"
#include "render/Sprite.h"

struct SDL_Surface;

namespace ts {

// A picture file's pixels, freed with it, and whether every one fully covers what is under it.
struct PicturePixels : DecodeAhead::Decoded {
    PicturePixels() = default;
    PicturePixels(const PicturePixels&) = delete;
    PicturePixels& operator=(const PicturePixels&) = delete;
    ~PicturePixels() override;
    SDL_Surface* surface = nullptr;  // null when the file cannot be decoded
    bool opaque = false;
    std::string error;  // why it cannot
    // To `width` x `height` pixels, no more than it has: halved by averages of 2x2 while that
    // stays as large, then filtered linearly the rest of the way, so that no detail is skipped
    // and none is made up. Keeps the pixels as they are where they cannot be shrunk.
    void ShrinkTo(int width, int height);
};

// Decodes a picture file (SDL2_image), on any thread.
std::unique_ptr<PicturePixels> DecodePicture(const std::filesystem::path& file);

// A picture file of the stage, known by the size its header gives until a renderer first
// draws it: then its pixels are decoded (or taken from `ahead`, which may have decoded them
// since the first frame), handed to the texture and let go, and decoded again only when the
// renderer loses its textures.
class FileSprite : public Sprite {
public:
    explicit FileSprite(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    // Where pictures can come decoded from elsewhere (the browser's own decoders, off the
    // page's thread): asked first on the frame thread; null when it has none ready for the file.
    using Ready = std::unique_ptr<PicturePixels> (*)(const std::filesystem::path& file);
    static void SetReady(Ready ready);
    // Frame thread: the pixels, with the error when the file cannot be decoded.
    std::unique_ptr<PicturePixels> Decode() const;
    bool decoded() const { return decoded_; }  // at least once

    std::weak_ptr<DecodeAhead> ahead;

private:
    std::filesystem::path file_;
    mutable bool decoded_ = false;
};

// The decoder the real backend registers for sprites: a PNG or JPEG file, read as far as its
// header when the stage loads.
std::shared_ptr<Sprite> DecodeSprite(const std::filesystem::path& file, std::string& error);

}  // namespace ts
