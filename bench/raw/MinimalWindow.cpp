// The least a window costs in memory: SDL opens the window and the renderer toystage opens (the
// same flags, the same size), clears and shows frames for a few seconds, and prints its peak
// resident memory. bench/memory/run.sh takes what toystage holds above it as toystage's own: the
// graphics driver's share (Mesa's, large on llvmpipe) is the same in both.
//   toystage_minimal_window [SECONDS] [WxH]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
    int width = 1280, height = 720;
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::fprintf(stderr, "%s\n", SDL_GetError()), 1;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return std::fprintf(stderr, "%s\n", SDL_GetError()), 1;
    const Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
    for (int frame = 0; SDL_GetTicks64() < end; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, Uint8(frame), 16, 32, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) std::printf("peak mem %.1f MB\n", std::stod(line.substr(6)) * 1024 / 1e6);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
