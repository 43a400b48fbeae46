#include "backends/sdl/SdlRenderOut.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/DisplayColor.h"
#include "runtime/Log.h"

namespace ts {

SdlRenderOut::SdlRenderOut(SDL_Renderer* renderer)
    : renderer_(renderer), sprites_(renderer), text_(renderer), videos_(renderer) {}

void SdlRenderOut::ClipTo(const DrawList& list, const DrawItem& item) {
    if (!item.clipped) {
        if (!clipping_) return;
        Flush();
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipping_ = false;
        return;
    }
    const Rect& c = item.clip;
    const int left = int(std::floor(c.x)), top = int(std::floor(list.screen.y - (c.y + c.height)));
    const SDL_Rect r{left, top, std::max(0, int(std::ceil(c.x + c.width)) - left),
                     std::max(0, int(std::ceil(list.screen.y - c.y)) - top)};
    if (clipping_ && r.x == clip_.x && r.y == clip_.y && r.w == clip_.w && r.h == clip_.h) return;
    Flush();
    SDL_RenderSetClipRect(renderer_, &r);
    clipping_ = true;
    clip_ = r;
}

void SdlRenderOut::AddGeometry(const DrawList& list, const DrawItem& item) {
    std::span<const DrawVertex> from = list.VerticesOf(item);
    std::span<const uint32_t> indices = list.IndicesOf(item);
    if (from.empty() || indices.empty()) return;
    SDL_Texture* texture = item.sprite ? sprites_.Get(item.sprite) : nullptr;
    if (texture != texture_) Flush();
    texture_ = texture;
    const int base = int(vertices_.size());
    for (const DrawVertex& v : from)
        vertices_.push_back({{v.position.x, list.screen.y - v.position.y}, ToDisplayColor(v.color), {v.uv.x, v.uv.y}});
    for (uint32_t i : indices) indices_.push_back(base + int(i));
}

void SdlRenderOut::Flush() {
    if (!indices_.empty())
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void SdlRenderOut::Present(const DrawList& list) {
    const SDL_Color clear = ToDisplayColor(list.clearColor);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
    for (const DrawItem& item : list.items) {
        ClipTo(list, item);
        switch (item.kind) {
            case DrawKind::sprite:
            case DrawKind::line:
            case DrawKind::uiImage:
                AddGeometry(list, item);
                break;
            case DrawKind::text:
                Flush();
                text_.Draw(list, item);
                break;
            case DrawKind::videoFrame:
                Flush();
                videos_.Draw(list, item);
                break;
        }
    }
    Flush();
    if (clipping_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    if (!captures_.empty()) Capture();
    SDL_RenderPresent(renderer_);
    sprites_.EndFrame();
    text_.EndFrame();
    videos_.EndFrame();
}

void SdlRenderOut::CaptureNextFrame(std::filesystem::path file) { captures_.push_back(std::move(file)); }

void SdlRenderOut::Capture() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool read =
        shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    for (const std::filesystem::path& file : captures_) {
        if (read && IMG_SavePNG(shot, file.c_str()) == 0) continue;
        failedCaptures_.push_back(file.string());
        Log::Error("the screenshot " + file.string() + " cannot be written: " + SDL_GetError());
    }
    captures_.clear();
    if (shot) SDL_FreeSurface(shot);
}

void SdlRenderOut::LostTextures() {
    sprites_.Reset();
    text_.Reset();
    videos_.Reset();
}

}  // namespace ts
