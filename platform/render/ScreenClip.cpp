/*
 * Sorts geometry items by their rect into those to drop, those to leave alone and those to cut to
 * the area that shows. A cut appends new vertices and indices to the list and points the item at
 * them, so the old entries stay behind unreferenced. An upright rectangle is trimmed directly;
 * other triangles pass through four half-plane cuts and are fanned back into triangles. The first
 * decision rests on item.rect alone, so it has to cover the geometry on entry.
 */
#include "render/ScreenClip.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/AlignedQuad.h"
#include "render/DrawList.h"

namespace ts {
namespace {

struct Area {
    double x0, y0, x1, y1;
    // Negated so that a NaN side counts as empty, as does a clip wholly off the screen, which
    // leaves x0 above x1.
    bool Empty() const { return !(x0 < x1 && y0 < y1); }
};

bool IsGeometry(const DrawItem& item) {
    return item.kind == DrawKind::sprite || item.kind == DrawKind::line || item.kind == DrawKind::uiImage;
}

Area Shown(const DrawList& list, const DrawItem& item) {
    Area a{0, 0, list.screen.x, list.screen.y};
    if (item.clipped) {
        const Rect& c = item.clip;
        a = {std::max(a.x0, double(c.x)), std::max(a.y0, double(c.y)), std::min(a.x1, double(c.x) + c.width),
             std::min(a.y1, double(c.y) + c.height)};
    }
    return a;
}

bool AllFinite(std::span<const DrawVertex> vertices) {
    return std::all_of(vertices.begin(), vertices.end(),
                       [](const DrawVertex& v) { return std::isfinite(v.position.x) && std::isfinite(v.position.y); });
}

// A triangle cut by the four sides of an area: at most seven corners.
struct Piece {
    // Each cut of a convex piece adds at most one corner, so 3 + 4 = 7 fit.
    std::array<DrawVertex, 8> v;
    size_t n = 0;
};

double Along(const DrawVertex& v, int axis) { return axis ? v.position.y : v.position.x; }

// The point of the edge p-q on the line where `axis` is `bound`, worked out in double: a
// position millions of pixels away leaves a float no digits for the few that show.
DrawVertex Cross(const DrawVertex& p, const DrawVertex& q, int axis, double bound) {
    // Never divides by zero, as Cut calls this only for ends on different sides of the bound. From
    // x = -3000000 to 1000000 with bound 0, t is 0.75.
    const double t = (bound - Along(p, axis)) / (Along(q, axis) - Along(p, axis));
    const auto lerp = [t](double a, double b) { return float(a + t * (b - a)); };
    DrawVertex c;
    const float other = lerp(Along(p, 1 - axis), Along(q, 1 - axis));
    // The cut coordinate is the bound itself, not an interpolated value, so the piece ends flush
    // with the side.
    c.position = axis ? Vector2{other, float(bound)} : Vector2{float(bound), other};
    c.color = Color::Lerp(p.color, q.color, float(t));
    c.uv = {lerp(p.uv.x, q.uv.x), lerp(p.uv.y, q.uv.y)};
    return c;
}

// Keeps the part of the piece where `axis` is at least (`above`) or at most `bound`.
void Cut(Piece& piece, int axis, double bound, bool above) {
    Piece out;
    // A point on the bound counts as inside for both directions, so an edge lying along it needs
    // no crossing.
    const auto in = [&](const DrawVertex& v) { return above ? Along(v, axis) >= bound : Along(v, axis) <= bound; };
    for (size_t i = 0; i < piece.n; ++i) {
        const DrawVertex& p = piece.v[i];
        const DrawVertex& q = piece.v[(i + 1) % piece.n];
        if (in(p)) out.v[out.n++] = p;
        if (in(p) != in(q)) out.v[out.n++] = Cross(p, q, axis, bound);
    }
    piece = out;
}

// Appends the cut pieces of the item's triangles (or, for an upright rectangle, the rectangle
// that shows, which stays one) as the item's new geometry.
void CutTo(DrawList& list, DrawItem& item, const Area& a) {
    // Comes before the offsets are read, because the code below indexes the list's own vertices
    // and indices.
    list.Own(item);
    AlignedQuad q;
    const bool upright = FindAlignedQuad(list, item, q);
    const uint32_t firstVertex = item.firstVertex, firstIndex = item.firstIndex, indexCount = item.indexCount;
    item.firstVertex = uint32_t(list.vertices.size());
    item.firstIndex = uint32_t(list.indices.size());
    item.vertexCount = item.indexCount = 0;
    // Returns the index counted from item.firstVertex, which is how the item's indices are stored.
    const auto add = [&](const DrawVertex& v) {
        list.vertices.push_back(v);
        return item.vertexCount++;
    };
    const auto triangle = [&](uint32_t i, uint32_t j, uint32_t k) {
        list.indices.insert(list.indices.end(), {i, j, k});
        item.indexCount += 3;
    };
    if (upright) {
        const double x0 = std::max(a.x0, double(q.rect.x)), x1 = std::min(a.x1, double(q.rect.x) + q.rect.width);
        const double y0 = std::max(a.y0, double(q.rect.y)), y1 = std::min(a.y1, double(q.rect.y) + q.rect.height);
        // With the rectangle at x = -1000, 4000 wide and u from 0 to 1, x = 0 gives 0.25.
        const auto u = [&](double x) {
            return float(q.uvTopLeft.x + (x - q.rect.x) / q.rect.width * (q.uvBottomRight.x - q.uvTopLeft.x));
        };
        // Measured down from the top edge, since y points up while v grows downwards.
        const auto v = [&](double y) {
            return float(q.uvTopLeft.y +
                         (double(q.rect.y) + q.rect.height - y) / q.rect.height * (q.uvBottomRight.y - q.uvTopLeft.y));
        };
        const uint32_t bl = add({{float(x0), float(y0)}, q.color, {u(x0), v(y0)}});
        const uint32_t br = add({{float(x1), float(y0)}, q.color, {u(x1), v(y0)}});
        const uint32_t tr = add({{float(x1), float(y1)}, q.color, {u(x1), v(y1)}});
        const uint32_t tl = add({{float(x0), float(y1)}, q.color, {u(x0), v(y1)}});
        triangle(bl, br, tr);
        triangle(bl, tr, tl);
    } else {
        for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
            Piece p;
            // Corners are copied before anything is appended, because growing list.vertices may
            // move its storage.
            for (uint32_t k = 0; k < 3; ++k) p.v[p.n++] = list.vertices[firstVertex + list.indices[firstIndex + t + k]];
            Cut(p, 0, a.x0, true);
            Cut(p, 0, a.x1, false);
            Cut(p, 1, a.y0, true);
            Cut(p, 1, a.y1, false);
            // Fewer than three corners enclose nothing, as when the triangle misses the area.
            if (p.n < 3) continue;
            const uint32_t base = item.vertexCount;
            for (size_t k = 0; k < p.n; ++k) add(p.v[k]);
            for (uint32_t k = 1; k + 1 < p.n; ++k) triangle(base, base + k, base + k + 1);
        }
    }
    std::span<DrawVertex> cut{list.vertices.data() + item.firstVertex, item.vertexCount};
    if (cut.empty()) return;
    float x0 = cut[0].position.x, x1 = x0, y0 = cut[0].position.y, y1 = y0;
    float u0 = cut[0].uv.x, u1 = u0, v0 = cut[0].uv.y, v1 = v0;
    for (const DrawVertex& c : cut) {
        x0 = std::min(x0, c.position.x), x1 = std::max(x1, c.position.x);
        y0 = std::min(y0, c.position.y), y1 = std::max(y1, c.position.y);
        u0 = std::min(u0, c.uv.x), u1 = std::max(u1, c.uv.x);
        v0 = std::min(v0, c.uv.y), v1 = std::max(v1, c.uv.y);
    }
    // Remeasured so that the rect fits what is left of the geometry.
    item.rect = {x0, y0, x1 - x0, y1 - y0};
    const float w = item.sprite ? float(item.sprite->pixelWidth) : 0,
                h = item.sprite ? float(item.sprite->pixelHeight) : 0;
    // Without a sprite w and h are 0 and the uvs stay, as they do when they span a whole texel
    // either way.
    if (w < 1 || h < 1 || (u1 - u0) * w >= 1 || (v1 - v0) * h >= 1) return;
    // For 64 texels and u from 0.5 to 0.501, the middle falls in texel 32 and the result is 32.5 /
    // 64. The clamp keeps u = 1 in texel 63.
    const auto centre = [](float lo, float hi, float texels) {
        return (std::clamp(std::floor((lo + hi) / 2 * texels), 0.f, texels - 1) + 0.5f) / texels;
    };
    const Vector2 texel{centre(u0, u1, w), centre(v0, v1, h)};
    for (DrawVertex& c : cut) c.uv = texel;
}

}  // namespace

void ClipToScreen(DrawList& list) {
    std::erase_if(list.items, [&](DrawItem& item) {
        // Text and video items stay untouched, and so does geometry that has no triangles yet.
        if (!IsGeometry(item) || item.indexCount == 0) return false;
        const Area a = Shown(list, item);
        const Rect& r = item.rect;
        // Comparisons with a NaN are false, so a rect holding one does not leave here but goes on
        // to the finite check.
        if (a.Empty() || r.x > a.x1 || r.y > a.y1 || double(r.x) + r.width < a.x0 || double(r.y) + r.height < a.y0)
            return true;
        // Has to precede the cut, whose interpolation would turn an infinite position into NaN.
        if (item.kept ? !item.kept->finite : !AllFinite(list.VerticesOf(item))) return true;
        const double reach = kUncutReach;
        // On an unclipped screen 1920 wide, an item from x = -1000 to 2900 passes in x, the limits
        // being -1024 and 2944.
        if (r.x >= a.x0 - reach && r.y >= a.y0 - reach && double(r.x) + r.width <= a.x1 + reach &&
            double(r.y) + r.height <= a.y1 + reach)
            return false;
        CutTo(list, item, a);
        // The rect can overlap the area while no triangle does; the cut then leaves no indices.
        return item.indexCount == 0;
    });
}

}  // namespace ts
