/*
 * Describes the five hooks to the type system under their member names, so these strings have to
 * stay in step with whatever data refers to them.
 */
#include "input/PointerHooks.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& PointerHooks::StaticType() {
    // Built on the first call and kept, so each later call returns the same object.
    static const TypeInfo t = TypeBuilder<PointerHooks>("PointerHooks")
                                  .Field("onPointerDown", &PointerHooks::onPointerDown)
                                  .Field("onPointerUp", &PointerHooks::onPointerUp)
                                  .Field("onPointerClick", &PointerHooks::onPointerClick)
                                  .Field("onBeginDrag", &PointerHooks::onBeginDrag)
                                  .Field("onDrag", &PointerHooks::onDrag)
                                  .Build();
    return t;
}
const TypeInfo& PointerHooks::type() const { return StaticType(); }
TS_REGISTER_TYPE(PointerHooks)

}  // namespace ts
