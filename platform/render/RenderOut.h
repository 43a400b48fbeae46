#pragma once

namespace ts {

class DrawList;

// The renderer contract: what a backend does with each frame's draw list (render/DrawList.h).
//
// Present(list) draws one frame, then shows it:
// - Fill the screen with list.clearColor.
// - Draw list.items in their order (already sorted), alpha blended over what is there.
// - Geometry items (sprite, line, uiImage): the triangles IndicesOf(item) over VerticesOf(item),
//   textured with item.sprite when there is one (uv (0, 0) is its top-left), each vertex's
//   colour multiplying the texture; a colour with channels above 1 (a glow) keeps its hue and
//   turns towards white rather than being cut off at 1.
// - Text items: the runs laid out one after another inside item.rect, wrapped at its width,
//   aligned by item.alignment, each run in its size (pixels), colour, bold and italic.
// - Video items: the current frame of the video that item.source plays, at item.videoTime,
//   fitted inside item.rect keeping its aspect.
// - When item.clipped, nothing of the item outside item.clip.
// Geometry comes bounded (render/ScreenClip.h): each item shows somewhere on the screen, and none
// reaches more than kUncutReach pixels past it (or past its clip), nor has a position that is not a number.
// Coordinates are pixels with the origin at the bottom-left and y up (list.screen is the size);
// a backend whose origin is the top-left uses y' = screen.y - y.
// Present is called on the frame thread, once per frame, at the end of FramePhase::present; the
// list is only valid during the call.
class RenderOut {
public:
    virtual ~RenderOut() = default;
    virtual void Present(const DrawList& list) = 0;
    // The stage's scene is gone (a reload): let go of every texture made for what it showed.
    virtual void SceneUnloaded() {}
};

}  // namespace ts
