#pragma once
#include "CyberCard.h"
#include "core/Component.h"

namespace ts {

// The hybrid-armour composer: one card per armour slot.
class HybridArmor : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<HybridArmor> instance;
    // Slot cards, in slot order; each the component of a card template, or none.
    Ref<CyberCard> XiongCard;
    Ref<CyberCard> LaCard;
    Ref<CyberCard> RaCard;
    Ref<CyberCard> LhCard;
    Ref<CyberCard> RhCard;
    Ref<CyberCard> LdlCard;
    Ref<CyberCard> RdlCard;

    const Ref<CyberCard>& SlotCard(ArmorType slot) const;

protected:
    void OnCreate() override { instance = this; }
};

}  // namespace ts
