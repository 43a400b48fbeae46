/*
 * Describes the component to the type registry, exposing its two hooks as fields by name; the
 * firing itself is inline in the class.
 */
#include "FollowActive.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& FollowActive::StaticType() {
    static const TypeInfo t = TypeBuilder<FollowActive>("FollowActive")
                                  .Field("EnableEvent", &FollowActive::EnableEvent)
                                  .Field("DisableEvent", &FollowActive::DisableEvent)
                                  .Build();
    return t;
}
const TypeInfo& FollowActive::type() const { return StaticType(); }
TS_REGISTER_TYPE(FollowActive)

}  // namespace ts
