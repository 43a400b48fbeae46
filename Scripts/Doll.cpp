#include "Doll.h"

#include "Morvane.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Doll::StaticType() {
    static const TypeInfo t = TypeBuilder<Doll>("Doll").Field("animator", &Doll::animator).Build();
    return t;
}
const TypeInfo& Doll::type() const { return StaticType(); }
TS_REGISTER_TYPE(Doll)

void Doll::OnFirstFrame() { Morvane::instance->curDoll = this; }

}  // namespace ts
