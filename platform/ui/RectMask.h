#pragma once
#include "core/Component.h"

namespace ts {

// Clips every graphic below its object (in the hierarchy) to its object's UI rectangle, as
// drawn and as pressed: a scroll view's viewport carries one.
class RectMask : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();
};

}  // namespace ts
