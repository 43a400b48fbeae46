/*
 * Makes an SDL texture from a sprite's file the first time it is asked for and keeps it under the
 * sprite's address. Get answers from the map while that sprite lives, and otherwise decodes and
 * uploads. EndFrame and Reset destroy textures together with their entries, so no entry is left
 * pointing at a freed one.
 */
#include "backends/sdl/SpriteTextures.h"

#include <SDL.h>

#include "backends/sdl/FileSprite.h"
#include "backends/sdl/RendererTime.h"
#include "runtime/Log.h"

namespace ts {
namespace {
constexpr uint32_t kSweepFrames = 300;
}  // namespace

SpriteTextures::Texture SpriteTextures::Get(const std::shared_ptr<const Sprite>& sprite) {
    auto it = entries_.find(sprite.get());
    if (it != entries_.end()) {
        // An expired entry at this address belonged to an earlier sprite, so its texture must not
        // be handed to the new one.
        if (!it->second.sprite.expired()) return it->second.texture;
        if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
        entries_.erase(it);
    }
    Texture texture;
    if (const auto* file = dynamic_cast<const FileSprite*>(sprite.get())) {
        // As the resource loader reports a file it cannot decode: once, then it behaves as missing.
        const std::unique_ptr<PicturePixels> pixels = file->Decode();
        if (pixels->surface) {
            {
                // The inner block ends `timed` with the upload, before blending is set or an error
                // logged.
                InUpload timed;
                texture.texture = SDL_CreateTextureFromSurface(renderer_, pixels->surface);
            }
            texture.opaque = pixels->opaque;
            if (texture.texture)
                SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
            else
                Log::Error(file->file().string() + ": cannot be drawn: " + SDL_GetError());
        } else {
            Log::Error(file->file().string() + ": cannot be decoded: " + pixels->error);
        }
    }
    // Failures are stored too, with a null texture: later calls return it without decoding or
    // logging again.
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
