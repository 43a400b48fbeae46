#pragma once
#include <string>

#include "core/Component.h"
#include "runtime/Ref.h"

namespace ts {

class Slider;
class Text;

// Writes a slider's place into a label as it moves: `prefix` and then the percent of the way
// from its least to its most value ("VOLUME 70%"), so the value is read while it is dragged.
class SliderValueLabel : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Slider> slider;
    Ref<Text> label;
    std::string prefix;

protected:
    void OnFrame() override;
};

}  // namespace ts
