/*
 * Builds a frame's items over shared vertex, index and run arrays, with each item holding where
 * its own stretch starts and how long it is. Begin records the starts, and the calls that add
 * content work on the last item, so one item must be finished before the next is begun. CancelLast
 * needs the same order to cut the arrays back. Sort moves items but leaves the arrays alone, so it
 * belongs after building.
 */
#include "render/DrawList.h"

#include <algorithm>
#include <tuple>

namespace ts {

void DrawList::Clear() {
    items.clear();
    vertices.clear();
    indices.clear();
    runs.clear();
    masks.clear();
}

DrawItem& DrawList::Begin(DrawKind kind, const Component& source) {
    DrawItem& item = Begin(kind);
    item.source = Ref<Component>(const_cast<Component*>(&source));
    return item;
}

// The reference returned is into `items` and may dangle once another item is begun.
DrawItem& DrawList::Begin(DrawKind kind) {
    DrawItem& item = items.emplace_back();
    item.kind = kind;
    item.firstVertex = uint32_t(vertices.size());
    item.firstIndex = uint32_t(indices.size());
    item.firstRun = uint32_t(runs.size());
    item.sequence = uint32_t(items.size() - 1);
    return item;
}

uint32_t DrawList::Vertex(Vector2 position, Color color, Vector2 uv) {
    DrawItem& item = items.back();
    vertices.push_back({position, color, uv});
    const Rect at{position.x, position.y, 0, 0};
    item.rect = item.vertexCount == 0 ? at : item.rect.Encapsulating(at);
    return item.vertexCount++;
}

void DrawList::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
    items.back().indexCount += 3;
}

// Nothing enters the shared arrays here, so CancelLast finds them already at the item's starts.
void DrawList::Keep(std::shared_ptr<const KeptGeometry> geometry, const Rect& bounds) {
    DrawItem& item = items.back();
    item.vertexCount = uint32_t(geometry->vertices.size());
    item.indexCount = uint32_t(geometry->indices.size());
    item.rect = bounds;
    item.kept = std::move(geometry);
}

void DrawList::Own(DrawItem& item) {
    if (!item.kept) return;
    // Emptying item.kept sends VerticesOf and IndicesOf back to the list's arrays. The copy goes
    // at their end, so the item need not be the last one; its counts already fit, and its indices,
    // being relative to firstVertex, are copied unchanged.
    const std::shared_ptr<const KeptGeometry> kept = std::move(item.kept);
    item.firstVertex = uint32_t(vertices.size());
    item.firstIndex = uint32_t(indices.size());
    vertices.insert(vertices.end(), kept->vertices.begin(), kept->vertices.end());
    indices.insert(indices.end(), kept->indices.begin(), kept->indices.end());
}

void DrawList::Run(TextRun run) {
    runs.push_back(std::move(run));
    ++items.back().runCount;
}

void DrawList::CancelLast() {
    const DrawItem& item = items.back();
    vertices.resize(item.firstVertex);
    indices.resize(item.firstIndex);
    runs.resize(item.firstRun);
    items.pop_back();
}

void DrawList::Sort() {
    // Canvases below sorting order 0 are backdrops behind the world; the rest cover it.
    auto band = [](const DrawItem& i) { return i.overlay ? (i.layer < 0 ? 0 : 2) : 1; };
    // Sequence numbers are unique, so this is the stable order, and std::sort needs no buffer.
    std::sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        // The band is compared first because `layer` is a canvas order on overlays but a sorting
        // layer index on world items. A canvas of order 0 (band 2) thus lands after a world item
        // on layer 5 (band 1).
        return std::tuple(band(a), a.layer, a.order, a.sequence) < std::tuple(band(b), b.layer, b.order, b.sequence);
    });
}

const DrawItem* DrawList::Find(const Component& source) const {
    for (const DrawItem& item : items)
        if (item.source.get() == &source) return &item;
    return nullptr;
}

size_t DrawList::Count(DrawKind kind) const {
    return size_t(std::count_if(items.begin(), items.end(), [&](const DrawItem& i) { return i.kind == kind; }));
}

}  // namespace ts
