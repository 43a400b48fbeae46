#pragma once
#include "core/Component.h"
#include "runtime/Ref.h"

namespace ts {

class Image;
class SpriteRenderer;

// Pulses its object's sprite or UI image (both, when it has both) between transparent and
// opaque: 0 at the start, 1 after 1 / speed seconds, 0 again after 2 / speed. Still at design time.
class AlphaPingPong : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    float speed = 1;               // "透明度变化速度"
    bool useUnscaledTime = true;   // real time, which runs on while the game is paused

    void UpdateAlpha(float time);  // seconds since the start

protected:
    void OnActivate() override;
    void OnFrame() override;

private:
    Ref<SpriteRenderer> spriteRenderer;
    Ref<Image> image;
};

}  // namespace ts
