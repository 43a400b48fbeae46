#include "backends/sdl/FileSprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include "backends/null/ImageHeader.h"

namespace ts {

SDL_Surface* FileSprite::Decode(std::string& error) const {
    SDL_Surface* s = IMG_Load(file_.c_str());
    if (!s) error = IMG_GetError();
    return s;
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
