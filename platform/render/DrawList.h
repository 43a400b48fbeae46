#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Component.h"
#include "math/Color.h"
#include "math/Rect.h"
#include "reflect/Enum.h"
#include "render/Sprite.h"

namespace ts {

// What one frame shows, built by the core in FramePhase::present and handed to the backend
// (render/RenderOut.h says how a backend draws it). Every position is in screen pixels with
// the origin at the bottom-left and y up; a backend whose origin is the top-left flips y.

enum class DrawKind {
    sprite,      // a sprite renderer's picture (geometry)
    line,        // a line renderer's strip, already expanded to triangles (geometry)
    uiImage,     // a UI image (geometry)
    text,        // a UI label: runs of styled text laid out in `rect`
    videoFrame,  // the current picture of a playing video, covering `rect`
};

TS_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter,
        LowerRight)

// How a sprite meets sprite masks: drawn whole, only inside them, or only outside them.
TS_ENUM(SpriteMaskInteraction, None, VisibleInsideMask, VisibleOutsideMask)

struct DrawVertex {
    Vector2 position;  // pixels
    Color color;       // multiplies the picture; channels above 1 (glow colours) are clamped when drawn
    Vector2 uv;        // (0, 0) the picture's top-left, (1, 1) its bottom-right
};

// Geometry a source keeps between frames while it stays the same, which the frame draws where
// it is instead of a copy (DrawItem::kept).
struct KeptGeometry {
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    bool finite = true;             // every position a number
};

struct TextRun {
    std::string text;  // may hold line breaks
    Color color;
    float size = 0;  // pixels
    bool bold = false, italic = false;
};

struct DrawItem {
    DrawKind kind = DrawKind::sprite;
    Ref<Component> source;                 // the component that submitted it
    std::shared_ptr<const Sprite> sprite;  // geometry: the picture; null draws the vertex colours alone

    uint32_t firstVertex = 0, vertexCount = 0;     // geometry
    uint32_t firstIndex = 0, indexCount = 0;       // geometry: triangles, indices relative to firstVertex
    std::shared_ptr<const KeptGeometry> kept;      // geometry: set, drawn from there, not the list's arrays
    uint32_t firstRun = 0, runCount = 0;           // text
    TextAnchor alignment = TextAnchor::UpperLeft;  // text
    double videoTime = 0;                          // video: seconds into the clip
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;  // sprite

    Rect rect;  // text: the box to lay out in; video: the area to cover; geometry: its bounds
    bool clipped = false;
    Rect clip;  // when clipped: nothing of the item shows outside it

    // Drawing order. World items come first, by sorting layer (index in the camera's list),
    // then order in layer; overlay items (canvases, videos) follow, by the canvas's sorting
    // order in `layer`, with `order` 0 for canvas items and 1 for a video frame, which so
    // covers canvases of the same sorting order. Overlay items of a sorting order below 0
    // come before the world instead: a backdrop canvas. Ties keep submission order.
    bool overlay = false;
    int layer = 0, order = 0;
    uint32_t sequence = 0;
};

// A sprite mask's area on the screen, corners in order around it.
struct MaskQuad {
    std::array<Vector2, 4> corners;
};

class DrawList {
public:
    Vector2 screen;    // pixels
    Color clearColor;  // the main camera's background; black without a camera
    std::vector<DrawItem> items;
    std::vector<MaskQuad> masks;  // applied by the core already; a backend need not read them
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<TextRun> runs;

    // Building, one item at a time: Begin, then its vertices and triangles (or runs).
    void Clear();
    DrawItem& Begin(DrawKind kind, const Component& source);
    DrawItem& Begin(DrawKind kind);  // drawn by the host itself, no component's (an overlay)
    uint32_t Vertex(Vector2 position, Color color, Vector2 uv = {});  // index within the item
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // The whole geometry of the item begun last, kept by its source.
    void Keep(std::shared_ptr<const KeptGeometry> geometry, const Rect& bounds);
    void Own(DrawItem& item);  // a kept geometry copied into the list's arrays, to be changed there
    void Run(TextRun run);
    void CancelLast();  // drops the item begun last with everything it added
    void Sort();

    // Reading, for backends, tests and tools.
    const DrawItem* Find(const Component& source) const;  // its first item
    size_t Count(DrawKind kind) const;
    std::span<const DrawVertex> VerticesOf(const DrawItem& item) const {
        return item.kept ? std::span<const DrawVertex>(item.kept->vertices)
                         : std::span<const DrawVertex>{vertices.data() + item.firstVertex, item.vertexCount};
    }
    std::span<const uint32_t> IndicesOf(const DrawItem& item) const {
        return item.kept ? std::span<const uint32_t>(item.kept->indices)
                         : std::span<const uint32_t>{indices.data() + item.firstIndex, item.indexCount};
    }
    std::span<const TextRun> RunsOf(const DrawItem& item) const { return {runs.data() + item.firstRun, item.runCount}; }
};

}  // namespace ts
