#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ts {

class AnimatorController;
class LoadContext;
class Stage;

// Reads a controller from its JSON text (docs/animation-format.md). Each problem is reported
// through `ctx` as "file: /json/pointer: message" and leaves out the part it is in; null when
// nothing playable is left (broken JSON, no state).
std::shared_ptr<AnimatorController> ReadAnimatorController(std::string_view text, LoadContext& ctx);

// The Resources decoder for the controller files of `stage`.
std::shared_ptr<AnimatorController> DecodeAnimatorController(Stage& stage, const std::filesystem::path& file,
                                                             std::string& error);

}  // namespace ts
