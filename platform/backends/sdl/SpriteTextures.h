#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/DrawList.h"
#include "render/Sprite.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace ts {

// The textures of the sprites one renderer has drawn, made from their files on first use. A
// texture lives as long as its sprite does, until the renderer loses them all (Reset), or, while
// the textures hold more than their budget, until it has not been drawn for a few seconds (the
// longest unseen first): a stage shows a few of its pictures at a time, and one drawn again is
// decoded again. A picture drawn smaller than its file is held at about the size it is drawn
// (a quarter of it at the least), and made again larger when it is drawn larger than that: a
// phone's screen shows a large picture in a fraction of its pixels. On SDL's software renderer
// they are streaming textures, whose pixels the span filler reads in place (SDL_LockTexture
// lends them without a copy there).
class SpriteTextures {
public:
    explicit SpriteTextures(SDL_Renderer* renderer);
    ~SpriteTextures() { Reset(); }
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // every pixel fully covers what is under it: no blending needed
    };
    // The texture of the picture `item` draws. Null for a sprite without a file (made by another
    // backend) or one whose file cannot be decoded or uploaded (reported once).
    Texture Get(const DrawList& list, const DrawItem& item);
    // Screen pixels that one of the picture's own pixels covers at most where `item` draws it.
    static float DrawnScale(const DrawList& list, const DrawItem& item, const Sprite& sprite);
    // Once a frame: forgets textures whose sprites are gone, and those unseen over the budget.
    void EndFrame();
    // Bytes of pixels the textures keep beyond those drawn lately.
    void SetBudget(size_t bytes) { budget_ = bytes; }
    size_t bytes() const { return bytes_; }
    void Reset();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Sprite> sprite;  // the key's address may be reused once it expires
        Texture texture;
        size_t bytes = 0;
        uint32_t drawn = 0;  // the frame it was last asked for
        float scale = 1;     // the texture's pixels for one of the file's, across
    };
    Texture Load(const std::shared_ptr<const Sprite>& sprite, float scale, Entry& e);
    void Forget(const Entry& e);
    SDL_Texture* Make(SDL_Surface* pixels) const;
    SDL_Renderer* renderer_;
    std::vector<uint32_t> streamedFormats_;  // the software renderer's own layouts; else empty
    std::unordered_map<const Sprite*, Entry> entries_;
    uint32_t frames_ = 0;
    size_t budget_ = SIZE_MAX, bytes_ = 0;
};

}  // namespace ts
