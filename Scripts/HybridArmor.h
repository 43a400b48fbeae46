#pragma once
#include <memory>
#include <vector>

#include "CyberCard.h"
#include "core/Component.h"
#include "render/Sprite.h"
#include "ui/Image.h"

namespace ts {

// The hybrid-armour composer behind the hybrid panel: one card per armour slot with its picture,
// and the hybrid card it composes from them, slot by slot, for the armour sequence.
class HybridArmor : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::shared_ptr<Sprite> blankSprite;  // an empty slot's picture
    // Slot pictures, in slot order.
    Ref<Image> XiongImg;
    Ref<Image> LaImg;
    Ref<Image> RaImg;
    Ref<Image> LhImg;
    Ref<Image> RhImg;
    Ref<Image> LdlImg;
    Ref<Image> RdlImg;
    // Slot cards, in slot order; each the component of a card template, or none.
    Ref<CyberCard> XiongCard;
    Ref<CyberCard> LaCard;
    Ref<CyberCard> RaCard;
    Ref<CyberCard> LhCard;
    Ref<CyberCard> RhCard;
    Ref<CyberCard> LdlCard;
    Ref<CyberCard> RdlCard;
    Ref<GameObject> panel;      // while it is shown, the card list fills slots instead of dealing cards
    Ref<GameObject> cardpanel;  // the card list
    Ref<GameObject> hybridCardPre;
    ArmorType targetArmorType = ArmorType::xiong;  // the slot selected last
    inline static Ref<HybridArmor> instance;
    Ref<GameObject> offEffect;  // handed to every hybrid card

    // A filled slot is emptied; an empty one opens the card list for it.
    void SetType(int index);
    bool CheckAndRemoveCard(ArmorType type);
    void SetCard(Ref<CyberCard> cyberCard);
    void StartHybrid();
    void AddArmorInfos(Ref<CyberCard> hybridCard, Ref<CyberCard> sourceCard, ArmorType armorType);

    const Ref<CyberCard>& SlotCard(ArmorType slot) const;

protected:
    void OnCreate() override { instance = this; }

private:
    struct Slot {
        Ref<CyberCard> HybridArmor::*card;
        Ref<Image> HybridArmor::*image;
    };
    static const Slot* SlotOf(ArmorType type);  // none outside the seven slots, with the warning
    // The pieces of the source card for its slot, each in the next 1.6 s place of `timeline`.
    static void AppendSlotPieces(std::vector<CyberCard::ArmorInfo>& timeline, const CyberCard& source, ArmorType slot);
};

}  // namespace ts
