/*
 * Draws a sprite, or a plain coloured rectangle, as one quad. The aspect options work on different
 * things: covering narrows the part of the picture shown, while preserving shrinks the rectangle
 * drawn. The corners then go through the transform to screen pixels.
 */
#include "ui/Image.h"

#include "content/AssetField.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Image::StaticType() {
    static const TypeInfo t = TypeBuilder<Image>("Image", &Graphic::StaticType())
                                  .Field("sprite", &Image::sprite)
                                  .Field("preserveAspect", &Image::preserveAspect)
                                  .Field("coverAspect", &Image::coverAspect)
                                  .Build();
    return t;
}
const TypeInfo& Image::type() const { return StaticType(); }
TS_REGISTER_TYPE(Image)

void Image::Draw(DrawContext& ctx, int canvasOrder, const Rect* clip) const {
    const RectTransform& rt = *rectTransform();
    Rect r = rt.rect();
    Vector2 uvMin{0, 0}, uvMax{1, 1};  // the part of the picture shown
    // An empty sprite or rectangle has no usable aspect ratio, so both aspect options are skipped
    // for it and the divisions below are not reached.
    const bool sized = sprite && sprite->pixelWidth > 0 && sprite->pixelHeight > 0 && r.width > 0 && r.height > 0;
    const float pictureAspect = sized ? float(sprite->pixelWidth) / float(sprite->pixelHeight) : 1;
    if (sized && coverAspect) {
        // A 2:1 picture in a square gives shown = 0.5, so u runs from 0.25 to 0.75. In a 4:1
        // rectangle shown is 2, and v runs from 0.25 to 0.75 instead.
        const float shown = (r.width / r.height) / pictureAspect;  // of the picture's height, or of its width
        if (shown < 1)
            uvMin.x = (1 - shown) / 2, uvMax.x = (1 + shown) / 2;
        else
            uvMin.y = (1 - 1 / shown) / 2, uvMax.y = (1 + 1 / shown) / 2;
    } else if (sized && preserveAspect) {
        Vector2 c = r.center();
        // A rectangle wider than the picture keeps its height and loses width; otherwise it keeps
        // its width. A 2:1 picture in a 100x100 rectangle becomes 100x50, centred.
        if (r.width / r.height > pictureAspect)
            r = {c.x - r.height * pictureAspect / 2, r.y, r.height * pictureAspect, r.height};
        else
            r = {r.x, c.y - r.width / pictureAspect / 2, r.width, r.width / pictureAspect};
    }
    const Vector2 local[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    // Listed in the same corner order as `local`. The corners with the lowest y take the highest
    // v, because v runs against the rectangle's y.
    const Vector2 uv[4] = {{uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}, uvMin};
    BeginItem(ctx, DrawKind::uiImage, canvasOrder, clip).sprite = sprite;
    DrawList& list = ctx.list();
    Color c = drawColor();
    for (int i = 0; i < 4; ++i) {
        Vector3 p = rt.TransformPoint(local[i]);  // canvas space is screen pixels
        list.Vertex({p.x, p.y}, c, uv[i]);
    }
    list.Triangle(0, 1, 2);
    list.Triangle(0, 2, 3);
}

}  // namespace ts
