/*
 * Drives the alpha of a sprite and an image from a triangle wave over the running clock.
 * OnActivate looks the two targets up, and each playing frame hands UpdateAlpha the chosen time.
 * The value is computed from absolute time, with nothing accumulated between frames.
 */
#include "AlphaPingPong.h"

#include <algorithm>
#include <cmath>

#include "core/Time.h"
#include "reflect/TypeBuilder.h"
#include "render/SpriteRenderer.h"
#include "ui/Image.h"

namespace ts {

const TypeInfo& AlphaPingPong::StaticType() {
    static const TypeInfo t = TypeBuilder<AlphaPingPong>("AlphaPingPong")
                                  .RunsAtDesignTime()
                                  .Field("speed", &AlphaPingPong::speed, AtLeast(0))
                                  .Field("useUnscaledTime", &AlphaPingPong::useUnscaledTime)
                                  .Build();
    return t;
}
const TypeInfo& AlphaPingPong::type() const { return StaticType(); }
TS_REGISTER_TYPE(AlphaPingPong)

void AlphaPingPong::OnActivate() {
    spriteRenderer = GetComponent<SpriteRenderer>();
    image = GetComponent<Image>();
}

void AlphaPingPong::OnFrame() {
    if (!stage().playing()) return;
    UpdateAlpha(useUnscaledTime ? Time::unscaledTime() : Time::time());
}

void AlphaPingPong::UpdateAlpha(float time) {
    float x = speed * time;
    float r = std::clamp(x - std::floor(x * 0.5f) * 2, 0.f, 2.f);  // one period of length 2
    // Distance from the middle of the period folds the ramp into a triangle: at speed 1, time 2.5
    // gives r = 0.5 and alpha 0.5.
    float alpha = 1 - std::abs(r - 1);
    if (SpriteRenderer* sr = spriteRenderer.get()) sr->color.a = alpha;
    if (Image* img = image.get()) img->color.a = alpha;
}

}  // namespace ts
