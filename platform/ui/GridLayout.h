#pragma once
#include "core/Component.h"
#include "math/Vector.h"

namespace ts {

// Lays the active child rectangles of its UI rectangle out in rows from the top-left corner,
// `columns` to a row, each `cellSize` big, and grows its own height to hold them all: the
// content of a scroll view whose entries come and go at run time.
class GridLayout : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Vector2 cellSize{100, 100};  // canvas units
    Vector2 spacing{0, 0};       // between cells, canvas units
    float padding = 0;           // around the cells, canvas units
    int columns = 1;             // 1 or more

    void Arrange();  // at once; otherwise every frame

protected:
    void OnFrame() override { Arrange(); }
};

}  // namespace ts
