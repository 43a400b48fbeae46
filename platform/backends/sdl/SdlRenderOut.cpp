#include "backends/sdl/SdlRenderOut.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <system_error>

#include "backends/sdl/DisplayColor.h"
#include "backends/sdl/FrameHeap.h"
#include "backends/sdl/RendererTime.h"
#include "backends/sdl/SpanFiller.h"
#include "render/AlignedQuad.h"
#include "runtime/Log.h"

namespace ts {

SdlRenderOut::SdlRenderOut(SDL_Renderer* renderer, SDL_Surface* drawnInto)
    : renderer_(renderer), sprites_(renderer), text_(renderer), videos_(renderer), drawnInto_(drawnInto) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return;
    software_ = whitePlainColours_ = info.flags & SDL_RENDERER_SOFTWARE;
    if (!std::string_view(info.name).starts_with("opengl")) return;
    // Only Mesa's threaded software rasteriser: a phone's GPU that draws in tiles would write out
    // and read back its tiles at each flush.
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kRendererName = 0x1F01;  // GL_RENDERER
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kRendererName)) : nullptr;
    if (name && std::string_view(name).find("llvmpipe") != std::string_view::npos)
        glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
}

SDL_Texture* SdlRenderOut::White() {
    if (!white_) {
        white_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 2, 2));
        if (!white_) return nullptr;
        const Uint32 pixels[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
        SDL_UpdateTexture(white_.get(), nullptr, pixels, 2 * sizeof(Uint32));
    }
    return white_.get();
}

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

namespace {

bool IsGeometry(const DrawItem& item) {
    return item.kind == DrawKind::sprite || item.kind == DrawKind::line || item.kind == DrawKind::uiImage;
}

SDL_Vertex OnScreen(const DrawList& list, const DrawVertex& v, SDL_Color shown) {
    return {{v.position.x, list.screen.y - v.position.y}, shown, {v.uv.x, v.uv.y}};
}
SDL_Vertex OnScreen(const DrawList& list, const DrawVertex& v) { return OnScreen(list, v, ToDisplayColor(v.color)); }

// Whether SDL's software renderer would copy some of an item's triangles as a rectangle instead
// of filling them: two in a row sharing two corners, the four corners an upright rectangle of one
// colour, picture coordinates across within 0..1 (its own search in SDL_RenderGeometry). Those
// it stretches as a copy is, which the span filler does not: such an item is left to SDL.
bool SdlCopiesSome(const DrawList& list, std::span<const DrawVertex> from, std::span<const uint32_t> indices) {
    const auto at = [&](uint32_t i) { return OnScreen(list, from[i]); };
    const auto same = [](SDL_Color p, SDL_Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
    for (size_t i = 3; i + 2 < indices.size(); i += 3) {
        const uint32_t* prev = &indices[i - 3];
        const uint32_t* k = &indices[i];
        int shared = 0;
        for (int j = 0; j < 3; ++j) shared += prev[j] == k[0] || prev[j] == k[1] || prev[j] == k[2];
        if (shared != 2 || std::max({k[0], k[1], k[2], prev[0], prev[1], prev[2]}) >= from.size()) continue;
        const SDL_Vertex v[3] = {at(k[0]), at(k[1]), at(k[2])};
        const auto corner = [&](auto before) {  // the corner SDL takes as top-left or bottom-right
            if (before(v[0], v[1])) return before(v[0], v[2]) ? 0 : 2;
            return before(v[1], v[2]) ? 1 : 2;
        };
        const int a = corner([](const SDL_Vertex& p, const SDL_Vertex& q) {
            return p.position.x <= q.position.x && p.position.y <= q.position.y;
        });
        const int b = corner([](const SDL_Vertex& p, const SDL_Vertex& q) {
            return p.position.x >= q.position.x && p.position.y >= q.position.y;
        });
        const uint32_t A = k[a], B = k[b];
        const uint32_t C = k[0] != A && k[0] != B ? k[0] : k[1] != A && k[1] != B ? k[1] : k[2];
        const uint32_t C2 = prev[0] != A && prev[0] != B ? prev[0] : prev[1] != A && prev[1] != B ? prev[1] : prev[2];
        const SDL_Vertex va = at(A), vb = at(B), vc = at(C), vc2 = at(C2);
        const auto upright = [&](const SDL_Vertex& c) {
            return (va.position.x == c.position.x && vb.position.y == c.position.y) ||
                   (va.position.y == c.position.y && vb.position.x == c.position.x);
        };
        const auto across = [](const SDL_Vertex& c) { return c.tex_coord.x >= 0 && c.tex_coord.x <= 1; };
        if (upright(vc) && upright(vc2) && same(va.color, vb.color) && same(va.color, vc.color) &&
            same(va.color, vc2.color) && across(va) && across(vb) && across(vc) && across(vc2))
            return true;
    }
    return false;
}

}  // namespace

size_t SdlRenderOut::FirstShown(const DrawList& list) {
    const Rect screen{0, 0, list.screen.x, list.screen.y};
    const auto covers = [&](const Rect& r) {
        return r.x <= 0 && r.y <= 0 && r.x + r.width >= screen.width && r.y + r.height >= screen.height;
    };
    for (size_t i = list.items.size(); i-- > 0;) {
        const DrawItem& item = list.items[i];
        AlignedQuad quad;
        if (!IsGeometry(item) || (item.clipped && !covers(item.clip)) || !FindAlignedQuad(list, item, quad) ||
            !covers(quad.rect) || ToDisplayColor(quad.color).a != 255)
            continue;
        if (!item.sprite || sprites_.Get(list, item).opaque) return i;
    }
    return 0;
}

void SdlRenderOut::Copy(Vector2 screen, const AlignedQuad& q, SpriteTextures::Texture t) {
    // On whole pixels, so that every renderer covers the same ones: a software renderer cuts a
    // fractional rectangle where a GPU samples it.
    const float x = std::round(q.rect.x), y = std::round(screen.y - (q.rect.y + q.rect.height));
    const SDL_FRect to{x, y, std::round(q.rect.x + q.rect.width) - x, std::round(screen.y - q.rect.y) - y};
    if (to.w <= 0 || to.h <= 0) return;
    const SDL_Color c = ToDisplayColor(q.color);
    if (c.a == 0) return;
    if (!t.texture) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        InRenderer timed;
        SDL_RenderFillRectF(renderer_, &to);
        return;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(t.texture, nullptr, nullptr, &w, &h);
    const Vector2 a = q.uvTopLeft, b = q.uvBottomRight;
    // Texels from..to on one axis; a span under a texel (a picture scaled up a million times and
    // cut to the screen) is the one texel it lies in.
    bool oneTexel = false;
    const auto texels = [&](float p, float q, int size, int& from, int& count) {
        from = int(std::lround(std::min(p, q) * float(size)));
        count = int(std::lround(std::max(p, q) * float(size))) - from;
        if (count > 0) return;
        from = std::clamp(int(std::floor((p + q) / 2 * float(size))), 0, std::max(0, size - 1));
        count = 1;
        oneTexel = true;
    };
    SDL_Rect from;
    texels(a.x, b.x, w, from.x, from.w);
    texels(a.y, b.y, h, from.y, from.h);
    const int flip = (a.x > b.x ? SDL_FLIP_HORIZONTAL : 0) | (a.y > b.y ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    SDL_SetTextureBlendMode(t.texture, t.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // One texel stretched is that texel's colour; a GPU filtering it would blend in its neighbours.
    // The scale mode is the texture's, not the command's: flushed before and after.
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    if (oneTexel) {
        SDL_GetTextureScaleMode(t.texture, &mode);
        InRenderer timed;
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    }
    if (InRenderer timed; flip)
        SDL_RenderCopyExF(renderer_, t.texture, &from, &to, 0, nullptr, SDL_RendererFlip(flip));
    else
        SDL_RenderCopyF(renderer_, t.texture, &from, &to);
    if (oneTexel) {
        InRenderer timed;
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(t.texture, mode);
    }
}

void SdlRenderOut::AddGeometry(const DrawList& list, const DrawItem& item) {
    std::span<const DrawVertex> from = list.VerticesOf(item);
    std::span<const uint32_t> indices = list.IndicesOf(item);
    if (from.empty() || indices.empty()) return;
    const SpriteTextures::Texture picture = sprites_.Get(list, item);
    // Upright rectangles as copies: a software renderer's fast path, and no seam along a diagonal.
    if (AlignedQuad quad; FindAlignedQuad(list, item, quad)) {
        Flush();
        Copy(list.screen, quad, picture);
        return;
    }
    if (FilledSpans(list, item, picture)) return;
    const bool plain = !picture.texture && whitePlainColours_;
    SDL_Texture* texture = plain ? White() : picture.texture;
    if (texture != texture_) Flush();
    texture_ = texture;
    const size_t base = vertices_.size(), firstIndex = indices_.size();
    // Written in place, not pushed: a frame of many lines converts a million vertices.
    vertices_.resize(base + from.size());
    indices_.resize(firstIndex + indices.size());
    // Plain colours' picture points follow the screen, so that no rectangle SDL finds among the
    // triangles spans no texel; inside the picture, where SDL's triangles read.
    const Vector2 perPixel{1 / std::max(1.f, list.screen.x), 1 / std::max(1.f, list.screen.y)};
    const auto across = [](float t) { return t > 0 ? (t < 1 ? t : 1.f) : 0.f; };
    const bool screenUv = plain && texture;
    SDL_Vertex* to = vertices_.data() + base;
    // A strip's vertices come in runs of one colour: each run converted once.
    Color last = from[0].color;
    SDL_Color shown = ToDisplayColor(last);
    for (const DrawVertex& v : from) {
        if (!(v.color == last)) shown = ToDisplayColor(last = v.color);
        SDL_Vertex& out = *to++ = OnScreen(list, v, shown);
        if (screenUv) out.tex_coord = {across(out.position.x * perPixel.x), across(out.position.y * perPixel.y)};
    }
    std::transform(indices.begin(), indices.end(), indices_.begin() + std::ptrdiff_t(firstIndex),
                   [base = int(base)](uint32_t i) { return base + int(i); });
    if (!glFlush_) return;
    // What Mesa's threads are handed is what they fill: twice the triangles' area.
    double area = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector2 a = from[indices[i]].position, b = from[indices[i + 1]].position,
                      c = from[indices[i + 2]].position;
        area += std::abs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y));
    }
    unflushedPixels_ += area / 2;
    unflushedVertices_ += from.size();
    if (unflushedPixels_ >= kHandOverScreens * double(list.screen.x) * double(list.screen.y)) {
        HandOver();
    } else if (unflushedVertices_ >= kSubmitVertices) {
        // SDL's queue to the driver, so that its vertex buffer stays small.
        Flush();
        InRenderer timed;
        SDL_RenderFlush(renderer_);
        unflushedVertices_ = 0;
    }
}

SDL_Surface* SdlRenderOut::SoftwareTarget() const {
    if (!software_) return nullptr;
    if (drawnInto_) return drawnInto_;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

bool SdlRenderOut::FilledSpans(const DrawList& list, const DrawItem& item, SpriteTextures::Texture picture) {
    SDL_Surface* target = fillSpans_ ? SoftwareTarget() : nullptr;
    if (!target || SdlCopiesSome(list, list.VerticesOf(item), list.IndicesOf(item))) return false;
    const SpanFiller filler(target, clipping_ ? clip_ : SDL_Rect{0, 0, target->w, target->h});
    SpanFiller::Texels texels;
    void* pixels = nullptr;
    // The software renderer's streaming textures lend their own pixels (SpriteTextures).
    if (picture.texture &&
        (SDL_QueryTexture(picture.texture, &texels.format, nullptr, &texels.width, &texels.height) != 0 ||
         SDL_LockTexture(picture.texture, nullptr, &pixels, &texels.pitch) != 0))
        return false;
    texels.pixels = static_cast<const uint8_t*>(pixels);
    if (!filler.ok() || (pixels && !filler.Reads(texels))) {
        if (pixels) SDL_UnlockTexture(picture.texture);
        return false;
    }
    Flush();
    {
        InRenderer timed;
        SDL_RenderFlush(renderer_);  // what SDL holds is drawn first
        const std::span<const DrawVertex> from = list.VerticesOf(item);
        const std::span<const uint32_t> indices = list.IndicesOf(item);
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (std::max({indices[i], indices[i + 1], indices[i + 2]}) >= from.size()) continue;
            filler.Triangle(pixels ? &texels : nullptr, OnScreen(list, from[indices[i]]),
                            OnScreen(list, from[indices[i + 1]]), OnScreen(list, from[indices[i + 2]]));
        }
    }
    if (pixels) SDL_UnlockTexture(picture.texture);
    return true;
}

void SdlRenderOut::HandOver() {
    Flush();
    InRenderer timed;
    SDL_RenderFlush(renderer_);
    glFlush_();
    unflushedPixels_ = 0;
    unflushedVertices_ = 0;
}

void SdlRenderOut::Flush() {
    if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    if (InRenderer timed; !indices_.empty())
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void SdlRenderOut::Draw(const DrawList& list, size_t first) {
    for (size_t i = first; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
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
}

void SdlRenderOut::Present(const DrawList& list) {
    if (onlyCaptured_ && captures_.empty() && !frameTap_) {
        // Pictures are still made ready, so that one that cannot be decoded is reported when
        // it first shows, as it is when drawn.
        for (const DrawItem& item : list.items) sprites_.Get(list, item);
        EndFrame();
        return;
    }
    const SDL_Color clear = ToDisplayColor(list.clearColor);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    // What an opaque full-screen picture covers is not drawn at all.
    const size_t first = FirstShown(list);
    if (first == 0) {
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
        InRenderer timed;
        SDL_RenderClear(renderer_);
    }
    Draw(list, first);
    if (overlay_) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        Draw(*overlay_, 0);
    }
    if (!captures_.empty()) Capture();
    if (frameTap_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        tapped_.resize(size_t(w) * size_t(h) * 4);
        if (w > 0 && h > 0 &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_BGRA32, tapped_.data(), w * 4) == 0)
            frameTap_(tapped_, w, h);
    }
    {
        InRenderer timed;
        SDL_RenderPresent(renderer_);
    }
    EndFrame();
}

void SdlRenderOut::EndFrame() {
    sprites_.EndFrame();
    text_.EndFrame();
    videos_.EndFrame();
    WarmAtFrameEnd();
}

void SdlRenderOut::CaptureNextFrame(std::filesystem::path file) { captures_.push_back(std::move(file)); }

void SdlRenderOut::Capture() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool read =
        shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    for (const std::filesystem::path& file : captures_) {
        errno = 0;
        if (read && IMG_SavePNG(shot, file.c_str()) == 0) continue;
        const int why = errno;  // SDL's words name the file only ("Couldn't open ..."): the system's say why
        failedCaptures_.push_back(file.string());
        Log::Error("the screenshot " + file.string() + " cannot be written: " + SDL_GetError() +
                   (why ? " (" + std::error_code(why, std::generic_category()).message() + ")" : std::string()));
    }
    captures_.clear();
    if (shot) SDL_FreeSurface(shot);
}

void SdlRenderOut::LostTextures() {
    white_.reset();
    sprites_.Reset();
    text_.Reset();
    videos_.Reset();
}

}  // namespace ts
