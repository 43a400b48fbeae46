#pragma once
#include <vector>

#include "Tip.h"
#include "core/Component.h"
#include "render/Sprite.h"

namespace ts {

// The blade device.
class Xtb : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<Xtb> instance;
    bool isHenshin = false;
    Ref<GameObject> img;  // the blade counts as shown while this is active in the scene
    std::vector<Tip::AudioContent> audioClipsV;
    int vIndex = 0;
    std::shared_ptr<Sprite> bgSp;  // full-stage background of the blade transformation

    void PlayDollVoice() { Tip::instance->Speak(audioClipsV, vIndex); }

protected:
    void OnCreate() override { instance = this; }
};

}  // namespace ts
