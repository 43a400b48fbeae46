#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ts {

class Stage;

// Reads a component's field by path, through the reflection tables, as the JSON value the
// field saves to: "Morvane.morvaneState" (the first such component in the scene, in
// hierarchy order), "Device/Top:Button.interactable" (on that object), then ".name" into a
// record's field and "[i]" into a list's element: "CyberCard.armorList[0].startTime".
// False, with `error` saying which part does not resolve.
bool ReadField(const Stage& stage, std::string_view path, nlohmann::json& value, std::string& error);

// Equal as an expectation means: numbers within 1e-4 (relative above 1), lists and records
// element by element, anything else exactly.
bool SameValue(const nlohmann::json& actual, const nlohmann::json& expected);

}  // namespace ts
