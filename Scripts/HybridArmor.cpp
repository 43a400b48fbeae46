#include "HybridArmor.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& HybridArmor::StaticType() {
    static const TypeInfo t = TypeBuilder<HybridArmor>("HybridArmor")
                                  .Field("XiongCard", &HybridArmor::XiongCard)
                                  .Field("LaCard", &HybridArmor::LaCard)
                                  .Field("RaCard", &HybridArmor::RaCard)
                                  .Field("LhCard", &HybridArmor::LhCard)
                                  .Field("RhCard", &HybridArmor::RhCard)
                                  .Field("LdlCard", &HybridArmor::LdlCard)
                                  .Field("RdlCard", &HybridArmor::RdlCard)
                                  .Build();
    return t;
}
const TypeInfo& HybridArmor::type() const { return StaticType(); }
TS_REGISTER_TYPE(HybridArmor)

const Ref<CyberCard>& HybridArmor::SlotCard(ArmorType slot) const {
    switch (slot) {
        case ArmorType::xiong:
            return XiongCard;
        case ArmorType::leftarm:
            return LaCard;
        case ArmorType::rightarm:
            return RaCard;
        case ArmorType::lefthand:
            return LhCard;
        case ArmorType::righthand:
            return RhCard;
        case ArmorType::leftdownleg:
            return LdlCard;
        case ArmorType::rightdownleg:
            return RdlCard;
    }
    throw MissingReference("no slot card for armour slot " + std::to_string(int(slot)));
}

}  // namespace ts
