#pragma once
#include <string>
#include <vector>

#include "Tip.h"

#include "core/Component.h"

namespace ts {

// A card the user takes and inserts into the device.
class CyberCard : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::string Trans2;  // second form code; "Xzdun" offers the rampage mode
    std::vector<Tip::AudioContent> audioClipsV;
    int vIndex = 0;

    void PlayCardVoice();

protected:
    void OnCreate() override;  // becomes the device's current card
};

}  // namespace ts
