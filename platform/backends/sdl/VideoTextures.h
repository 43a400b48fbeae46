#pragma once
#include <cstdint>
#include <unordered_map>

#include "render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ts {

// One streaming texture per playing video, refilled when its picture changes, and the
// drawing of a video item: the picture fitted inside the item's rectangle, aspect kept.
class VideoTextures {
public:
    explicit VideoTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~VideoTextures() { Reset(); }
    VideoTextures(const VideoTextures&) = delete;
    VideoTextures& operator=(const VideoTextures&) = delete;

    void Draw(const DrawList& list, const DrawItem& item);
    void EndFrame();  // lets go of the textures of videos not drawn this frame
    void Reset();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        const uint8_t* pixels = nullptr;
        int64_t index = -1;
        bool drawn = false;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> entries_;  // by the player's handle
};

}  // namespace ts
