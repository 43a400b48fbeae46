#pragma once
#include <string_view>

namespace ts {

class DrawList;

enum class PanelPlace { topLeft, bottom };

// Adds a panel of plain text to `out`, a draw list the host lays over the stage's picture (its
// own figures or messages, not the stage's; SdlRenderOut::SetOverlay). Lines split at '\n'; a
// '\t' starts another column, and columns line up across the lines, the first flush left, the
// others flush right, as figures are. The text's size follows the screen's shorter side
// (`out.screen`), so that it reads alike on a phone and a tablet either way up; a `bottom`
// panel spans the screen's width and wraps its long lines.
void AddOverlayPanel(DrawList& out, std::string_view text, PanelPlace place);

}  // namespace ts
