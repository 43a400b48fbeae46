#include "backends/sdl/SpriteTextures.h"

#include <SDL.h>

#include "backends/sdl/FileSprite.h"
#include "runtime/Log.h"

namespace ts {
namespace {
constexpr uint32_t kSweepFrames = 300;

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

SpriteTextures::Texture SpriteTextures::Get(const std::shared_ptr<const Sprite>& sprite) {
    auto it = entries_.find(sprite.get());
    if (it != entries_.end()) {
        if (!it->second.sprite.expired()) return it->second.texture;
        if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
        entries_.erase(it);
    }
    Texture texture;
    if (const auto* file = dynamic_cast<const FileSprite*>(sprite.get())) {
        // As the resource loader reports a file it cannot decode: once, then it behaves as missing.
        std::string error;
        if (SDL_Surface* pixels = file->Decode(error)) {
            texture.texture = SDL_CreateTextureFromSurface(renderer_, pixels);
            texture.opaque = IsOpaque(pixels);
            SDL_FreeSurface(pixels);
            if (texture.texture)
                SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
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
        if (e.second.texture.texture) SDL_DestroyTexture(e.second.texture.texture);
        return true;
    });
}

void SpriteTextures::Reset() {
    for (auto& [key, e] : entries_)
        if (e.texture.texture) SDL_DestroyTexture(e.texture.texture);
    entries_.clear();
}

}  // namespace ts
