#include <SDL_ttf.h>

#include <filesystem>

#include "backends/sdl/Fonts.h"

namespace ts {
namespace {
// Where scripts/build-web.sh packs the typefaces into the page's file system. The fallback is
// cut down to the characters of the stage, and missing when the stage has none it needs.
constexpr const char* kFiles[2][2] = {{"/fonts/sans.ttf", "/fonts/sans-bold.ttf"}, {"/fonts/cjk.otf", nullptr}};
}  // namespace

const char* const Fonts::kFinder = "the page";

void Fonts::FindFaces() {
    std::error_code ec;
    for (int family = 0; family < 2; ++family) {
        for (int style = 0; style < 4; ++style) {
            const char* bold = kFiles[family][1];
            const char* file = (style & 1) && bold ? bold : kFiles[family][0];
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            Face& f = faces_[family][style];
            f.file = file;
            if ((style & 1) && file != bold) f.synthetic |= TTF_STYLE_BOLD;
            if (style & 2) f.synthetic |= TTF_STYLE_ITALIC;
        }
    }
}

}  // namespace ts
