/*
 * Fills the typeface table by asking fontconfig for the nearest match to two families in four
 * styles each. A style the match lacks is noted in `synthetic` for SDL2_ttf to add. Where nothing
 * matches, the entry's file stays empty, and the Fonts constructor puts another face there or logs
 * that there is none.
 */
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "backends/sdl/Fonts.h"
#include "runtime/Log.h"

namespace ts {
namespace {
constexpr const char* kFamilies[2] = {"sans-serif", "sans-serif:lang=zh-cn"};
}  // namespace

const char* const Fonts::kFinder = "fontconfig";

void Fonts::FindFaces() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::Warning("fontconfig cannot start: no text will be shown");
        return;
    }
    for (int family = 0; family < 2; ++family) {
        for (int style = 0; style < 4; ++style) {
            FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamilies[family]));
            // The style number is a pair of bits, 1 for bold and 2 for italic, so 3 asks for both.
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
                // The path belongs to `match`, so it is copied before the pattern is destroyed
                // below.
                f.file = reinterpret_cast<const char*>(file);
                f.index = index;
                // The nearest match may not be bold: semi-bold or heavier is accepted, anything
                // lighter is emboldened.
                if ((style & 1) && weight < FC_WEIGHT_DEMIBOLD) f.synthetic |= TTF_STYLE_BOLD;
                if ((style & 2) && slant == FC_SLANT_ROMAN) f.synthetic |= TTF_STYLE_ITALIC;
            }
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
        }
    }
    FcConfigDestroy(config);
}

}  // namespace ts
