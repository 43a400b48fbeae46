#include "backends/sdl/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "runtime/Log.h"

namespace ts {
namespace {
constexpr int kMaxPixels = 512;

int Style(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }

// FreeType shares one library among all faces: a face is made or let go by one thread at a time.
std::mutex& FaceLock() {
    static std::mutex lock;
    return lock;
}

TTF_Font* Open(const std::string& file, int pixels, int index) {
    std::lock_guard lock(FaceLock());
    return TTF_OpenFontIndex(file.c_str(), pixels, index);
}

void Close(TTF_Font* font) {
    std::lock_guard lock(FaceLock());
    TTF_CloseFont(font);
}

// A face opened on a decoding thread, its first glyphs drawn (the shaper's and the face's
// tables read): the frame thread's from when it takes it.
struct OpenedFace : DecodeAhead::Decoded {
    TTF_Font* font = nullptr;
    ~OpenedFace() override {
        if (font) Close(font);
    }
};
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
        if (font) Close(font);
}

std::string Fonts::AheadName(int face, int style) {
    return "face " + std::to_string(face) + "/" + std::to_string(style);
}

void Fonts::OpenAhead(const std::shared_ptr<DecodeAhead>& ahead) {
    if (!ok()) return;
    ahead_ = ahead;
    DecodeAhead::Files files;
    for (int style = 0; style < 4; ++style)
        for (int face : {kPrimary, kFallback}) {
            if (std::any_of(open_.begin(), open_.end(),
                            [&](auto& e) { return std::get<0>(e.first) == face && std::get<1>(e.first) == style; }))
                continue;
            files.emplace_back(AheadName(face, style), [f = faces_[face][style]] {
                auto opened = std::make_unique<OpenedFace>();
                opened->font = Open(f.file, 16, f.index);
                if (!opened->font) return std::unique_ptr<OpenedFace>();  // opened again, and reported, when asked for
                TTF_SetFontStyle(opened->font, f.synthetic);
                if (SDL_Surface* sample =
                        TTF_RenderUTF8_Blended(opened->font, "Ag\xe4\xb8\xad", SDL_Color{255, 255, 255, 255}))
                    SDL_FreeSurface(sample);
                return opened;
            });
        }
    ahead->Add(std::move(files), true);
}

TTF_Font* Fonts::Get(int face, int pixels, bool bold, bool italic) {
    if (!ok()) return nullptr;
    pixels = std::clamp(pixels, 1, kMaxPixels);
    const int style = Style(bold, italic);
    auto key = std::make_tuple(face, style, pixels);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    const Face& f = faces_[face][style];
    TTF_Font* font = nullptr;
    if (auto a = ahead_.lock())
        if (std::unique_ptr<OpenedFace> opened = a->Take<OpenedFace>(AheadName(face, style))) {
            font = std::exchange(opened->font, nullptr);
            TTF_SetFontSize(font, pixels);
        }
    // At SDL2_ttf's 72 dots per inch a point is a pixel.
    if (!font) font = Open(f.file, pixels, f.index);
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
