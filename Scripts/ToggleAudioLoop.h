#pragma once
#include <string>

#include "audio/AudioSource.h"
#include "core/Component.h"
#include "reflect/Hook.h"
#include "ui/Toggle.h"

namespace ts {

// Binds a toggle to a channel's loop setting and remembers it in the preferences.
class ToggleAudioLoop : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Toggle> loopToggle;
    Ref<AudioSource> audioSource;
    std::string loopToggleKey = "LoopToggleState";

    void OnToggleChanged(bool isOn);

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    ListenerId listener_ = 0;
};

}  // namespace ts
