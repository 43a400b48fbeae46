#pragma once
#include "reflect/Hook.h"
#include "ui/Selectable.h"

namespace ts {

// A value between minValue and maxValue set by pressing or dragging along the slider, left to
// right. The value is always kept inside the range (between the smaller and the larger of the
// two ends) and, with wholeNumbers, rounded half to even. Every change of the value, also one
// caused by a new range, fires onValueChanged with the new value (a float).
class Slider : public Selectable, public PointerDragHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<RectTransform> fillRect;    // stretched from the left edge to the value
    Ref<RectTransform> handleRect;  // placed at the value; its parent is the area to slide in
    Hook onValueChanged;

    float value() const { return Normalize(value_); }
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    float normalizedValue() const;  // 0 at minValue, 1 at maxValue

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

protected:
    void OnFrame() override;  // places the fill and the handle

private:
    float Normalize(float v) const;
    void Changed(float before);  // after a range change: notify if the value moved
    void SetFromPointer(Vector2 screen);

    float minValue_ = 0, maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace ts
