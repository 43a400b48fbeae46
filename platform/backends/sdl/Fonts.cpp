#include "backends/sdl/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "backends/sdl/DecodeAhead.h"
#include "content/FileArrival.h"
#include "runtime/Log.h"

namespace ts {
namespace {
constexpr int kMaxPixels = 512;
constexpr int kSparePixels = 24;  // the size a spare is opened at and its sample drawn in

int Style(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }

// FreeType's rule for faces of one library used by several threads: a face is made or let go
// by one thread at a time; each face is used by one thread at a time.
std::mutex& FaceLock() {
    static std::mutex lock;
    return lock;
}

TTF_Font* Open(const std::string& file, int pixels, int index) {
    FileArrival::AwaitWhole(file);  // the page fetches the fallback after the first frame
    std::lock_guard lock(FaceLock());
    return TTF_OpenFontIndex(file.c_str(), pixels, index);
}

void Close(TTF_Font* font) {
    std::lock_guard lock(FaceLock());
    TTF_CloseFont(font);
}
}  // namespace

struct Fonts::Spares {
    std::mutex mutex;
    TTF_Font* ready[2][4] = {};  // [face][style]
    bool asked[2][4] = {};       // a thread has it queued or is at it
    ~Spares() {
        for (auto& face : ready)
            for (TTF_Font* font : face)
                if (font) Close(font);
    }
};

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

void Fonts::OpenAhead(const std::shared_ptr<DecodeAhead>& ahead) {
    if (!ok() || spares_) return;
    spares_ = std::make_shared<Spares>();
    ahead_ = ahead;
    // The fallback's spares wait for its first use: a face of East Asian characters takes
    // several milliseconds to open, and a stage may never need it.
    for (int style = 0; style < 4; ++style) AskSpare(kPrimary, style);
}

void Fonts::AskSpare(int face, int style) {
    std::shared_ptr<DecodeAhead> ahead = ahead_.lock();
    if (!ahead) return;
    {
        std::lock_guard lock(spares_->mutex);
        if (spares_->ready[face][style] || spares_->asked[face][style]) return;
        spares_->asked[face][style] = true;
    }
    // Whether the task runs or is dropped (a reload forgets what is queued), the ask ends.
    struct Asked {
        Asked(std::shared_ptr<Spares> s, int f, int st) : spares(std::move(s)), face(f), style(st) {}
        Asked(const Asked&) = delete;
        Asked& operator=(const Asked&) = delete;
        std::shared_ptr<Spares> spares;
        int face, style;
        ~Asked() {
            std::lock_guard lock(spares->mutex);
            spares->asked[face][style] = false;
        }
    };
    auto asked = std::make_shared<Asked>(spares_, face, style);
    ahead->Post(
        [asked, f = faces_[face][style]] {
            TTF_Font* font = Open(f.file, kSparePixels, f.index);
            if (!font) return;  // opened again, and reported, when asked for
            TTF_SetFontStyle(font, f.synthetic);
            // The face's tables and its hinting program are read once the first glyphs are drawn.
            if (SDL_Surface* sample = TTF_RenderUTF8_Blended(font, "Ag\xe4\xb8\xad", SDL_Color{255, 255, 255, 255}))
                SDL_FreeSurface(sample);
            std::lock_guard lock(asked->spares->mutex);
            std::swap(asked->spares->ready[asked->face][asked->style], font);
            if (font) Close(font);
        },
        true);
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
    if (spares_) {
        {
            std::lock_guard lock(spares_->mutex);
            font = std::exchange(spares_->ready[face][style], nullptr);
        }
        if (font && TTF_SetFontSize(font, pixels) != 0) Close(std::exchange(font, nullptr));
        AskSpare(face, style);
    }
    // At SDL2_ttf's 72 dots per inch a point is a pixel.
    if (!font) {
        font = Open(f.file, pixels, f.index);
        ++openedHere_;
    }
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
