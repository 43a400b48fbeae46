#pragma once
#include <optional>

#include "core/Component.h"
#include "reflect/FieldTraits.h"

namespace ts {

// A component that lays out other objects from its fields hears when a layout changed them.
class LayoutListener {
public:
    virtual ~LayoutListener() = default;
    virtual void OnLayoutChanged() = 0;
};

// What changes on its object when the screen is held upright. A stage is laid out for
// landscape; `portrait` holds, as in a stage file, the fields to change by component type
// ({"Camera": {"minVisibleWidth": 9.6}}) and the object's own "localPosition" and "localScale".
// The landscape values are kept and put back when the screen turns again.
class OrientationLayout : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Json portrait = Json::object();

protected:
    void OnActivate() override { Follow(); }
    void OnFrame() override { Follow(); }

private:
    void Follow();
    // Puts `values` on the object and returns what they replaced.
    Json Put(const Json& values);

    std::optional<bool> upright_;
    Json landscape_;
    bool reported_ = false;  // a "portrait" that is not an object is said once
};

}  // namespace ts
