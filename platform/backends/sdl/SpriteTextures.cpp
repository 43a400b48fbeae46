#include "backends/sdl/SpriteTextures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/sdl/FileSprite.h"
#include "backends/sdl/RendererTime.h"
#include "runtime/Log.h"

namespace ts {
namespace {
constexpr uint32_t kSweepFrames = 60;
constexpr uint32_t kUnseenFrames = 180;  // three seconds: what was just shown may come back
constexpr float kLeastScale = 0.25f;

// Whether a picture has pixels that are not opaque, as SDL_CreateTextureFromSurface decides it.
bool NeedsAlpha(const SDL_Surface* s) {
    if (s->format->Amask || SDL_HasColorKey(const_cast<SDL_Surface*>(s))) return true;
    if (const SDL_Palette* palette = s->format->palette)
        for (int i = 0; i < palette->ncolors; ++i)
            if (palette->colors[i].a != 255) return true;
    return false;
}

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (SDL_BYTESPERPIXEL(info.texture_formats[i]) == 4) streamedFormats_.push_back(info.texture_formats[i]);
}

// In the layout SDL would have chosen: the picture's own where the renderer has it, else 32 bits
// with alpha where the picture needs it.
SDL_Texture* SpriteTextures::Make(SDL_Surface* pixels) const {
    if (streamedFormats_.empty()) return SDL_CreateTextureFromSurface(renderer_, pixels);
    Uint32 format = pixels->format->format;
    const bool alpha = NeedsAlpha(pixels);
    if (std::find(streamedFormats_.begin(), streamedFormats_.end(), format) == streamedFormats_.end() ||
        SDL_HasColorKey(pixels) || alpha != bool(SDL_ISPIXELFORMAT_ALPHA(format)))
        format = alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
    if (!texture) return nullptr;
    // Laid out straight into the texture where no palette or colour key is to be read: a picture
    // of the screen's size held a third time on the way is 3.7 MB at 1280x720.
    void* to = nullptr;
    int pitch = 0;
    if (!SDL_ISPIXELFORMAT_INDEXED(pixels->format->format) && !SDL_HasColorKey(pixels) && !SDL_MUSTLOCK(pixels) &&
        SDL_LockTexture(texture, nullptr, &to, &pitch) == 0) {
        const int failed = SDL_ConvertPixels(pixels->w, pixels->h, pixels->format->format, pixels->pixels,
                                             pixels->pitch, format, to, pitch);
        SDL_UnlockTexture(texture);
        if (failed == 0) return texture;
    }
    SDL_Surface* laid = format == pixels->format->format ? pixels : SDL_ConvertSurfaceFormat(pixels, format, 0);
    if (!laid || SDL_UpdateTexture(texture, nullptr, laid->pixels, laid->pitch) != 0) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (laid && laid != pixels) SDL_FreeSurface(laid);
    return texture;
}

float SpriteTextures::DrawnScale(const DrawList& list, const DrawItem& item, const Sprite& sprite) {
    const std::span<const DrawVertex> v = list.VerticesOf(item);
    const std::span<const uint32_t> indices = list.IndicesOf(item);
    float most = 0;
    // Along each edge of each triangle: a rotated or mirrored picture keeps its lengths.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t from = indices[i + k], to = indices[i + (k + 1) % 3];
            if (from >= v.size() || to >= v.size()) continue;
            const DrawVertex &a = v[from], &b = v[to];
            const float texels = std::hypot((b.uv.x - a.uv.x) * float(sprite.pixelWidth),
                                            (b.uv.y - a.uv.y) * float(sprite.pixelHeight));
            if (texels >= 1)  // one texel stretched shows no more of the picture at any size
                most = std::max(most, std::hypot(b.position.x - a.position.x, b.position.y - a.position.y) / texels);
        }
    return most > 0 && std::isfinite(most) ? most : 1;
}

SpriteTextures::Texture SpriteTextures::Get(const DrawList& list, const DrawItem& item) {
    const std::shared_ptr<const Sprite>& sprite = item.sprite;
    if (!sprite) return {};
    // In eighths, a quarter at the least: a picture that grows as it comes in is made again
    // only a few times.
    const float wanted = std::clamp(std::ceil(DrawnScale(list, item, *sprite) * 8) / 8, kLeastScale, 1.f);
    auto it = entries_.find(sprite.get());
    float scale = wanted;
    if (it != entries_.end()) {
        Entry& e = it->second;
        if (!e.sprite.expired()) {
            e.drawn = frames_;
            if (!e.texture.texture || e.scale >= wanted) return e.texture;
            scale = std::min(1.f, std::max(wanted, 2 * e.scale));  // drawn larger: made again, at twice the size
        }
        Forget(e);
        entries_.erase(it);
    }
    Entry& e = entries_[sprite.get()] = {sprite, {}, 0, frames_, scale};
    return Load(sprite, scale, e);
}

SpriteTextures::Texture SpriteTextures::Load(const std::shared_ptr<const Sprite>& sprite, float scale, Entry& e) {
    Texture texture;
    if (const auto* file = dynamic_cast<const FileSprite*>(sprite.get())) {
        // As the resource loader reports a file it cannot decode: once, then it behaves as missing.
        const std::unique_ptr<PicturePixels> pixels = file->Decode();
        if (pixels->surface) {
            if (scale < 1)
                pixels->ShrinkTo(std::max(1, int(std::ceil(float(pixels->surface->w) * scale))),
                                 std::max(1, int(std::ceil(float(pixels->surface->h) * scale))));
            {
                InUpload timed;
                texture.texture = Make(pixels->surface);
            }
            texture.opaque = pixels->opaque;
            if (texture.texture) {
                SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
                e.bytes = size_t(pixels->surface->w) * size_t(pixels->surface->h) * 4;
                bytes_ += e.bytes;
            } else {
                Log::Error(file->file().string() + ": cannot be drawn: " + SDL_GetError());
            }
        } else {
            Log::Error(file->file().string() + ": cannot be decoded: " + pixels->error);
        }
    }
    e.texture = texture;
    return texture;
}

void SpriteTextures::Forget(const Entry& e) {
    if (e.texture.texture) SDL_DestroyTexture(e.texture.texture);
    bytes_ -= e.bytes;
}

void SpriteTextures::EndFrame() {
    if (++frames_ % kSweepFrames) return;
    std::erase_if(entries_, [&](auto& e) {
        if (!e.second.sprite.expired()) return false;
        Forget(e.second);
        return true;
    });
    if (bytes_ <= budget_) return;
    std::vector<std::pair<uint32_t, const Sprite*>> unseen;  // a texture unseen lately, by its last frame
    for (auto& [key, e] : entries_)
        if (e.texture.texture && frames_ - e.drawn >= kUnseenFrames) unseen.emplace_back(e.drawn, key);
    std::sort(unseen.begin(), unseen.end());
    for (auto [drawn, key] : unseen) {
        if (bytes_ <= budget_) break;
        auto it = entries_.find(key);
        Forget(it->second);
        entries_.erase(it);
    }
}

void SpriteTextures::Reset() {
    for (auto& [key, e] : entries_) Forget(e);
    entries_.clear();
}

}  // namespace ts
