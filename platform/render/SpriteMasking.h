#pragma once

namespace ts {

class DrawList;

// Cuts the geometry of masked sprite items to the list's mask areas, so that every backend
// shows masking the same without a stencil: VisibleInsideMask keeps the parts inside any mask
// (nothing without masks), VisibleOutsideMask the parts outside all of them. Texture
// coordinates and colours follow the cut.
void ApplySpriteMasks(DrawList& list);

}  // namespace ts
