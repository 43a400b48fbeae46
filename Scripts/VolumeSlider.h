#pragma once
#include <string>

#include "audio/AudioSource.h"
#include "core/Component.h"
#include "reflect/Hook.h"
#include "runtime/Routine.h"
#include "ui/Image.h"
#include "ui/Slider.h"

namespace ts {

// Binds a slider to a channel's volume and remembers the volume in the preferences. The
// store is saved shortly after the last change, so a volume survives the program being
// killed; a stored volume outside 0..1 is brought into it.
class VolumeSlider : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<AudioSource> audioSource;
    Ref<Slider> volumeSlider;
    Ref<Image> volumeIcon;
    std::string saveKey = "GameVolume";
    float defaultVolume = 0.7f;

    void SetVolume(float value);
    void ResetToDefault();
    void InitializeUI();
    void LoadVolume();

    static constexpr double kSaveDelay = 0.5;  // seconds after the last change

protected:
    void OnFirstFrame() override;
    void OnDeactivate() override;
    void OnDestroyed() override;

private:
    Routine SaveSoon();
    void SavePending();

    ListenerId listener_ = 0;
    RoutineId saving_;  // a save waiting for the delay
};

}  // namespace ts
