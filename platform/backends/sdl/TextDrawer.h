#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "backends/sdl/Fonts.h"
#include "backends/sdl/TextLayout.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ts {

// Draws the text items of a frame with SDL2_ttf. Each stretch of text is rendered once, in
// white, to a texture that is tinted when drawn; layouts and textures not used for a while
// are let go.
class TextDrawer : private TextMetrics {
public:
    explicit TextDrawer(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextDrawer() override { Reset(); }
    TextDrawer(const TextDrawer&) = delete;
    TextDrawer& operator=(const TextDrawer&) = delete;

    void Draw(const DrawList& list, const DrawItem& item);
    void EndFrame();
    void Reset();  // the renderer lost its textures
    size_t size() const { return stamps_.size(); }

    Fonts& fonts() { return fonts_; }

private:
    struct Stamp {
        SDL_Texture* texture;
        int width, height;
        uint32_t used;  // frame
    };
    struct Laid {
        TextLayout layout;
        uint32_t used;
    };

    int FaceFor(char32_t codePoint, const TextRun& run) override;
    float Width(std::string_view utf8, int face, const TextRun& run) override;
    float Ascent(int face, const TextRun& run) override;
    float LineHeight(int face, const TextRun& run) override;
    TTF_Font* FontOf(int face, const TextRun& run);
    const Stamp* StampOf(TTF_Font* font, const std::string& text);

    SDL_Renderer* renderer_;
    Fonts fonts_;
    std::unordered_map<std::string, Stamp> stamps_;  // by font and text
    std::unordered_map<std::string, Laid> layouts_;  // by runs, box and alignment
    uint32_t frame_ = 0;
};

}  // namespace ts
