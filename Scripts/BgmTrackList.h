#pragma once
#include <vector>

#include "SetAudioName.h"
#include "core/Component.h"

namespace ts {

// Next and previous for the music panel: chooses the entry after or before the one whose
// track the panel has, in the order of `entries`, round at the ends. Entries without a
// track (a file that is missing or broken) are passed over.
class BgmTrackList : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::vector<Ref<SetAudioName>> entries;

    void Next();
    void Previous();

private:
    void Step(int by);
};

}  // namespace ts
