#include "TbButton.h"

#include "SoundManager.h"
#include "Xtb.h"
#include "content/AssetField.h"
#include "core/GameObject.h"
#include "input/Input.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& TbButton::StaticType() {
    static const TypeInfo t = TypeBuilder<TbButton>("TbButton")
                                  .Field("selfIndex", &TbButton::selfIndex)
                                  .Field("selfValue", &TbButton::selfValue)
                                  .Field("selfValueInvert", &TbButton::selfValueInvert)
                                  .Field("audioClip", &TbButton::audioClip)
                                  .Field("selfLight", &TbButton::selfLight)
                                  .Op("Press", &TbButton::Press)
                                  .Op("PlayLastSound", &TbButton::PlayLastSound)
                                  .Build();
    return t;
}
const TypeInfo& TbButton::type() const { return StaticType(); }
TS_REGISTER_TYPE(TbButton)

void TbButton::OnFrame() {
    // A finger lifted and put down again within one frame is down: the state it ends in counts,
    // not the order the two polls are read in.
    if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0)) isMouseDown_ = Input::GetMouseButton(0);
}

void TbButton::OnDeactivate() {
    if (selfLight) selfLight->SetActive(false);
}

void TbButton::Press() {
    Xtb& x = *Xtb::instance;
    if (x.curIndex == 0 && (selfIndex == 0 || selfIndex == 3)) {  // an end button starts a slide
        x.isFirst = selfIndex == 0;
        x.SetLight(kFadeInvert, x.isFirst ? 1.f : 0.f);
    }
    const int expected = x.isFirst ? x.curIndex : 3 - x.curIndex;
    if (selfIndex != expected) return;  // out of order: the slide so far stands
    SoundManager::instance->PlaySound(audioClip, 1);
    x.SetLight(kFadeAmount, x.isFirst ? selfValue : selfValueInvert);
    ++x.curIndex;
    if (selfLight) {
        selfLight->SetActive(false);
        selfLight->SetActive(true);
    }
    // Only a press that reaches the far end in the slide's own direction completes it: one
    // that turns back to where it started is no charge.
    if (x.curIndex < 4) return;
    x.curIndex = 0;
    ++x.cnt;
    Invoke("PlayLastSound", x.isFirst ? 0.13f : 0.25f);
}

void TbButton::PlayLastSound() { SoundManager::instance->PlaySound("Audio/Xtb/4", 1); }

}  // namespace ts
