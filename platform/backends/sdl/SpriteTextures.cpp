#include "backends/sdl/SpriteTextures.h"

#include <SDL.h>

#include "backends/sdl/FileSprite.h"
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
    SDL_Texture* texture = nullptr;
    if (const auto* file = dynamic_cast<const FileSprite*>(sprite.get())) {
        // As the resource loader reports a file it cannot decode: once, then it behaves as missing.
        std::string error;
        if (SDL_Surface* pixels = file->Decode(error)) {
            texture = SDL_CreateTextureFromSurface(renderer_, pixels);
            SDL_FreeSurface(pixels);
            if (texture)
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            else
                Log::Error(file->file().string() + ": cannot be drawn: " + SDL_GetError());
        } else {
            Log::Error(file->file().string() + ": cannot be decoded: " + error);
        }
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
