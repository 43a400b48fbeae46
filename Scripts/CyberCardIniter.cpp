/*
 * Works through the device's shared curCard, which is how one press handler serves both a tap and
 * a drag. InitCard returns no result, so OnDrag remembers curCard, calls InitCard and compares
 * afterwards to learn whether a new card came out. If one did, the running pointer is handed to
 * that card.
 */
#include "CyberCardIniter.h"

#include "CyberCard.h"
#include "HybridArmor.h"
#include "Morvane.h"
#include "SoundManager.h"
#include "core/Stage.h"
#include "input/PointerInput.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& CyberCardIniter::StaticType() {
    static const TypeInfo t = TypeBuilder<CyberCardIniter>("CyberCardIniter")
                                  .Field("targetCard", &CyberCardIniter::targetCard)
                                  .Field("targetoffArmorEffect", &CyberCardIniter::targetoffArmorEffect)
                                  .Op("InitCard", &CyberCardIniter::InitCard)
                                  .Build();
    return t;
}
const TypeInfo& CyberCardIniter::type() const { return StaticType(); }
TS_REGISTER_TYPE(CyberCardIniter)

void CyberCardIniter::InitCard() {
    Morvane& device = *Morvane::instance;
    if (device.morvaneState == MorvaneState::loadingArmor) return;
    HybridArmor* composer = HybridArmor::instance.get();
    if (composer && composer->panel && composer->panel->activeInHierarchy()) {
        composer->SetCard(targetCard->GetComponent<CyberCard>());
        return;
    }
    GameObject* card = stage().Clone(*targetCard, device.cardPos.get());
    if (CyberCard* c = card->GetComponent<CyberCard>()) c->targetoffArmorEffect = targetoffArmorEffect;
    SoundManager::instance->PlaySound("Audio/cardapp", 1);
}

void CyberCardIniter::OnDrag(const PointerEvent& e) {
    // Later events of the same drag stop here; otherwise they would run InitCard again.
    if (!e.dragStart) return;
    Morvane& device = *Morvane::instance;
    const Ref<CyberCard> before = device.curCard;
    InitCard();
    CyberCard* card = device.curCard.get();
    PointerInput* pointers = PointerInput::Of(stage());
    // curCard stays the same when InitCard returns early during armour loading or fills the
    // composer's slot; the pointer then stays with this entry.
    if (!card || card == before.get() || !pointers) return;  // nothing new came out
    card->TakeAtOnce();
    pointers->HandOver(e.pointerId, card->gameObject());
}

}  // namespace ts
