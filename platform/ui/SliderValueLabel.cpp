/*
 * Polls the slider at each frame and rewrites the label when the shown percent or the prefix
 * changes, so it needs no hook on the slider.
 */
#include "ui/SliderValueLabel.h"

#include <algorithm>
#include <cmath>

#include "reflect/TypeBuilder.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace ts {

const TypeInfo& SliderValueLabel::StaticType() {
    static const TypeInfo t = TypeBuilder<SliderValueLabel>("SliderValueLabel")
                                  .Field("slider", &SliderValueLabel::slider)
                                  .Field("label", &SliderValueLabel::label)
                                  .Field("prefix", &SliderValueLabel::prefix)
                                  .Build();
    return t;
}
const TypeInfo& SliderValueLabel::type() const { return StaticType(); }
TS_REGISTER_TYPE(SliderValueLabel)

void SliderValueLabel::OnFrame() {
    Slider* s = slider.get();
    Text* t = label.get();
    if (!s || !t) return;
    const float n = s->normalizedValue();
    // NaN would pass through clamp and has no defined rounding, so a place that is not finite
    // shows as 0. Otherwise 0.704 gives 70.
    const int percent = std::isfinite(n) ? int(std::lround(std::clamp(n, 0.f, 1.f) * 100)) : 0;
    // No space is added; `prefix` has to bring its own.
    std::string text = prefix + std::to_string(percent) + "%";
    if (t->text != text) t->text = std::move(text);
}

}  // namespace ts
