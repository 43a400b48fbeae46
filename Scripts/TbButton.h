#pragma once
#include <memory>

#include "audio/AudioClip.h"
#include "core/Component.h"
#include "input/PointerEvent.h"

namespace ts {

// One of the blade's four slide buttons. A finger that slides over them in order, from one end
// to the other, charges the blade (Xtb) once.
class TbButton : public Component, public PointerPressHandler, public PointerEnterHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    int selfIndex = 0;          // 0 to 3 along the blade; 0 and 3 are the ends
    float selfValue = 0;        // light area's fade when reached from 0 towards 3
    float selfValueInvert = 0;  // and from 3 towards 0
    std::shared_ptr<AudioClip> audioClip;
    Ref<GameObject> selfLight;  // flash, restarted when reached

    void Press();
    void PlayLastSound();

    void OnPointerDown(const PointerEvent&) override { Press(); }
    void OnPointerEnter(const PointerEvent&) override {
        if (isMouseDown_) Press();
    }

protected:
    void OnActivate() override { isMouseDown_ = false; }
    void OnFrame() override;
    void OnDeactivate() override;

private:
    bool isMouseDown_ = false;  // the primary pointer is held, as polled each frame
};

}  // namespace ts
