#pragma once
// A picture being painted: premultiplied RGBA floats, shapes filled with anti-aliased edges.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied), 0..1
};

inline Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
inline Rgba Lighter(Rgba c, float amount) { return Mix(c, {1, 1, 1, c.a}, amount); }  // towards white, 0..1
inline Rgba Darker(Rgba c, float amount) { return Mix(c, {0, 0, 0, c.a}, amount); }   // towards black, 0..1
Rgba Hsv(float hue, float saturation, float value, float alpha = 1);                  // hue in turns

struct Vec {
    float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
// The library's hypot is exact to the last bit and slow; pictures need neither.
inline float Length(float x, float y) { return __builtin_sqrtf(x * x + y * y); }

// A region as a signed distance in pixels (negative inside), with the box it lies in.
struct Shape {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::function<float(float x, float y)> distance;
};

// The colour a fill lays down at a pixel.
using Paint = std::function<Rgba(float x, float y)>;

class Raster {
public:
    Raster(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    void Clear(Rgba c);
    // Edges are anti-aliased over one pixel; `grow` widens the shape (an outline drawn behind).
    void Fill(const Shape& shape, const Paint& paint, float grow = 0);
    // The shape with its edge faded out over `feather` pixels outside it: glows and halos.
    void FillSoft(const Shape& shape, const Paint& paint, float feather);
    // Every pixel gets paint(x, y) laid over it.
    void Wash(const Paint& paint);

    // One pixel: `c` laid over it at `coverage` (0..1).
    void Lay(int x, int y, Rgba c, float coverage);

    Rgba At(int x, int y) const;         // straight colour
    std::vector<uint8_t> Rgba8() const;  // straight, row-major, top row first
    std::vector<uint8_t> Rgb8(Rgba background) const;

private:
    struct Premul {
        float r, g, b, a;
    };
    int width_, height_;
    std::vector<Premul> px_;
};

Paint Solid(Rgba c);
Paint Linear(Vec from, Rgba a, Vec to, Rgba b);
Paint Radial(Vec centre, float radius, Rgba inner, Rgba outer);

}  // namespace assetgen
