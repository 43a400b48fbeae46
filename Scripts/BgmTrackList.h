#pragma once
#include <vector>

#include "SetAudioName.h"
#include "core/Component.h"
#include "math/Color.h"

namespace ts {

// Next and previous for the music panel: chooses the entry after or before the one whose
// track the panel has, in the order of `entries`, round at the ends. Entries without a
// track (a file that is missing or broken) are passed over.
class BgmTrackList : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::vector<Ref<SetAudioName>> entries;
    Color currentColor{1, 0.78f, 0.3f, 1};  // the entry of the track the panel has, tinted so

    void Next();
    void Previous();

protected:
    void OnFrame() override;  // marks the current track's entry

private:
    void Step(int by);
    std::vector<Color> own_;  // each entry's colour as the stage gave it
};

}  // namespace ts
