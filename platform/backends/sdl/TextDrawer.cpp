/*
 * Draws a text item in two cached steps: LayOutText places its pieces, measuring through this
 * class's own metrics, then each piece is copied from a white texture tinted with its run's
 * colour. Both caches stamp entries with `frame_` on use, and EndFrame, which advances it, drops
 * the idle ones.
 */
#include "backends/sdl/TextDrawer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

#include "backends/sdl/DisplayColor.h"
#include "backends/sdl/RendererTime.h"

namespace ts {
namespace {
constexpr uint32_t kKeepFrames = 120;  // unused this long, a texture or layout is let go

// Fonts and layout keys both use this rounding, so sizes 14 and 14.4 share a font and a layout.
int Pixels(const TextRun& run) { return int(std::lround(run.size)); }

// Colour is left out because Draw reads it from the current runs: text that only changes colour
// keeps its layout.
std::string LayoutKey(std::span<const TextRun> runs, const DrawItem& item) {
    std::string key = std::to_string(std::lround(item.rect.width)) + 'x' +
                      std::to_string(std::lround(item.rect.height)) + '/' + std::to_string(int(item.alignment));
    for (const TextRun& r : runs) {
        key += '\x1f';
        key += std::to_string(Pixels(r)) + (r.bold ? "b" : "") + (r.italic ? "i" : "") + ':';
        key += r.text;
    }
    return key;
}
}  // namespace

TTF_Font* TextDrawer::FontOf(int face, const TextRun& run) {
    return fonts_.Get(face, Pixels(run), run.bold, run.italic);
}

int TextDrawer::FaceFor(char32_t c, const TextRun& run) { return fonts_.FaceFor(c, Pixels(run), run.bold, run.italic); }

float TextDrawer::Width(std::string_view utf8, int face, const TextRun& run) {
    TTF_Font* font = FontOf(face, run);
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a view does not promise, hence the copy.
    if (!font || TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h) != 0) return 0;
    return float(w);
}

float TextDrawer::Ascent(int face, const TextRun& run) {
    TTF_Font* font = FontOf(face, run);
    return font ? float(TTF_FontAscent(font)) : 0;
}

float TextDrawer::LineHeight(int face, const TextRun& run) {
    TTF_Font* font = FontOf(face, run);
    return font ? float(TTF_FontLineSkip(font)) : 0;
}

const TextDrawer::Stamp* TextDrawer::StampOf(TTF_Font* font, const std::string& text) {
    // The font pointer's bytes come first, at a fixed length, so the same text in two fonts gets
    // two textures.
    std::string key(reinterpret_cast<const char*>(&font), sizeof font);
    key += text;
    auto [it, fresh] = stamps_.try_emplace(std::move(key), Stamp{nullptr, 0, 0, frame_});
    Stamp& s = it->second;
    s.used = frame_;
    if (fresh) {
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface) {
            {
                InUpload timed;
                s.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            }
            s.width = surface->w;
            s.height = surface->h;
            SDL_FreeSurface(surface);
        }
    }
    // A text that failed to render stays in the map without a texture, so it is not tried again
    // each frame.
    return s.texture ? &s : nullptr;
}

void TextDrawer::Draw(const DrawList& list, const DrawItem& item) {
    std::span<const TextRun> runs = list.RunsOf(item);
    if (runs.empty() || !fonts_.ok()) return;
    auto [it, fresh] = layouts_.try_emplace(LayoutKey(runs, item));
    if (fresh) LayOutText(runs, item.rect.width, item.rect.height, item.alignment, *this, it->second.layout);
    it->second.used = frame_;
    // Item rectangles have y upwards and SDL has it downwards: on a screen 1080 high, a box at y
    // 100 and 50 high has its top at 930.
    const float top = list.screen.y - (item.rect.y + item.rect.height);  // the box's top edge, y down
    for (const TextPiece& piece : it->second.layout.pieces) {
        const TextRun& run = runs[piece.run];
        TTF_Font* font = FontOf(piece.face, run);
        const Stamp* s = font ? StampOf(font, piece.text) : nullptr;
        if (!s) continue;
        const SDL_Color c = ToDisplayColor(run.color);
        SDL_SetTextureColorMod(s->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(s->texture, c.a);
        // A rendered surface begins one font ascent above its baseline, so subtracting the ascent
        // puts pieces of different sizes on one baseline.
        const SDL_FRect to{item.rect.x + piece.x, top + piece.baseline - float(TTF_FontAscent(font)), float(s->width),
                           float(s->height)};
        InRenderer timed;
        SDL_RenderCopyF(renderer_, s->texture, nullptr, &to);
    }
}

void TextDrawer::EndFrame() {
    ++frame_;
    if (frame_ % kKeepFrames) return;
    std::erase_if(stamps_, [&](auto& e) {
        // Looked at only every 120 frames: an entry last used at frame 130 survives the look at
        // 240 (250 >= 240) and goes at 360.
        if (e.second.used + kKeepFrames >= frame_) return false;
        if (e.second.texture) SDL_DestroyTexture(e.second.texture);
        return true;
    });
    std::erase_if(layouts_, [&](auto& e) { return e.second.used + kKeepFrames < frame_; });
}

// Layouts stay, since they hold text and positions but no textures.
void TextDrawer::Reset() {
    for (auto& [key, s] : stamps_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    stamps_.clear();
}

}  // namespace ts
