#pragma once
#include <memory>

#include "audio/AudioClip.h"
#include "core/Component.h"
#include "ui/Text.h"

namespace ts {

// One track entry of the music panel: shows its track's name and chooses it when pressed.
class SetAudioName : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::shared_ptr<AudioClip> audioClip;
    Ref<Text> text;  // the first label on the entry or below it, found before its first frame

    void ToChangeBgm();

protected:
    void OnFirstFrame() override;
};

}  // namespace ts
