/*
 * Replaces the geometry of each masked item by what its masks leave of it. The item's triangles
 * become convex polygons, are clipped against the edges of the mask quads and are fanned back into
 * triangles appended to the list. Inside masking cuts the original triangles by each mask and
 * gathers the results, while outside masking hands the survivors of one mask to the next. The
 * list's masks have to be complete before ApplySpriteMasks runs.
 */
#include "render/SpriteMasking.h"

#include <algorithm>
#include <vector>

#include "render/DrawList.h"

namespace ts {
namespace {

using Polygon = std::vector<DrawVertex>;  // convex

DrawVertex Lerp(const DrawVertex& a, const DrawVertex& b, float t) {
    return {Vector2::Lerp(a.position, b.position, t), Color::Lerp(a.color, b.color, t), Vector2::Lerp(a.uv, b.uv, t)};
}

// One edge of a mask, as a half-plane: Side(p) >= 0 inside.
struct Edge {
    Vector2 a, b;
    float orientation;  // +1 for corners counter-clockwise, -1 clockwise
    // A cross product, so it grows with the edge's length and is no plain distance; Clip uses only
    // its sign and ratios. For the edge (0, 0) to (2, 0), counter-clockwise, the point (1, 3)
    // gives 6.
    float Side(Vector2 p) const {
        Vector2 d = b - a, q = p - a;
        return (d.x * q.y - d.y * q.x) * orientation;
    }
};

// The part of `in` on one side of the edge.
Polygon Clip(const Polygon& in, const Edge& e, bool inside) {
    Polygon out;
    for (size_t i = 0; i < in.size(); ++i) {
        const DrawVertex& p = in[i];
        const DrawVertex& q = in[(i + 1) % in.size()];
        float sp = e.Side(p.position) * (inside ? 1.f : -1.f), sq = e.Side(q.position) * (inside ? 1.f : -1.f);
        if (sp >= 0) out.push_back(p);
        // The signs differ here, so sp - sq is not 0; sp = 6 and sq = -2 put the crossing at 6 / 8
        // = 0.75 of the way to q.
        if ((sp >= 0) != (sq >= 0)) out.push_back(Lerp(p, q, sp / (sp - sq)));
    }
    return out.size() >= 3 ? out : Polygon{};
}

std::vector<Edge> EdgesOf(const MaskQuad& m) {
    // Twice the signed area of the quad. Its sign alone matters: a mirrored mask lists its corners
    // clockwise, and the orientation turns Side back to positive inside.
    float area = 0;
    for (size_t i = 0; i < 4; ++i) {
        Vector2 a = m.corners[i], b = m.corners[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    std::vector<Edge> edges;
    for (size_t i = 0; i < 4; ++i) edges.push_back({m.corners[i], m.corners[(i + 1) % 4], area >= 0 ? 1.f : -1.f});
    return edges;
}

// `piece` inside the mask, or the pieces of it outside the mask.
void Cut(const Polygon& piece, const std::vector<Edge>& mask, bool keepInside, std::vector<Polygon>& out) {
    if (keepInside) {
        Polygon p = piece;
        for (const Edge& e : mask)
            if (!p.empty()) p = Clip(p, e, true);
        if (!p.empty()) out.push_back(std::move(p));
        return;
    }
    // Outside edge k while inside edges 0..k-1: disjoint pieces that cover everything outside.
    Polygon rest = piece;
    // Whatever remains in `rest` after the last edge lies inside the mask and is discarded.
    for (const Edge& e : mask) {
        if (rest.empty()) return;
        if (Polygon outside = Clip(rest, e, false); !outside.empty()) out.push_back(std::move(outside));
        rest = Clip(rest, e, true);
    }
}

void Rebuild(DrawList& list, DrawItem& item, const std::vector<MaskQuad>& masks) {
    bool keepInside = item.maskInteraction == SpriteMaskInteraction::VisibleInsideMask;
    std::vector<Polygon> pieces;
    auto v = list.VerticesOf(item);
    auto idx = list.IndicesOf(item);
    // Copies the vertices out, since `v` and `idx` must not be read once the kept geometry is
    // released or the list's vectors grow.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) pieces.push_back({v[idx[i]], v[idx[i + 1]], v[idx[i + 2]]});
    if (keepInside) {
        std::vector<Polygon> kept;
        for (const MaskQuad& m : masks)
            for (const Polygon& p : pieces) Cut(p, EdgesOf(m), true, kept);
        pieces = std::move(kept);
    } else {
        for (const MaskQuad& m : masks) {
            std::vector<Polygon> kept;
            for (const Polygon& p : pieces) Cut(p, EdgesOf(m), false, kept);
            pieces = std::move(kept);
        }
    }
    item.kept.reset();  // the pieces are the list's own
    item.firstVertex = uint32_t(list.vertices.size());
    item.firstIndex = uint32_t(list.indices.size());
    item.vertexCount = item.indexCount = 0;
    Vector2 lo{0, 0}, hi{0, 0};
    for (const Polygon& p : pieces) {
        uint32_t base = item.vertexCount;
        for (const DrawVertex& dv : p) {
            Vector2 q = dv.position;
            // The first vertex starts the box; starting from the zeros in lo and hi would stretch
            // the rect to the origin.
            bool first = list.vertices.size() == item.firstVertex;
            lo = first ? q : Vector2{std::min(lo.x, q.x), std::min(lo.y, q.y)};
            hi = first ? q : Vector2{std::max(hi.x, q.x), std::max(hi.y, q.y)};
            list.vertices.push_back(dv);
        }
        item.vertexCount += uint32_t(p.size());
        // A fan suits convex polygons: 5 corners give 3 triangles, 9 indices. Clip returns no
        // polygon under three corners, so the size() - 2 below cannot wrap around.
        for (uint32_t k = 1; k + 1 < p.size(); ++k)
            list.indices.insert(list.indices.end(), {base, base + k, base + k + 1});
        item.indexCount += uint32_t(p.size() - 2) * 3;
    }
    item.rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

void ApplySpriteMasks(DrawList& list) {
    auto masked = [](const DrawItem& i) { return i.maskInteraction != SpriteMaskInteraction::None; };
    // Rebuilding only appends vertices and indices, so the offsets of the other items stay valid.
    for (DrawItem& item : list.items)
        if (masked(item)) Rebuild(list, item, list.masks);
    // A sprite masked away entirely leaves the list.
    std::erase_if(list.items, [&](const DrawItem& i) { return masked(i) && i.indexCount == 0; });
}

}  // namespace ts
