/*
 * Checks that a grid places its active children row by row from the top-left corner and sets its
 * own height to fit them, also when no child is left.
 */
#include <gtest/gtest.h>

#include "core/RectTransform.h"
#include "platform/render/TestScene.h"
#include "ui/GridLayout.h"

namespace ts::test {
namespace {

// The cast is unchecked, so pass only objects that have a rect, such as those made by AddRect.
RectTransform& Rect(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

TEST(GridLayout, LinesTheActiveChildrenUpInRowsAndGrowsToHoldThem) {
    TestScene scene;
    Canvas& canvas = scene.AddCanvas();
    GameObject& list = scene.AddRect("List", canvas.gameObject(), {0, 0}, {500, 10});
    auto* grid = list.AddComponent<GridLayout>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    grid->padding = 5;
    grid->columns = 2;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(&scene.AddRect("Cell", list, {300, 300}, {7, 7}));
    cells[1]->SetActive(false);  // a hidden one takes no place
    scene.Frame();

    // Cells 0, 2 and 3 fill slots 0, 1 and 2. The second column starts at 5 + 100 + 10 = 115 and
    // the second row at -(5 + 50 + 20) = -75. The entry for hidden cell 1 just keeps the indices
    // in step.
    const Vector2 want[] = {{5, -5}, {0, 0}, {115, -5}, {5, -75}};
    for (int i : {0, 2, 3}) {
        RectTransform& cell = Rect(*cells[i]);
        EXPECT_EQ(cell.anchoredPosition(), want[i]) << i;
        EXPECT_EQ(cell.sizeDelta(), (Vector2{100, 50})) << i;
        EXPECT_EQ(cell.pivot(), (Vector2{0, 1})) << i;
    }
    EXPECT_FLOAT_EQ(Rect(list).sizeDelta().y, 5 + 50 + 20 + 50 + 5);

    for (GameObject* cell : cells) cell->SetActive(false);
    scene.Frame();
    EXPECT_FLOAT_EQ(Rect(list).sizeDelta().y, 10) << "padding only";
}

}  // namespace
}  // namespace ts::test
