#pragma once
#include <memory>
#include <string>

#include "math/Vector.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace ts {

// Where frames are drawn: a resizable, high-DPI aware window with a hardware renderer (a
// software one where there is no driver), or, headless, a software renderer drawing into a
// picture in memory, which needs no display.
class SdlDisplay {
public:
    // Null, with `error` set, when there is no display to open a window on.
    static std::unique_ptr<SdlDisplay> OpenWindow(int width, int height, std::string& error);
    static std::unique_ptr<SdlDisplay> OpenHeadless(int width, int height, std::string& error);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    bool headless() const { return window_ == nullptr; }
    // Headless, the picture drawn into (else null).
    SDL_Surface* drawnInto() const { return surface_; }

    // The drawing area in pixels, at least 1 × 1 (a minimised or squeezed window is still one).
    Vector2 pixelSize() const;
    // Pixels in one dp: in a browser one CSS pixel (the page's device pixel ratio, as the
    // drawing applies it); elsewhere the display's dots per inch over 160 where SDL knows them.
    // 0 when nothing tells it (headless).
    float pixelsPerDp() const;
    // A window position (SDL's points, origin top-left) in pixels with the origin bottom-left.
    Vector2 ToScreen(float x, float y) const;
    void ToggleFullscreen();

private:
    SdlDisplay() = default;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace ts
