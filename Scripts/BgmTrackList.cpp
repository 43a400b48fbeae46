/*
 * Finds the current track afresh on every call by comparing clip pointers with the clip of the
 * panel's audio source. No index is kept, so a track chosen elsewhere is followed too. OnFrame
 * uses the match for tinting, Step as the place to count from.
 */
#include "BgmTrackList.h"

#include "BgmPanel.h"
#include "reflect/TypeBuilder.h"
#include "ui/Graphic.h"

namespace ts {

const TypeInfo& BgmTrackList::StaticType() {
    static const TypeInfo t = TypeBuilder<BgmTrackList>("BgmTrackList")
                                  .Field("entries", &BgmTrackList::entries)
                                  .Field("currentColor", &BgmTrackList::currentColor)
                                  .Op("Next", &BgmTrackList::Next)
                                  .Op("Previous", &BgmTrackList::Previous)
                                  .Build();
    return t;
}
const TypeInfo& BgmTrackList::type() const { return StaticType(); }
TS_REGISTER_TYPE(BgmTrackList)

void BgmTrackList::OnFrame() {
    const Ref<BgmPanel>& panel = BgmPanel::instance;
    const AudioClip* current = panel && panel->bgmSource ? panel->bgmSource->clip.get() : nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        Graphic* g = entries[i] ? entries[i]->GetComponent<Graphic>() : nullptr;
        // Runs once per index, before the first tint, so the stage's colour is what gets kept. A
        // null entry stores white to keep the two lists aligned.
        if (own_.size() <= i) own_.push_back(g ? g->color : Color::white());
        if (g) g->color = current && entries[i]->audioClip.get() == current ? currentColor : own_[i];
    }
}

void BgmTrackList::Next() { Step(1); }
void BgmTrackList::Previous() { Step(-1); }

void BgmTrackList::Step(int by) {
    const Ref<BgmPanel>& panel = BgmPanel::instance;
    if (!panel || entries.empty()) return;
    const auto n = int(entries.size());
    const AudioClip* current = panel->bgmSource ? panel->bgmSource->clip.get() : nullptr;
    int at = by > 0 ? -1 : n;  // with no entry's track: the first, or the last
    for (int i = 0; i < n; ++i)
        if (entries[size_t(i)] && current && entries[size_t(i)]->audioClip.get() == current) at = i;
    for (int k = 1; k <= n; ++k) {
        // Wraps both ways: with n = 4, at = 0 and by = -1, the first try is (-1 % 4 + 4) % 4 = 3.
        // At k = n a known current entry comes up itself, after the others.
        const Ref<SetAudioName>& entry = entries[size_t(((at + by * k) % n + n) % n)];
        if (entry && entry->audioClip) {
            entry->ToChangeBgm();
            return;
        }
    }
}

}  // namespace ts
