#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ts {

// One streaming texture per playing video, refilled when its picture changes, and the
// drawing of a video item: the picture fitted inside the item's rectangle, aspect kept. The
// texture of a video no longer drawn waits a while for the next video of its size: making one
// is a millisecond of the frame on OpenGL (the driver's memory for it, cleared). With the
// software renderer the texture is in the format of what it draws in, so that the scaled copy
// of every frame goes straight there: in the picture's own it takes two pictures' worth of
// memory on the way (one at the size drawn) each frame.
class VideoTextures {
public:
    explicit VideoTextures(SDL_Renderer* renderer);
    ~VideoTextures() { Reset(); }
    VideoTextures(const VideoTextures&) = delete;
    VideoTextures& operator=(const VideoTextures&) = delete;

    void Draw(const DrawList& list, const DrawItem& item);
    void EndFrame();  // keeps aside the textures of videos not drawn this frame
    void Reset();
    size_t size() const { return entries_.size() + spares_.size(); }
    size_t made() const { return made_; }  // textures made so far, for tests

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        const uint8_t* pixels = nullptr;
        int64_t index = -1;
        bool drawn = false;
    };
    struct Spare {
        SDL_Texture* texture;
        int width, height;
        uint32_t since;  // frame
    };
    SDL_Texture* Take(int width, int height);
    void Keep(const Entry& e);

    SDL_Renderer* renderer_;
    uint32_t format_;  // the textures'; the pictures are RGBA
    std::unordered_map<uint64_t, Entry> entries_;  // by the player's handle
    std::vector<Spare> spares_;                    // oldest first
    uint32_t frame_ = 0;
    size_t made_ = 0;
};

}  // namespace ts
