/*
 * Writes a clip's name on the entry's label before its first frame, and hands that same clip to
 * the music panel when the entry is pressed.
 */
#include "SetAudioName.h"

#include "BgmPanel.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& SetAudioName::StaticType() {
    static const TypeInfo t = TypeBuilder<SetAudioName>("SetAudioName")
                                  .Field("audioClip", &SetAudioName::audioClip)
                                  .Field("text", &SetAudioName::text)
                                  .Op("ToChangeBgm", &SetAudioName::ToChangeBgm)
                                  .Build();
    return t;
}
const TypeInfo& SetAudioName::type() const { return StaticType(); }
TS_REGISTER_TYPE(SetAudioName)

void SetAudioName::OnFirstFrame() {
    // This search replaces whatever label was set through the field.
    text = GetComponentInChildren<Text>();
    if (text && audioClip) text->text = audioClip->name;
}

void SetAudioName::ToChangeBgm() {
    // Without a music panel the press does nothing.
    if (BgmPanel::instance) BgmPanel::instance->ChangeBgm(audioClip);
}

}  // namespace ts
