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
// ({"Camera": {"minVisibleWidth": 9.6}}) and the object's own "localPosition" and "localScale"
// (and "anchoredPosition" and "sizeDelta" on a rectangle, which keep its anchors' sense at
// every size).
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
    // Puts `values` on the object and returns what they replaced; `valid`, when given, gets
    // the entries that loaded without a fault.
    Json Put(const Json& values, Json* valid);

    std::optional<bool> upright_;
    std::optional<Json> checked_;  // `portrait` without its broken entries, after the first turn
    Json landscape_;
};

}  // namespace ts
