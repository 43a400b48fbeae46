/*
 * Paints shapes into a grid of premultiplied float pixels and reads them back as straight colours
 * or bytes. Fill and FillSoft differ in the reach and the coverage function they give Scan, which
 * walks the shape's box and passes covered pixels to Lay. Lay does the blending for Wash too, so
 * what is painted later goes over what is there. Paints supply straight colours; Lay multiplies
 * alpha in and At divides it out.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Adding 0.5 rounds to the nearest step instead of down.
uint8_t Byte(float v) { return uint8_t(Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Rgba Hsv(float hue, float s, float v, float alpha) {
    // Hue wraps, so 1.25 and -0.75 both become 0.25: h = 1.5, sector 1, f = 0.5, which at full s
    // and v gives {0.5, 1, 0}. The % 6 catches a hue that rounds up to a whole turn.
    float h = (hue - std::floor(hue)) * 6.0f;
    int sector = int(h) % 6;
    float f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return {v, t, p, alpha};
        case 1:
            return {q, v, p, alpha};
        case 2:
            return {p, v, t, alpha};
        case 3:
            return {p, q, v, alpha};
        case 4:
            return {t, p, v, alpha};
        default:
            return {v, p, q, alpha};
    }
}

Raster::Raster(int width, int height) : width_(width), height_(height), px_(size_t(width) * height, {0, 0, 0, 0}) {}

void Raster::Clear(Rgba c) { std::fill(px_.begin(), px_.end(), Premul{c.r * c.a, c.g * c.a, c.b * c.a, c.a}); }

void Raster::Lay(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    Premul& d = px_[size_t(y) * width_ + x];
    float keep = 1 - a;
    d = {c.r * a + d.r * keep, c.g * a + d.g * keep, c.b * a + d.b * keep, a + d.a * keep};
}

namespace {
// Shapes are signed distances that never change faster than the distance moved, so one
// sample at the centre of a block of pixels tells whether the whole block lies beyond `reach`.
constexpr int kBlock = 8;  // pixels
// Half a block's diagonal, rounded up from 0.7071 sides: no pixel centre lies farther from the
// middle.
constexpr float kBlockRadius = kBlock * 0.7072f;

template <class Cover>
void Scan(int width, int height, const Shape& s, float reach, const Paint& paint, Raster& r, Cover cover) {
    int x0 = std::max(0, int(std::floor(s.x0 - reach))), x1 = std::min(width, int(std::ceil(s.x1 + reach)));
    int y0 = std::max(0, int(std::floor(s.y0 - reach))), y1 = std::min(height, int(std::ceil(s.y1 + reach)));
    for (int by = y0; by < y1; by += kBlock)
        for (int bx = x0; bx < x1; bx += kBlock) {
            int ex = std::min(x1, bx + kBlock), ey = std::min(y1, by + kBlock);
            if (s.distance((bx + ex) * 0.5f, (by + ey) * 0.5f) > reach + kBlockRadius) continue;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) {
                    float px = x + 0.5f, py = y + 0.5f;
                    float coverage = cover(s.distance(px, py));
                    if (coverage > 0) r.Lay(x, y, paint(px, py), coverage);
                }
        }
}
}  // namespace

void Raster::Fill(const Shape& shape, const Paint& paint, float grow) {
    // Coverage is 0.5 where d equals `grow`, full half a pixel further in and zero half a pixel
    // further out; the reach of grow + 1 takes in that whole ramp.
    Scan(width_, height_, shape, grow + 1, paint, *this, [grow](float d) { return Clamp01(0.5f - (d - grow)); });
}

void Raster::FillSoft(const Shape& shape, const Paint& paint, float feather) {
    Scan(width_, height_, shape, feather, paint, *this, [feather](float d) {
        // Inside the shape d is negative and clamps to 0, so coverage is full; halfway through the
        // feather it is 0.25.
        float falloff = 1 - Clamp01(d / feather);
        return falloff * falloff;
    });
}

void Raster::Wash(const Paint& paint) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) Lay(x, y, paint(x + 0.5f, y + 0.5f), 1);
}

Rgba Raster::At(int x, int y) const {
    const Premul& p = px_[size_t(y) * width_ + x];
    // An empty pixel has no colour to recover, and dividing by its alpha would be a division by
    // zero.
    if (p.a <= 0) return {0, 0, 0, 0};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

std::vector<uint8_t> Raster::Rgba8() const {
    std::vector<uint8_t> out;
    out.reserve(px_.size() * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Rgba c = At(x, y);
            out.insert(out.end(), {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        }
    return out;
}

std::vector<uint8_t> Raster::Rgb8(Rgba bg) const {
    std::vector<uint8_t> out;
    out.reserve(px_.size() * 3);
    for (const Premul& p : px_) {
        // The stored colour already carries its alpha, so only the background is weighted.
        float keep = 1 - p.a;
        out.insert(out.end(), {Byte(p.r + bg.r * keep), Byte(p.g + bg.g * keep), Byte(p.b + bg.b * keep)});
    }
    return out;
}

Paint Solid(Rgba c) {
    return [c](float, float) { return c; };
}

Paint Linear(Vec from, Rgba a, Vec to, Rgba b) {
    Vec d = to - from;
    // The floor avoids dividing by zero when both points coincide; t is then 0 and `a` fills
    // everything.
    float len2 = std::max(1e-6f, d.x * d.x + d.y * d.y);
    return [=](float x, float y) {
        float t = Clamp01(((x - from.x) * d.x + (y - from.y) * d.y) / len2);
        return Mix(a, b, t);
    };
}

Paint Radial(Vec c, float radius, Rgba inner, Rgba outer) {
    return [=](float x, float y) {
        float t = Clamp01(Length(x - c.x, y - c.y) / std::max(radius, 1e-3f));
        return Mix(inner, outer, t);
    };
}

}  // namespace assetgen
