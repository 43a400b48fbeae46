#include "CyberCard.h"

#include "Morvane.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& CyberCard::StaticType() {
    static const TypeInfo t = TypeBuilder<CyberCard>("CyberCard")
                                  .Field("Trans2", &CyberCard::Trans2)
                                  .Field("audioClipsV", &CyberCard::audioClipsV)
                                  .Op("PlayCardVoice", &CyberCard::PlayCardVoice)
                                  .Build();
    return t;
}
const TypeInfo& CyberCard::type() const { return StaticType(); }
TS_REGISTER_TYPE(CyberCard)

void CyberCard::PlayCardVoice() { Tip::instance->Speak(audioClipsV, vIndex); }

void CyberCard::OnCreate() { Morvane::instance->curCard = this; }

}  // namespace ts
