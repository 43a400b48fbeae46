#include "backends/sdl/SpriteTextures.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "runtime/Log.h"

namespace ts {
namespace {
constexpr uint32_t kSweepFrames = 300;
// Rows of a texture made ahead filled in one frame: a full-screen picture takes a few frames
// instead of milliseconds of one.
constexpr size_t kBandBytes = size_t(1) << 20;
}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return;
    formatCount_ = std::min<uint32_t>(info.num_texture_formats, std::size(formats_));
    std::copy_n(info.texture_formats, formatCount_, formats_);
}

SpriteTextures::~SpriteTextures() { Reset(); }

SpriteTextures::Texture SpriteTextures::Make(const std::string& file, const PicturePixels& pixels, std::string& error) {
    // As the resource loader reports a file it cannot decode: once, then it behaves as missing.
    Texture texture;
    if (!pixels.surface) {
        error = file + ": cannot be decoded: " + pixels.error;
        return texture;
    }
    texture.texture = SDL_CreateTextureFromSurface(renderer_, pixels.surface);
    texture.opaque = pixels.opaque;
    if (texture.texture)
        SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    else
        error = file + ": cannot be drawn: " + SDL_GetError();
    return texture;
}

SpriteTextures::Texture SpriteTextures::Get(const std::shared_ptr<const Sprite>& sprite) {
    auto it = entries_.find(sprite.get());
    if (it != entries_.end()) {
        if (!it->second.sprite.expired()) return it->second.texture;
        if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
        entries_.erase(it);
    }
    Texture texture;
    if (const auto* file = dynamic_cast<const FileSprite*>(sprite.get())) {
        const std::string name = file->file().string();
        if (filling_ && filling_->file == name) Fill(filling_->pixels->surface->h);
        std::string error;
        if (auto ahead = ahead_.find(name); ahead != ahead_.end()) {
            texture = ahead->second.texture;
            error = std::move(ahead->second.error);
            ahead_.erase(ahead);
            file->TookAhead();
        } else {
            texture = Make(name, *file->Decode(), error);
            ++madeAtShow_;
        }
        if (!error.empty()) Log::Error(error);
    }
    entries_[sprite.get()] = {sprite, texture};
    return texture;
}

// What SDL_CreateTextureFromSurface would upload as it is: a format of the renderer's own
// without a colour key, so that filling it band by band makes the very same texture.
bool SpriteTextures::Direct(const PicturePixels& pixels) const {
    const SDL_Surface* s = pixels.surface;
    return s && !SDL_MUSTLOCK(s) && !SDL_HasColorKey(const_cast<SDL_Surface*>(s)) &&
           std::find(formats_, formats_ + formatCount_, s->format->format) != formats_ + formatCount_;
}

void SpriteTextures::MakeAhead(DecodeAhead& ahead) {
    if (filling_) {
        Fill(int(std::max<size_t>(1, kBandBytes / size_t(filling_->pixels->surface->pitch))));
        return;
    }
    // Not while the threads decode: a texture's fresh memory faults in far slower while their
    // allocations hold the process's memory map.
    if (ahead.busy()) return;
    std::string file;
    std::unique_ptr<PicturePixels> pixels = ahead.TakeFinished<PicturePixels>(file);
    if (!pixels) return;
    if (Direct(*pixels)) {
        const SDL_Surface* s = pixels->surface;
        if (SDL_Texture* t = SDL_CreateTexture(renderer_, s->format->format, SDL_TEXTUREACCESS_STATIC, s->w, s->h)) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            const Texture texture{t, pixels->opaque};
            filling_ = Filling{std::move(file), std::move(pixels), texture};
            return;
        }
    }
    std::string error;
    const Texture texture = Make(file, *pixels, error);
    ahead_[file] = {texture, std::move(error)};
}

void SpriteTextures::Fill(int rows) {
    Filling& f = *filling_;
    const SDL_Surface* s = f.pixels->surface;
    const int n = std::min(rows, s->h - f.rows);
    const SDL_Rect band{0, f.rows, s->w, n};
    SDL_UpdateTexture(f.texture.texture, &band,
                      static_cast<const Uint8*>(s->pixels) + size_t(f.rows) * size_t(s->pitch), s->pitch);
    f.rows += n;
    if (f.rows < s->h) return;
    ahead_[f.file] = {f.texture, {}};
    filling_.reset();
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
    for (auto& [file, a] : ahead_)
        if (a.texture.texture) SDL_DestroyTexture(a.texture.texture);
    ahead_.clear();
    if (filling_) SDL_DestroyTexture(filling_->texture.texture);
    filling_.reset();
}

}  // namespace ts
