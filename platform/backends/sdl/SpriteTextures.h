#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "render/Sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ts {

// The textures of the sprites one renderer has drawn, made from their files on first use. A
// texture lives as long as its sprite does (checked every few hundred frames) or until the
// renderer loses them all (Reset).
class SpriteTextures {
public:
    explicit SpriteTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SpriteTextures() { Reset(); }
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // every pixel fully covers what is under it: no blending needed
    };
    // Null texture for a sprite without a file (made by another backend) or one whose file
    // cannot be decoded or uploaded (reported once).
    Texture Get(const std::shared_ptr<const Sprite>& sprite);
    // Once a frame: forgets textures whose sprites are gone.
    void EndFrame();
    void Reset();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Sprite> sprite;  // the key's address may be reused once it expires
        Texture texture;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<const Sprite*, Entry> entries_;
    uint32_t frames_ = 0;
};

}  // namespace ts
