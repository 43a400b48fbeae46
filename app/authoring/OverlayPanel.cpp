#include "authoring/OverlayPanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/DrawList.h"

namespace ts {
namespace {

// The panel's text is laid out here, before the backend's fonts measure it: widths are
// estimated in ems, generously, so that the backdrop holds what is drawn.
constexpr float kNarrow = 0.62f, kWide = 1.05f;  // ems: a Latin character, an East Asian one
constexpr float kLine = 1.3f;                    // ems from one line to the next
constexpr float kPad = 0.5f, kGap = 1.2f;        // ems: around the text, between columns

float Ems(std::string_view utf8) {
    float ems = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ems += length >= 3 ? kWide : kNarrow;  // three bytes and more: mostly East Asian
        i += length;
    }
    return ems;
}

// Rows a line takes wrapped at `room` pixels, filled word by word as the backend's text layout
// fills them: a line breaks at a space or around an East Asian character, and a word wider than
// the room has a row of its own.
float WrappedRows(std::string_view line, float em, float room) {
    const float space = kNarrow * em;
    float rows = 1, x = 0, word = 0;
    auto place = [&] {
        if (word == 0) return;
        if (x > 0 && x + word > room) {
            ++rows;
            x = 0;
        }
        x += word;
        word = 0;
    };
    for (size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (line[i] == ' ') {
            place();
            if (x > 0) x += space;
        } else if (length >= 3) {
            place();
            word = kWide * em;
            place();
        } else {
            word += kNarrow * em;
        }
        i += length;
    }
    place();
    return rows;
}

std::vector<std::vector<std::string_view>> Cells(std::string_view text) {
    std::vector<std::vector<std::string_view>> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        auto& cells = lines.emplace_back();
        for (size_t c = 0; c <= line.size();) {
            const size_t tab = std::min(line.find('\t', c), line.size());
            cells.push_back(line.substr(c, tab - c));
            c = tab + 1;
        }
        start = end + 1;
    }
    return lines;
}

void Box(DrawList& out, Rect r, Color color) {
    out.Begin(DrawKind::uiImage);
    out.Vertex({r.x, r.y}, color);
    out.Vertex({r.x + r.width, r.y}, color);
    out.Vertex({r.x + r.width, r.y + r.height}, color);
    out.Vertex({r.x, r.y + r.height}, color);
    out.Triangle(0, 1, 2);
    out.Triangle(0, 2, 3);
}

void Label(DrawList& out, std::string_view text, Rect box, TextAnchor alignment, float pixels) {
    DrawItem& item = out.Begin(DrawKind::text);
    item.rect = box;
    item.alignment = alignment;
    out.Run({std::string(text), Color{1, 1, 1, 1}, pixels});
}

}  // namespace

void AddOverlayPanel(DrawList& out, std::string_view text, PanelPlace place) {
    const float shorter = std::min(out.screen.x, out.screen.y);
    const float em = std::clamp(std::round(shorter / 24), 13.f, 40.f);  // pixels
    const float pad = kPad * em, margin = kPad * em;
    const auto lines = Cells(text);
    std::vector<float> columns;  // pixels wide
    for (const auto& cells : lines) {
        columns.resize(std::max(columns.size(), cells.size()), 0.f);
        for (size_t c = 0; c < cells.size(); ++c) columns[c] = std::max(columns[c], Ems(cells[c]) * em);
    }
    float width = 0;
    for (float w : columns) width += w;
    width += kGap * em * float(columns.size() - 1);
    const float room = std::max(em, out.screen.x - 2 * margin - 2 * pad);
    // Lines after wrapping: only text without columns wraps.
    const auto rowsOf = [&](const std::vector<std::string_view>& cells) {
        return cells.size() == 1 ? WrappedRows(cells[0], em, room) : 1.f;
    };
    float rows = 0;
    for (const auto& cells : lines) rows += rowsOf(cells);
    if (place == PanelPlace::bottom || width > room) width = room;
    const float height = rows * kLine * em;
    const float left = margin + pad;
    const float top = place == PanelPlace::topLeft ? out.screen.y - margin - pad : margin + pad + height;
    Box(out, {left - pad, top - height - pad, width + 2 * pad, height + 2 * pad}, Color{0, 0, 0, 0.85f});
    float y = top;  // of the current line's top edge
    for (const auto& cells : lines) {
        const float lineHeight = rowsOf(cells) * kLine * em;
        if (cells.size() == 1) {
            Label(out, cells[0], {left, y - lineHeight, width, lineHeight}, TextAnchor::UpperLeft, em);
        } else {
            float x = left;
            for (size_t c = 0; c < cells.size(); ++c) {
                Label(out, cells[c], {x, y - lineHeight, columns[c], lineHeight},
                      c == 0 ? TextAnchor::UpperLeft : TextAnchor::UpperRight, em);
                x += columns[c] + kGap * em;
            }
        }
        y -= lineHeight;
    }
}

}  // namespace ts
