#pragma once
#include <string_view>
#include <vector>

#include "render/DrawList.h"

namespace ts {

// Splits marked-up text into runs of one style each. Tags: <b>…</b>, <i>…</i>,
// <color=#rrggbb>, <color=#rrggbbaa> or <color=name>…</color> (red, green, blue, white, black,
// yellow, cyan, magenta, orange, purple, grey, gray), <size=N> or <size=N%>…</size> (N in the
// units of base.size). Tags nest; a closing tag ends the innermost open tag of its kind. Anything
// else in angle brackets, a malformed tag or a closing tag with nothing open, is text. A tag
// colour's alpha is multiplied by the base alpha, so fades reach coloured words too.
void ParseRichText(std::string_view text, const TextRun& base, std::vector<TextRun>& out);

}  // namespace ts
