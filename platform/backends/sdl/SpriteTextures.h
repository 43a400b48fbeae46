#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "backends/sdl/FileSprite.h"
#include "render/Sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ts {

// The textures of the sprites one renderer has drawn, made from their files on first use, or
// ahead of it from what the decoding threads finished. A texture lives as long as its sprite
// does (checked every few hundred frames) or until the renderer loses them all (Reset).
class SpriteTextures {
public:
    explicit SpriteTextures(SDL_Renderer* renderer);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // every pixel fully covers what is under it: no blending needed
    };
    // Null texture for a sprite without a file (made by another backend) or one whose file
    // cannot be decoded or uploaded (reported once, when first shown).
    Texture Get(const std::shared_ptr<const Sprite>& sprite);
    // Frame thread, once a frame with time to spare: one step of making ahead the texture of a
    // picture `ahead` has decoded, in the order they were decoded (a texture begun, or a band of
    // its rows filled), once its threads are idle, so that its first show makes none; the pixels
    // go once it is made.
    void MakeAhead(DecodeAhead& ahead);
    // Once a frame: forgets textures whose sprites are gone.
    void EndFrame();
    void Reset();
    size_t size() const { return entries_.size(); }                           // of sprites drawn
    size_t aheadCount() const { return ahead_.size() + (filling_ ? 1 : 0); }  // made, not shown yet
    // Textures a first show had to make itself.
    size_t madeAtShow() const { return madeAtShow_; }

private:
    struct Entry {
        std::weak_ptr<const Sprite> sprite;  // the key's address may be reused once it expires
        Texture texture;
    };
    struct Ahead {
        Texture texture;
        std::string error;  // logged when the picture is first shown, as a first use logs it
    };
    // A texture made ahead a band of rows a frame, from pixels in its own format.
    struct Filling {
        std::string file;
        std::unique_ptr<PicturePixels> pixels;
        Texture texture;
        int rows = 0;  // filled so far
    };
    Texture Make(const std::string& file, const PicturePixels& pixels, std::string& error);
    bool Direct(const PicturePixels& pixels) const;
    void Fill(int rows);

    SDL_Renderer* renderer_;
    std::unordered_map<const Sprite*, Entry> entries_;
    std::unordered_map<std::string, Ahead> ahead_;  // by file, until first shown
    std::optional<Filling> filling_;
    uint32_t formats_[16] = {};  // the renderer's own texture formats
    uint32_t formatCount_ = 0;
    uint32_t frames_ = 0;
    size_t madeAtShow_ = 0;
};

}  // namespace ts
