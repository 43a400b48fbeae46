#include "input/PointerHooks.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& PointerHooks::StaticType() {
    static const TypeInfo t = TypeBuilder<PointerHooks>("PointerHooks")
                                  .Field("onPointerDown", &PointerHooks::onPointerDown)
                                  .Field("onPointerUp", &PointerHooks::onPointerUp)
                                  .Field("onPointerClick", &PointerHooks::onPointerClick)
                                  .Build();
    return t;
}
const TypeInfo& PointerHooks::type() const { return StaticType(); }
TS_REGISTER_TYPE(PointerHooks)

}  // namespace ts
