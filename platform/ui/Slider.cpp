/*
 * Keeps a number inside a range and ties it to pointer positions and to the anchors of a fill and
 * a handle. Pointer input becomes a fraction of the sliding area, then a value passed to SetValue,
 * which limits it and notifies. OnFrame goes the other way, from the value to a fraction to
 * anchors, so changes made by code and by pointer are drawn by the same path.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Slider::StaticType() {
    static const TypeInfo t = TypeBuilder<Slider>("Slider", &Selectable::StaticType())
                                  .Field("minValue", &Slider::minValue_)
                                  .Field("maxValue", &Slider::maxValue_)
                                  .Field("wholeNumbers", &Slider::wholeNumbers_)
                                  .Field("value", &Slider::value_)
                                  .Field("fillRect", &Slider::fillRect)
                                  .Field("handleRect", &Slider::handleRect)
                                  .Field("onValueChanged", &Slider::onValueChanged)
                                  .Op("SetValue", &Slider::SetValue)
                                  .Op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
                                  .Build();
    return t;
}
const TypeInfo& Slider::type() const { return StaticType(); }
TS_REGISTER_TYPE(Slider)

float Slider::Normalize(float v) const {
    // The ends may be given in reverse, and std::clamp needs its lower bound first.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::isnan(v) ? lo : std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::nearbyint(v) : v;  // the default rounding mode: half to even
}

float Slider::normalizedValue() const {
    float span = maxValue_ - minValue_;
    // With reversed ends the signs cancel: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    // Equal ends would divide by zero.
    return span == 0 ? 0.f : (value() - minValue_) / span;
}

void Slider::SetValueWithoutNotify(float v) { value_ = Normalize(v); }

void Slider::SetValue(float v) {
    float before = value();
    // NaN keeps the current value here, while SetValueWithoutNotify turns it into the lower end.
    value_ = Normalize(std::isnan(v) ? before : v);
    if (value_ != before) onValueChanged.Fire(value_);
}

void Slider::Changed(float before) {
    // Stores the value as limited by the new range: 8 in 0..10 becomes 5 when the maximum drops to
    // 5, and raising the maximum later does not bring 8 back.
    value_ = value();
    if (value_ != before) onValueChanged.Fire(value_);
}

void Slider::SetMinValue(float v) {
    // Read before the range changes, because value() limits by the current ends.
    float before = value();
    minValue_ = v;
    Changed(before);
}

void Slider::SetMaxValue(float v) {
    float before = value();
    maxValue_ = v;
    Changed(before);
}

void Slider::SetWholeNumbers(bool on) {
    float before = value();
    wholeNumbers_ = on;
    Changed(before);
}

void Slider::SetFromPointer(Vector2 screen) {
    if (!interactable) return;
    Transform* area = handleRect ? handleRect->parent() : fillRect ? fillRect->parent() : &transform();
    auto* rt = dynamic_cast<RectTransform*>(area);
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0) return;
    // The rectangle's x is its left edge in local space: with x = -100 and width 200, a pointer at
    // local 50 gives 0.75.
    float t = std::clamp((rt->InverseTransformPoint(screen).x - r.x) / r.width, 0.f, 1.f);
    SetValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e.position); }

void Slider::OnFrame() {
    Selectable::OnFrame();
    float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        if (fill->anchorMin().x != 0) fill->setAnchorMin({0, fill->anchorMin().y});
        if (fill->anchorMax().x != t) fill->setAnchorMax({t, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect.get()) {
        if (handle->anchorMin().x != t) handle->setAnchorMin({t, handle->anchorMin().y});
        if (handle->anchorMax().x != t) handle->setAnchorMax({t, handle->anchorMax().y});
    }
}

}  // namespace ts
