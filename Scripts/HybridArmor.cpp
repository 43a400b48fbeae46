/*
 * Keeps a card and a picture for each of seven armour slots and composes a new card from them.
 * SetType selects a slot, emptying it if it is filled and opening the card list if not; SetCard
 * then fills the slot selected last. StartHybrid gathers the fitting pieces of the filled slots
 * into one timeline, gives it to a clone of the template card and has Morvane start the armour
 * sequence.
 */
#include "HybridArmor.h"

#include <string>

#include "Morvane.h"
#include "SoundManager.h"
#include "Xtb.h"
#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& HybridArmor::StaticType() {
    static const TypeInfo t = TypeBuilder<HybridArmor>("HybridArmor")
                                  .Field("blankSprite", &HybridArmor::blankSprite)
                                  .Field("XiongImg", &HybridArmor::XiongImg)
                                  .Field("LaImg", &HybridArmor::LaImg)
                                  .Field("RaImg", &HybridArmor::RaImg)
                                  .Field("LhImg", &HybridArmor::LhImg)
                                  .Field("RhImg", &HybridArmor::RhImg)
                                  .Field("LdlImg", &HybridArmor::LdlImg)
                                  .Field("RdlImg", &HybridArmor::RdlImg)
                                  .Field("XiongCard", &HybridArmor::XiongCard)
                                  .Field("LaCard", &HybridArmor::LaCard)
                                  .Field("RaCard", &HybridArmor::RaCard)
                                  .Field("LhCard", &HybridArmor::LhCard)
                                  .Field("RhCard", &HybridArmor::RhCard)
                                  .Field("LdlCard", &HybridArmor::LdlCard)
                                  .Field("RdlCard", &HybridArmor::RdlCard)
                                  .Field("panel", &HybridArmor::panel)
                                  .Field("cardpanel", &HybridArmor::cardpanel)
                                  .Field("hybridCardPre", &HybridArmor::hybridCardPre)
                                  .Field("targetArmorType", &HybridArmor::targetArmorType)
                                  .Field("offEffect", &HybridArmor::offEffect)
                                  .Op("SetType", &HybridArmor::SetType)
                                  .Op("SetCard", &HybridArmor::SetCard)
                                  .Op("StartHybrid", &HybridArmor::StartHybrid)
                                  .Build();
    return t;
}
const TypeInfo& HybridArmor::type() const { return StaticType(); }
TS_REGISTER_TYPE(HybridArmor)

const HybridArmor::Slot* HybridArmor::SlotOf(ArmorType type) {
    // The enum value is the row index, so the rows must stand in the order of ArmorType. A new
    // slot needs a row here and a wider bound in SlotCard.
    static const Slot slots[] = {
        {&HybridArmor::XiongCard, &HybridArmor::XiongImg}, {&HybridArmor::LaCard, &HybridArmor::LaImg},
        {&HybridArmor::RaCard, &HybridArmor::RaImg},       {&HybridArmor::LhCard, &HybridArmor::LhImg},
        {&HybridArmor::RhCard, &HybridArmor::RhImg},       {&HybridArmor::LdlCard, &HybridArmor::LdlImg},
        {&HybridArmor::RdlCard, &HybridArmor::RdlImg},
    };
    // SetType casts whatever number it is given, so a value outside the table can arrive here. It
    // yields null, which callers have to test unless they checked the range first.
    const int i = int(type);
    if (i >= 0 && i < int(std::size(slots))) return &slots[i];
    Log::Warning("未处理的护甲类型: " + std::to_string(i));
    return nullptr;
}

const Ref<CyberCard>& HybridArmor::SlotCard(ArmorType slot) const {
    // The range is checked before SlotOf, whose null would be dereferenced below. A bad slot
    // throws, while an empty slot simply returns its null reference.
    const int i = int(slot);
    if (i < 0 || i > int(ArmorType::rightdownleg))
        throw MissingReference("no slot card for armour slot " + std::to_string(i));
    return this->*SlotOf(slot)->card;
}

// The target is stored before the check because SetCard works on it later. On a filled slot the
// first call empties it and leaves the list alone; a second call finds it empty and shows the
// list.
void HybridArmor::SetType(int index) {
    targetArmorType = ArmorType(index);
    if (!CheckAndRemoveCard(targetArmorType)) cardpanel->SetActive(true);
}

// True means a card was really taken out; an empty slot and an unknown type both give false.
bool HybridArmor::CheckAndRemoveCard(ArmorType type) {
    const Slot* slot = SlotOf(type);
    if (!slot || !(this->*slot->card)) return false;
    this->*slot->card = nullptr;
    (this->*slot->image)->sprite = blankSprite;
    return true;
}

void HybridArmor::SetCard(Ref<CyberCard> cyberCard) {
    // A slot holds a template's card, which took no sprite renderer of its own: read its object's.
    const SpriteRenderer* renderer = cyberCard ? cyberCard->GetComponent<SpriteRenderer>() : nullptr;
    std::shared_ptr<Sprite> picture = renderer ? renderer->sprite : blankSprite;
    // Card and picture are written together so that the panel keeps matching the stored cards. A
    // null card therefore clears the slot and shows the blank picture.
    if (const Slot* slot = SlotOf(targetArmorType)) {
        this->*slot->card = cyberCard;
        (this->*slot->image)->sprite = picture;
    }
    // The sound is chosen from the card's own fields, so a null card has to stop here.
    if (!cyberCard) return;
    if (cyberCard->haveRel)
        SoundManager::instance->PlaySound("Audio/Card/Cgml/insert", 1);
    else
        SoundManager::instance->PlaySound(cyberCard->insertrelAudio, 1);
}

void HybridArmor::AppendSlotPieces(std::vector<CyberCard::ArmorInfo>& timeline, const CyberCard& source,
                                   ArmorType slot) {
    // Times come from the number of entries already present, not from the source piece. The first
    // entry runs from 1.0 to 1.88 s, the second from 2.6 to 3.48 s; after two template pieces, the
    // first slot piece starts at 4.2 s.
    for (const CyberCard::ArmorInfo& piece : source.armorInfos) {
        if (piece.armorType != slot || piece.onlyNormal) continue;
        // The entry is built afresh, so a source piece passes on only what is copied here, and its
        // own timing is dropped.
        CyberCard::ArmorInfo entry;
        entry.startTime = float(timeline.size()) * 1.6f + 1.0f;
        entry.endTime = entry.startTime + 0.88f;
        entry.armorPre = piece.armorPre;
        entry.armorType = slot;
        entry.onlyHyrid = piece.onlyHyrid;
        timeline.push_back(entry);
    }
}

// Does nothing if either card is missing, and leaves finalTime as it was. The two must be
// different cards, since appending to the list being walked would invalidate the loop.
void HybridArmor::AddArmorInfos(Ref<CyberCard> hybridCard, Ref<CyberCard> sourceCard, ArmorType armorType) {
    if (hybridCard && sourceCard) AppendSlotPieces(hybridCard->armorInfos, *sourceCard, armorType);
}

void HybridArmor::StartHybrid() {
    Morvane& device = *Morvane::instance;
    if (!device.curChar) return;
    // As a card's insertion is refused: a sequence under way plays the current card, read anew
    // at each of its steps, and the blade's taking holds the stage.
    const Xtb* blade = Xtb::instance.get();
    if (device.morvaneState == MorvaneState::loadingArmor || (blade && blade->img && blade->img->activeInHierarchy()))
        return;
    const CyberCard* pattern = hybridCardPre->GetComponent<CyberCard>();
    if (!pattern) {
        Log::Error("hybridCardPre '" + hybridCardPre->name + "' has no CyberCard", this);
        return;
    }
    // The timeline first: an empty one must not push the current card out for nothing.
    std::vector<CyberCard::ArmorInfo> timeline = pattern->armorInfos;
    // This order, not the enum's, decides when pieces appear: hands, arms, xiong, then legs. With
    // one piece per slot and none from the template, the seventh starts at 6 * 1.6 + 1.0 = 10.6 s.
    for (ArmorType slot : {ArmorType::lefthand, ArmorType::righthand, ArmorType::leftarm, ArmorType::rightarm,
                           ArmorType::xiong, ArmorType::leftdownleg, ArmorType::rightdownleg})
        if (const CyberCard* source = SlotCard(slot).get()) AppendSlotPieces(timeline, *source, slot);
    if (timeline.empty()) {
        Log::Info("hybrid armour: no slot card has a piece for its slot", this);
        return;
    }
    // The timeline was copied from the template and goes to the clone, so the template's own list
    // stays unchanged for the next hybrid.
    CyberCard& hybrid = *stage().Clone(*hybridCardPre)->GetComponent<CyberCard>();
    hybrid.armorInfos = std::move(timeline);
    // back() needs the non-empty timeline ensured above. A single slot piece ends at 1.88 s and
    // gives a final time of 2.38 s.
    hybrid.finalTime = hybrid.armorInfos.back().endTime + 0.5f;
    hybrid.targetoffArmorEffect = offEffect;
    SoundManager::instance->PlaySound("Audio/Xcap2", 1);
    device.ArmorActice();
}

}  // namespace ts
