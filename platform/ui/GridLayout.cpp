/*
 * Places the active child rectangles in a grid, in child order, and then sets the height that
 * holds their rows. It runs every frame, so children added, removed or switched off are taken up
 * without a call to Arrange.
 */
#include "ui/GridLayout.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/RectTransform.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& GridLayout::StaticType() {
    static const TypeInfo t = TypeBuilder<GridLayout>("GridLayout")
                                  .Field("cellSize", &GridLayout::cellSize)
                                  .Field("spacing", &GridLayout::spacing)
                                  .Field("padding", &GridLayout::padding)
                                  .Field("columns", &GridLayout::columns)
                                  .Build();
    return t;
}
const TypeInfo& GridLayout::type() const { return StaticType(); }
TS_REGISTER_TYPE(GridLayout)

void GridLayout::Arrange() {
    auto* self = dynamic_cast<RectTransform*>(&transform());
    if (!self) return;
    // Zero or negative columns count as one, which also keeps the divisions below from dividing by
    // zero.
    const int perRow = std::max(columns, 1);
    int placed = 0;
    for (Transform* child : self->children()) {
        auto* cell = dynamic_cast<RectTransform*>(child);
        // Skipped children do not advance `placed`, so they leave no gap in the grid.
        if (!cell || !cell->gameObject().activeSelf()) continue;
        const int col = placed % perRow, row = placed / perRow;
        ++placed;
        cell->setAnchorMin({0, 1});
        cell->setAnchorMax({0, 1});
        cell->setPivot({0, 1});
        cell->setSizeDelta(cellSize);
        // Offsets run from the parent's top-left corner, with y negative going down. With cells of
        // 100, spacing 10, padding 5 and 3 columns, the fifth cell has col 1 and row 1 and lands
        // at (115, -115).
        cell->setAnchoredPosition(
            {padding + float(col) * (cellSize.x + spacing.x), -(padding + float(row) * (cellSize.y + spacing.y))});
    }
    // Rounds up: 7 cells at 3 to a row give (7 + 2) / 3 = 3 rows. With no cells the height is just
    // the two paddings.
    const int rows = (placed + perRow - 1) / perRow;
    const float height = 2 * padding + float(rows) * cellSize.y + float(std::max(rows - 1, 0)) * spacing.y;
    // Only a height of its own can grow; one stretched by its anchors follows its parent.
    if (self->anchorMin().y == self->anchorMax().y && self->sizeDelta().y != height)
        self->setSizeDelta({self->sizeDelta().x, height});
}

}  // namespace ts
