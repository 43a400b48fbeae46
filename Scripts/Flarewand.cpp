#include "Flarewand.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Flarewand::StaticType() {
    static const TypeInfo t = TypeBuilder<Flarewand>("Flarewand").Field("Ani", &Flarewand::Ani).Build();
    return t;
}
const TypeInfo& Flarewand::type() const { return StaticType(); }
TS_REGISTER_TYPE(Flarewand)

}  // namespace ts
