#include "backends/sdl/SpanFiller.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

constexpr float kFarthest = 524288;  // 2^19 pixels: every product below stays within 63 bits
constexpr int kWidest = 65536;       // a picture's or target's side, for the same reason

bool LayoutOf(uint32_t format, SpanFiller::Layout& layout) {
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_ISPIXELFORMAT_FOURCC(format) || SDL_BYTESPERPIXEL(format) != 4 ||
        !SDL_PixelFormatEnumToMasks(format, &bits, &r, &g, &b, &a))
        return false;
    const auto shift = [](Uint32 mask, int& to) {
        for (int s = 0; s < 32; s += 8)
            if (mask == 0xffu << s) {
                to = s;
                return true;
            }
        return false;
    };
    layout.alpha = a != 0;
    return shift(r, layout.r) && shift(g, layout.g) && shift(b, layout.b) && (!layout.alpha || shift(a, layout.a));
}

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return q - (n % d < 0);
}

// How floor(n / d) moves when n moves by `step`: by dq, and dr towards the next one.
struct Stride {
    Stride() = default;
    Stride(int64_t step, int64_t d) : dq(FloorDiv(step, d)), dr(step - dq * d), d(d) {}
    int64_t dq = 0, dr = 0, d = 1;
};

// floor(n / d) kept exactly while n moves by a constant step: a quotient and its remainder.
struct Steps {
    Steps() = default;
    Steps(int64_t n, const Stride& stride) : q(FloorDiv(n, stride.d)), r(n - q * stride.d), s(stride) {}
    void Next() {  // without a branch: which way it goes follows no pattern
        q += s.dq;
        r += s.dr;
        const int64_t over = -int64_t(r >= s.d);
        q -= over;
        r -= s.d & over;
    }
    int64_t q = 0, r = 0;
    Stride s;
};

// One edge's side test at pixel centres, in doubled coordinates: at column x of a row it is
// row + x * across, and the pixel is inside where that is at least -bias.
struct Edge {
    int64_t ax, ay, bx, by, sign, bias;
    int64_t Row(int64_t y) const { return sign * ((bx - ax) * (2 * y + 1 - ay) - (by - ay) * (1 - ax)); }
    int64_t Across() const { return -2 * sign * (by - ay); }
    int64_t Down() const { return 2 * sign * (bx - ax); }
};

// Which texel a corner names, as SDL reads it: truncated, then brought within the picture.
int64_t TexelOf(float at, int size) {
    float t = at * float(size);
    if (!(t >= -1)) t = -1;  // and not a number
    if (t > float(size)) t = float(size);
    return int64_t(t);
}

// x / 255 for each of two products of bytes 16 bits apart, exact for every such product.
uint32_t PairOver255(uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu; }

// One row's run of pixels inside a triangle, and what steps along it.
struct Span {
    uint32_t* out;
    int64_t count;
    const SpanFiller::Texels* picture;
    SpanFiller::Layout from, to;
    Steps u, v, shade[4];  // texel column and row; red, green, blue and alpha where the corners differ
    SDL_Color flat;        // where they do not
    bool tintColour, tintAlpha;
};

// SDL's blending of a texel times a colour over the target: the colour, then alpha, multiplied
// in and truncated; the texel's colour weighed by its alpha; the target's channels, alpha
// among them, weighed by what it leaves, each truncated (two channels a multiplication here).
// The usual pair, a headless target and a picture decoded from a PNG, known while compiling.
constexpr SpanFiller::Layout kTargetArgb{16, 8, 0, 24, true}, kPictureAbgr{0, 8, 16, 24, true};

bool Same(const SpanFiller::Layout& a, const SpanFiller::Layout& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.alpha == b.alpha && (!a.alpha || a.a == b.a);
}

template <bool kTextured, bool kShaded, bool kUsual>
void Fill(Span& s) {
    const SpanFiller::Layout from = kUsual ? kPictureAbgr : s.from, to = kUsual ? kTargetArgb : s.to;
    const uint32_t rgb = 0xffu << to.r | 0xffu << to.g | 0xffu << to.b;
    const uint32_t kept = to.alpha ? ~0u : rgb;  // a target without alpha has nothing in its fourth byte
    const uint8_t* const texels = kTextured ? s.picture->pixels : nullptr;
    const int pitch = kTextured ? s.picture->pitch : 0;
    const uint64_t lastColumn = kTextured ? uint64_t(s.picture->width - 1) : 0,
                   lastRow = kTextured ? uint64_t(s.picture->height - 1) : 0;
    uint32_t* out = s.out;
    Steps u = s.u, v = s.v, shade[4] = {s.shade[0], s.shade[1], s.shade[2], s.shade[3]};
    const uint32_t flatRed = s.flat.r, flatGreen = s.flat.g, flatBlue = s.flat.b, flatAlpha = s.flat.a;
    const bool tintColour = s.tintColour, tintAlpha = s.tintAlpha;
    for (int64_t n = s.count; n > 0; --n, ++out) {
        uint32_t sr = 255, sg = 255, sb = 255, sa = 255;
        if constexpr (kTextured) {
            const uint64_t row = std::min(uint64_t(v.q), lastRow), column = std::min(uint64_t(u.q), lastColumn);
            const uint32_t p = reinterpret_cast<const uint32_t*>(texels + row * uint64_t(pitch))[column];
            sr = (p >> from.r) & 255, sg = (p >> from.g) & 255, sb = (p >> from.b) & 255;
            if (from.alpha) sa = (p >> from.a) & 255;
            u.Next();
            v.Next();
        }
        uint32_t mr = flatRed, mg = flatGreen, mb = flatBlue, ma = flatAlpha;
        if constexpr (kShaded) {
            mr = uint32_t(shade[0].q), mg = uint32_t(shade[1].q), mb = uint32_t(shade[2].q), ma = uint32_t(shade[3].q);
            for (Steps& c : shade) c.Next();
        }
        if (tintAlpha) sa = sa * ma / 255;
        if (sa == 0) {  // blending nothing leaves the pixel as it was
            if (!to.alpha) *out &= rgb;
            continue;
        }
        if (tintColour) sr = sr * mr / 255, sg = sg * mg / 255, sb = sb * mb / 255;
        if (sa == 255) {
            *out = sr << to.r | sg << to.g | sb << to.b | (to.alpha ? 255u << to.a : 0);
            continue;
        }
        const uint32_t redBlue = PairOver255((sr << 16 | sb) * sa);
        const uint32_t source =
            (redBlue >> 16) << to.r | (sg * sa / 255) << to.g | (redBlue & 255) << to.b | (to.alpha ? sa << to.a : 0);
        const uint32_t d = *out, keep = 255 - sa;
        const uint32_t under = PairOver255((d & 0x00ff00ffu) * keep) | PairOver255(((d >> 8) & 0x00ff00ffu) * keep)
                                                                           << 8;
        *out = (source + under) & kept;
    }
}

}  // namespace

SpanFiller::SpanFiller(SDL_Surface* target, const SDL_Rect& clip) : target_(target) {
    if (!target || SDL_MUSTLOCK(target) || !target->pixels || target->w > kWidest || target->h > kWidest ||
        !LayoutOf(target->format->format, to_))
        return;
    left_ = std::max(0, clip.x);
    top_ = std::max(0, clip.y);
    right_ = int(std::min<int64_t>(target->w, int64_t(clip.x) + std::max(0, clip.w)));
    bottom_ = int(std::min<int64_t>(target->h, int64_t(clip.y) + std::max(0, clip.h)));
    ok_ = true;
}

bool SpanFiller::Reads(const Texels& picture) const {
    Layout layout;
    return picture.pixels && picture.width > 0 && picture.height > 0 && picture.width <= kWidest &&
           picture.height <= kWidest && picture.pitch >= picture.width * 4 && LayoutOf(picture.format, layout);
}

void SpanFiller::Triangle(const Texels* picture, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) const {
    if (!ok_ || (picture && !Reads(*picture))) return;
    const SDL_Vertex* corner[3] = {&a, &b, &c};
    int64_t x[3], y[3], s[3] = {}, t[3] = {};
    for (int i = 0; i < 3; ++i) {
        const SDL_FPoint p = corner[i]->position;
        if (!(std::abs(p.x) <= kFarthest && std::abs(p.y) <= kFarthest)) return;
        // Whole pixels, truncated, as SDL places them.
        x[i] = 2 * int64_t(p.x);
        y[i] = 2 * int64_t(p.y);
    }
    Layout from;
    if (picture) {
        LayoutOf(picture->format, from);
        for (int i = 0; i < 3; ++i) {
            s[i] = TexelOf(corner[i]->tex_coord.x, picture->width);
            t[i] = TexelOf(corner[i]->tex_coord.y, picture->height);
        }
        // The far edge of the texels spanned is the last one read.
        const auto pullIn = [](int64_t(&v)[3], int size) {
            const int64_t most = std::max({v[0], v[1], v[2]});
            if (most > std::min({v[0], v[1], v[2]}))
                for (int64_t& e : v)
                    if (e == most) --e;
            for (int64_t& e : v) e = std::clamp<int64_t>(e, 0, size - 1);
        };
        pullIn(s, picture->width);
        pullIn(t, picture->height);
    }
    const int64_t signedArea = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (signedArea == 0) return;
    const bool clockwise = signedArea > 0;
    const int64_t area = std::abs(signedArea);
    // The top-left rule: a pixel centre on an edge belongs to the triangle only for a top or left edge.
    const auto edge = [&](int from, int to) {
        const int64_t ax = x[from], ay = y[from], bx = x[to], by = y[to];
        const bool topLeft = clockwise ? (ay == by && ax < bx) || by < ay : (ay == by && bx < ax) || ay < by;
        return Edge{ax, ay, bx, by, clockwise ? 1 : -1, topLeft ? 0 : -1};
    };
    const Edge edges[3] = {edge(1, 2), edge(2, 0), edge(0, 1)};  // each weighs the corner across from it

    const int64_t x0 = std::max<int64_t>(left_, std::min({x[0], x[1], x[2]}) / 2);
    const int64_t x1 = std::min<int64_t>(right_, std::max({x[0], x[1], x[2]}) / 2);
    const int64_t y0 = std::max<int64_t>(top_, std::min({y[0], y[1], y[2]}) / 2);
    const int64_t y1 = std::min<int64_t>(bottom_, std::max({y[0], y[1], y[2]}) / 2);
    if (x0 >= x1 || y0 >= y1) return;

    const SDL_Color c0 = a.color, c1 = b.color, c2 = c.color;
    const auto same = [](SDL_Color p, SDL_Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
    const bool uniform = same(c0, c1) && same(c1, c2);
    const bool tintColour = c0.r != 255 || c1.r != 255 || c2.r != 255 || c0.g != 255 || c1.g != 255 || c2.g != 255 ||
                            c0.b != 255 || c1.b != 255 || c2.b != 255;
    const bool tintAlpha = c0.a != 255 || c1.a != 255 || c2.a != 255;
    const Layout to = to_;
    const int64_t across0 = edges[0].Across(), across1 = edges[1].Across();
    // What the three corners give a pixel, weighed by its place (a texel's column or row, a
    // colour), and how that moves from pixel to pixel along a row.
    const auto weighed = [&](int64_t w0, int64_t w1, int64_t v0, int64_t v1, int64_t v2, const Stride& along) {
        return Steps(w0 * (v0 - v2) + w1 * (v1 - v2) + v2 * area, along);
    };
    const auto along = [&](int64_t v0, int64_t v1, int64_t v2) {
        return Stride(across0 * (v0 - v2) + across1 * (v1 - v2), area);
    };
    const Stride alongU = along(s[0], s[1], s[2]), alongV = along(t[0], t[1], t[2]);
    const Stride alongShade[4] = {along(c0.r, c1.r, c2.r), along(c0.g, c1.g, c2.g), along(c0.b, c1.b, c2.b),
                                  along(c0.a, c1.a, c2.a)};
    // Where each edge lets a row's pixels begin (or end), stepped from row to row; a level edge
    // lets a whole row in or none.
    Steps bound[3];
    int64_t level[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t start = edges[i].Row(y0) + edges[i].bias, across = edges[i].Across();
        if (across != 0) bound[i] = Steps(start, Stride(edges[i].Down(), std::abs(across)));
        level[i] = start;
    }
    auto* const rows = static_cast<uint8_t*>(target_->pixels);
    const int pitch = target_->pitch;

    Span span{nullptr, 0, picture, from, to, {}, {}, {}, c0, tintColour, tintAlpha};
    const bool usual = Same(to, kTargetArgb) && (!picture || Same(from, kPictureAbgr));
    for (int64_t row = y0; row < y1; ++row) {
        int64_t lo = x0, hi = x1 - 1;
        for (int i = 0; i < 3; ++i) {
            const int64_t across = edges[i].Across();
            if (across > 0)
                lo = std::max(lo, -bound[i].q);
            else if (across < 0)
                hi = std::min(hi, bound[i].q);
            else if (level[i] < 0)
                hi = lo - 1;
            bound[i].Next();
            level[i] += edges[i].Down();
        }
        if (lo > hi) continue;
        const int64_t w0 = edges[0].Row(row) + lo * across0, w1 = edges[1].Row(row) + lo * across1;
        if (picture) {
            span.u = weighed(w0, w1, s[0], s[1], s[2], alongU);
            span.v = weighed(w0, w1, t[0], t[1], t[2], alongV);
        }
        if (!uniform) {
            span.shade[0] = weighed(w0, w1, c0.r, c1.r, c2.r, alongShade[0]);
            span.shade[1] = weighed(w0, w1, c0.g, c1.g, c2.g, alongShade[1]);
            span.shade[2] = weighed(w0, w1, c0.b, c1.b, c2.b, alongShade[2]);
            span.shade[3] = weighed(w0, w1, c0.a, c1.a, c2.a, alongShade[3]);
        }
        span.out = reinterpret_cast<uint32_t*>(rows + row * pitch) + lo;
        span.count = hi - lo + 1;
        if (picture && usual)
            uniform ? Fill<true, false, true>(span) : Fill<true, true, true>(span);
        else if (picture)
            uniform ? Fill<true, false, false>(span) : Fill<true, true, false>(span);
        else if (usual)
            uniform ? Fill<false, false, true>(span) : Fill<false, true, true>(span);
        else
            uniform ? Fill<false, false, false>(span) : Fill<false, true, false>(span);
    }
}

}  // namespace ts
