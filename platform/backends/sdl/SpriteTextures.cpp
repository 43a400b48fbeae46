#include "backends/sdl/SpriteTextures.h"

#include <SDL.h>

#include "backends/sdl/SurfaceSprite.h"
#include "runtime/Log.h"

namespace ts {
namespace {
constexpr uint32_t kSweepFrames = 300;
}  // namespace

SDL_Texture* SpriteTextures::Get(const std::shared_ptr<const Sprite>& sprite) {
    auto it = entries_.find(sprite.get());
    if (it != entries_.end()) {
        if (!it->second.sprite.expired()) return it->second.texture;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
    }
    const auto* pixels = dynamic_cast<const SurfaceSprite*>(sprite.get());
    SDL_Texture* texture = nullptr;
    if (pixels) {
        texture = SDL_CreateTextureFromSurface(renderer_, pixels->surface());
        if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        else Log::Warning("the picture " + sprite->resourcePath + " cannot be drawn: " + SDL_GetError());
    }
    entries_[sprite.get()] = {sprite, texture};
    return texture;
}

void SpriteTextures::EndFrame() {
    if (++frames_ % kSweepFrames) return;
    std::erase_if(entries_, [](auto& e) {
        if (!e.second.sprite.expired()) return false;
        if (e.second.texture) SDL_DestroyTexture(e.second.texture);
        return true;
    });
}

void SpriteTextures::Reset() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

}  // namespace ts
