/*
 * Opens content for SDL from disk or from a packed stage, reporting a failed read through SDL's
 * error.
 */
#include "backends/sdl/ContentRW.h"

#include <SDL.h>

#include "content/PackedStage.h"

namespace ts {

SDL_RWops* OpenContentRW(const std::filesystem::path& file, std::string& held) {
    std::string member;
    const auto pack = PackedStage::Containing(file, &member);
    if (!pack) return SDL_RWFromFile(file.c_str(), "rb");
    if (std::string error = pack->Read(member, held, kMaxPackedFile); !error.empty()) {
        SDL_SetError("%s", error.c_str());
        return nullptr;
    }
    // Nothing is copied: the stream reads straight from `held`. SDL refuses a size of zero, so an
    // empty member gives null.
    return SDL_RWFromConstMem(held.data(), int(held.size()));
}

}  // namespace ts
