/*
 * Uploads video pictures to SDL textures and copies them to the renderer. Draw finds the entry of
 * the item's player, gives it a texture of the frame's size, uploads the picture if it changed,
 * and draws it. EndFrame must come after the frame's draws: it hands the textures of undrawn
 * entries to the spares, where Take looks before making a new one. A texture belongs to one entry
 * or one spare at a time.
 */
#include "backends/sdl/VideoTextures.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "backends/sdl/RendererTime.h"
#include "video/VideoPlayer.h"

namespace ts {
namespace {
constexpr uint32_t kKeepFrames = 600;  // a texture no video has drawn this long is let go
constexpr size_t kMostSpares = 2;
}  // namespace

// The format picked here also selects the texture access in Take and the upload path in Draw, so
// the three must change together.
VideoTextures::VideoTextures(SDL_Renderer* renderer) : renderer_(renderer), format_(SDL_PIXELFORMAT_RGBA32) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) && info.num_texture_formats > 0)
        format_ = info.texture_formats[0];
}

SDL_Texture* VideoTextures::Take(int width, int height) {
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
        if (it->width == width && it->height == height) {
            // Copied out first, because erase invalidates the iterator.
            SDL_Texture* texture = it->texture;
            spares_.erase(it);
            return texture;
        }
    ++made_;
    // A graphics driver's texture is filled from the picture: a streaming one would also hold a
    // copy of its pixels in SDL's memory.
    return SDL_CreateTexture(renderer_, format_,
                             format_ == SDL_PIXELFORMAT_RGBA32 ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_STREAMING,
                             width, height);
}

void VideoTextures::Keep(const Entry& e) {
    if (!e.texture) return;
    // Spares are appended, so the front one has waited longest and makes room.
    if (spares_.size() == kMostSpares) {
        SDL_DestroyTexture(spares_.front().texture);
        spares_.erase(spares_.begin());
    }
    spares_.push_back({e.texture, e.width, e.height, frame_});
}

void VideoTextures::Draw(const DrawList& list, const DrawItem& item) {
    const auto* player = dynamic_cast<const VideoPlayer*>(item.source.get());
    const VideoFrame* frame = player ? player->frame() : nullptr;
    if (!frame || !frame->pixels || frame->width <= 0 || frame->height <= 0) return;
    const Handle h = player->handle();
    // Index in the high half, generation in the low: index 3, generation 2 gives 0x300000002, so a
    // reused index with a new generation gets its own entry.
    Entry& e = entries_[(uint64_t(h.index) << 32) | h.generation];
    e.drawn = true;
    if (!e.texture || e.width != frame->width || e.height != frame->height) {
        InUpload timed;
        Keep(e);
        // Keep has to run before this assignment overwrites the old pointer. The null pixels and
        // index -1 make the next test upload, since a spare still shows its former video's
        // picture.
        e = {Take(frame->width, frame->height), frame->width, frame->height, nullptr, -1, true};
        if (!e.texture) return;
    }
    // A buffer refilled in place keeps its address, so the index is compared too.
    if (e.pixels != frame->pixels || e.index != frame->index) {
        InUpload timed;
        void* to = nullptr;
        int pitch = 0;
        if (format_ == SDL_PIXELFORMAT_RGBA32)
            SDL_UpdateTexture(e.texture, nullptr, frame->pixels, frame->pitch);
        else if (SDL_LockTexture(e.texture, nullptr, &to, &pitch) == 0) {
            SDL_ConvertPixels(frame->width, frame->height, SDL_PIXELFORMAT_RGBA32, frame->pixels, frame->pitch, format_,
                              to, pitch);
            SDL_UnlockTexture(e.texture);
        }
        e.pixels = frame->pixels;
        e.index = frame->index;
    }
    const Rect& r = item.rect;
    // A 1920×1080 picture in an 800×800 rectangle scales by 800/1920, giving 800×450 with 175
    // pixels free above and below.
    const float scale = std::min(r.width / float(frame->width), r.height / float(frame->height));
    const float w = float(frame->width) * scale, h2 = float(frame->height) * scale;
    // Item rectangles count y upwards and SDL downwards, so the picture's upper edge is subtracted
    // from the screen height.
    const SDL_FRect to{r.x + (r.width - w) / 2, list.screen.y - (r.y + (r.height + h2) / 2), w, h2};
    InRenderer timed;
    SDL_RenderCopyF(renderer_, e.texture, nullptr, &to);
}

void VideoTextures::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (std::exchange(it->second.drawn, false)) {
            ++it;
            continue;
        }
        Keep(it->second);
        it = entries_.erase(it);
    }
    std::erase_if(spares_, [&](const Spare& s) {
        // A spare kept at frame 100 survives frame 700 and is destroyed at 701.
        if (s.since + kKeepFrames >= frame_) return false;
        SDL_DestroyTexture(s.texture);
        return true;
    });
}

void VideoTextures::Reset() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    for (const Spare& s : spares_) SDL_DestroyTexture(s.texture);
    spares_.clear();
}

}  // namespace ts
