/*
 * Stamps each fired trigger with the stage clock and the object's path, and filters the list by
 * that path on request.
 */
#include "anim/TriggerLog.h"

#include "core/Stage.h"
#include "reflect/FieldTraits.h"

namespace ts {

TriggerLog& TriggerLog::Of(Stage& stage) {
    if (TriggerLog* existing = stage.service<TriggerLog>()) return *existing;
    return stage.SetService(std::make_unique<TriggerLog>(stage));
}

void TriggerLog::Record(const GameObject& object, std::string_view trigger) {
    const Clock& clock = stage_.clock();
    records_.push_back({clock.frameCount(), clock.time(), DescribeObject(&object), std::string(trigger)});
}

std::vector<std::string> TriggerLog::Fired(std::string_view object) const {
    std::vector<std::string> out;
    // An empty `object` matches every record; otherwise the whole path must be equal, not just its
    // beginning.
    for (const TriggerRecord& r : records_)
        if (object.empty() || r.object == object) out.push_back(r.trigger);
    return out;
}

}  // namespace ts
