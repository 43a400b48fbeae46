#include "backends/sdl/Fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "runtime/Log.h"

namespace ts {
namespace {
constexpr const char* kFamilies[2] = {"sans-serif", "sans-serif:lang=zh-cn"};
constexpr int kMaxPixels = 512;

int Style(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }
}  // namespace

Fonts::Fonts() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::Warning("fontconfig cannot start: no text will be shown");
        return;
    }
    for (int family = 0; family < 2; ++family) {
        for (int style = 0; style < 4; ++style) {
            FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamilies[family]));
            if (style & 1) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
            if (style & 2) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result;
            FcPattern* match = FcFontMatch(config, pattern, &result);
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(match, FC_SLANT, 0, &slant);
                Face& f = faces_[family][style];
                f.file = reinterpret_cast<const char*>(file);
                f.index = index;
                if ((style & 1) && weight < FC_WEIGHT_DEMIBOLD) f.synthetic |= TTF_STYLE_BOLD;
                if ((style & 2) && slant == FC_SLANT_ROMAN) f.synthetic |= TTF_STYLE_ITALIC;
            }
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
        }
    }
    FcConfigDestroy(config);
    if (!ok())
        Log::Warning("fontconfig finds no typeface: no text will be shown");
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
