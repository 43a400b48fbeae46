#include "backends/sdl/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ts {
namespace {

// Wayland's library, tried without a socket to find, prints a complaint of its own about
// XDG_RUNTIME_DIR before the program could say there is no display.
bool WaylandReachable() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (runtime && runtime[0] == '/') || (display && display[0] == '/');
}

// SDL's video drivers that may show a window, as SDL_VIDEODRIVER lists them; empty when none is
// left. Wayland's is left out when it cannot be reached; the offscreen and dummy ones show a
// window nobody sees, wanted only when named.
std::string DriversWorthTrying() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !WaylandReachable()) continue;
        list += (list.empty() ? "" : ",") + name;
    }
    return list;
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::OpenWindow(int width, int height, std::string& error) {
    // A driver the user names is tried as named; otherwise only those that may show a window.
    const bool asked = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    if (!asked) {
        const std::string drivers = DriversWorthTrying();
        if (drivers.empty()) {
            error = "there is no display to open a window on";
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    const int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (!asked) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (failed != 0) {
        // SDL's own words add something only about a driver that was named.
        error = "there is no display to open a window on";
        if (asked) error += std::string(" (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<SdlDisplay> d(new SdlDisplay);
    d->window_ = SDL_CreateWindow("toystage", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (d->window_) {
        d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!d->renderer_) d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!d->renderer_) {
        error = std::string("the window cannot be opened (") + SDL_GetError() + ")";
        return nullptr;
    }
    return d;
}

std::unique_ptr<SdlDisplay> SdlDisplay::OpenHeadless(int width, int height, std::string& error) {
    std::unique_ptr<SdlDisplay> d(new SdlDisplay);
    // A zero or negative size becomes one pixel.
    d->surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (d->surface_) d->renderer_ = SDL_CreateSoftwareRenderer(d->surface_);
    if (!d->renderer_) {
        error = std::string("the picture to draw in cannot be made (") + SDL_GetError() + ")";
        return nullptr;
    }
    return d;
}

// The renderer goes first, since it draws into the surface or window freed after it. OpenHeadless
// never starts the video subsystem, so only a window gives it back.
SdlDisplay::~SdlDisplay() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

Vector2 SdlDisplay::pixelSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(std::max(w, 1)), float(std::max(h, 1))};
}

float SdlDisplay::pixelsPerDp() const {
    if (!window_) return 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const float perPoint = w > 0 ? pixelSize().x / float(w) : 1;
#ifdef __EMSCRIPTEN__
    return perPoint;
#else
    float dpi = 0;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) != 0 || !(dpi > 0) || !std::isfinite(dpi))
        return 0;
    // SDL counts the dots of points where the desktop scales them; a drawing of more pixels
    // than points holds that many more in a dp.
    return dpi / 160 * perPoint;
#endif
}

// With a window of 1280 × 720 points and 2560 × 1440 pixels the scale is 2: (100, 50) becomes
// (200, 1340). Headless, or with a window size of zero, the scale is 1.
Vector2 SdlDisplay::ToScreen(float x, float y) const {
    const Vector2 pixels = pixelSize();
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    const float sx = w > 0 ? pixels.x / float(w) : 1, sy = h > 0 ? pixels.y / float(h) : 1;
    return {x * sx, pixels.y - y * sy};
}

void SdlDisplay::ToggleFullscreen() {
    if (!window_) return;
    // The desktop fullscreen flag includes this bit, so one test finds it.
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace ts
