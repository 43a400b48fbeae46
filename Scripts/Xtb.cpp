#include "Xtb.h"

#include "content/AssetField.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Xtb::StaticType() {
    static const TypeInfo t = TypeBuilder<Xtb>("Xtb")
                                  .Field("isHenshin", &Xtb::isHenshin)
                                  .Field("img", &Xtb::img)
                                  .Field("audioClipsV", &Xtb::audioClipsV)
                                  .Field("bgSp", &Xtb::bgSp)
                                  .Op("PlayDollVoice", &Xtb::PlayDollVoice)
                                  .Build();
    return t;
}
const TypeInfo& Xtb::type() const { return StaticType(); }
TS_REGISTER_TYPE(Xtb)

}  // namespace ts
