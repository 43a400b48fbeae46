#pragma once
#include <memory>

#include "render/Sprite.h"
#include "ui/Graphic.h"

namespace ts {

// A picture filling its UI rectangle; without a sprite, a rectangle of its colour.
class Image : public Graphic {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;  // fit the picture inside the rectangle, centred, undistorted
    // Fill the rectangle with the picture undistorted, centred, cutting off what overflows
    // (a background on any screen shape); above preserveAspect.
    bool coverAspect = false;

    void Draw(DrawContext& ctx, int canvasOrder, const Rect* clip) const override;
};

}  // namespace ts
