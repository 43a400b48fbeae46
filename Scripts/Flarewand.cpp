#include "Flarewand.h"

#include "Morvane.h"
#include "SoundManager.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Flarewand::StaticType() {
    static const TypeInfo t = TypeBuilder<Flarewand>("Flarewand")
                                  .Field("Ani", &Flarewand::Ani)
                                  .Field("bgLine", &Flarewand::bgLine)
                                  .Op("ToReadyFlarewand", &Flarewand::ToReadyFlarewand)
                                  .Build();
    return t;
}
const TypeInfo& Flarewand::type() const { return StaticType(); }
TS_REGISTER_TYPE(Flarewand)

void Flarewand::ToReadyFlarewand() {
    SoundManager::instance->PlaySound("Audio/insert", 1);
    Morvane& device = *Morvane::instance;
    if (!device.curChar) return;
    device.CardIcon->SetActive(false);
    device.enterBaozou->SetActive(false);
    device.exitBaozou->SetActive(false);
}

}  // namespace ts
