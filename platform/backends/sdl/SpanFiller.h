#pragma once
#include <cstdint>

#include <SDL_render.h>

namespace ts {

// Fills textured triangles straight into a software renderer's 32-bit target a span at a time:
// the same pixels as SDL2's software renderer gives for SDL_RenderGeometry with a blended
// texture (corners on whole pixels, pixel centres and the top-left rule, the nearest texel,
// vertex colours multiplying the texels, its integer blending), at a fraction of its cost, which
// finds each pixel's place and texel with divisions of its own.
class SpanFiller {
public:
    // The picture's texels, as locked from a streaming texture (any 32-bit layout of four bytes).
    struct Texels {
        const uint8_t* pixels = nullptr;
        int width = 0, height = 0, pitch = 0;
        uint32_t format = 0;  // SDL_PIXELFORMAT_*
    };

    // Draws into `target` within `clip` (both kept by the caller while it draws). ok() is false,
    // and nothing is drawn, where the target's pixels are not four bytes of 8-bit channels.
    SpanFiller(SDL_Surface* target, const SDL_Rect& clip);
    bool ok() const { return ok_; }
    // False where the picture's layout is not one it reads: the caller leaves it to SDL.
    bool Reads(const Texels& picture) const;

    // One triangle, its corners in target pixels and picture coordinates 0..1 (null picture:
    // white). A corner not a number or beyond ±2^19 pixels leaves the triangle undrawn, as does a
    // picture of over 2^16 pixels a side; picture coordinates outside 0..1 read its edge texels.
    void Triangle(const Texels* picture, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) const;

    // Where a pixel of four bytes keeps each channel (bit shifts); no alpha: it reads as opaque.
    struct Layout {
        int r = 16, g = 8, b = 0, a = 24;
        bool alpha = true;
    };

private:
    SDL_Surface* target_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // the clip within the target, right and bottom past it
    Layout to_;
    bool ok_ = false;
};

}  // namespace ts
