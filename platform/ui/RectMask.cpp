/*
 * Supplies only the mask's type information; the clipping happens where the canvas's graphics are
 * walked.
 */
#include "ui/RectMask.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& RectMask::StaticType() {
    static const TypeInfo t = TypeBuilder<RectMask>("RectMask").Build();
    return t;
}
const TypeInfo& RectMask::type() const { return StaticType(); }
TS_REGISTER_TYPE(RectMask)

}  // namespace ts
