#include "backends/sdl/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "runtime/Log.h"

namespace ts {
namespace {
constexpr int kMaxPixels = 512;

int Style(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }
}  // namespace

Fonts::Fonts() {
    FindFaces();
    if (!ok())
        Log::Warning(std::string(kFinder) + " finds no typeface: no text will be shown");
    else if (faces_[kFallback][0].file.empty())
        faces_[kFallback][0] = faces_[kPrimary][0];
    for (int style = 1; style < 4; ++style)
        if (faces_[kFallback][style].file.empty()) faces_[kFallback][style] = faces_[kFallback][0];
}

Fonts::~Fonts() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* Fonts::Get(int face, int pixels, bool bold, bool italic) {
    if (!ok()) return nullptr;
    pixels = std::clamp(pixels, 1, kMaxPixels);
    const int style = Style(bold, italic);
    auto key = std::make_tuple(face, style, pixels);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    const Face& f = faces_[face][style];
    // At SDL2_ttf's 72 dots per inch a point is a pixel.
    TTF_Font* font = TTF_OpenFontIndex(f.file.c_str(), pixels, f.index);
    if (font)
        TTF_SetFontStyle(font, f.synthetic);
    else if (std::none_of(open_.begin(), open_.end(), [&](auto& e) { return std::get<0>(e.first) == face; }))
        Log::Warning("the typeface " + f.file + " cannot be opened: " + TTF_GetError());
    open_[key] = font;
    return font;
}

int Fonts::FaceFor(char32_t c, int pixels, bool bold, bool italic) {
    TTF_Font* primary = Get(kPrimary, pixels, bold, italic);
    if (!primary || TTF_GlyphIsProvided32(primary, Uint32(c))) return kPrimary;
    TTF_Font* fallback = Get(kFallback, pixels, bold, italic);
    return fallback && TTF_GlyphIsProvided32(fallback, Uint32(c)) ? kFallback : kPrimary;
}

}  // namespace ts
