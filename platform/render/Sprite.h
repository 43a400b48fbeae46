#pragma once
#include <initializer_list>
#include <string_view>

#include "content/Asset.h"
#include "math/Rect.h"

namespace ts {

// A picture file ("Image/UI/Play" is Image/UI/Play.png). Backends decode it: the null backend
// reads the size from the file's header, a real one also keeps the pixels (as a subclass).
class Sprite : public Asset {
public:
    static constexpr std::string_view kKind = "sprite";
    static std::initializer_list<std::string_view> Extensions();

    int pixelWidth = 0, pixelHeight = 0;
    float pixelsPerUnit = 100;
    Vector2 pivot{0.5f, 0.5f};  // fraction of the picture, from its bottom-left

    // World units at scale 1.
    Vector2 size() const { return {float(pixelWidth) / pixelsPerUnit, float(pixelHeight) / pixelsPerUnit}; }
    // The picture's area around the pivot, world units at scale 1.
    Rect localRect() const {
        Vector2 s = size();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
};

}  // namespace ts
