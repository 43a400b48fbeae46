#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ts {

// The bounds of a controller (docs/animation-format.md), each far beyond the demo's; what lies
// beyond one is left out, with an error.
inline constexpr size_t kMaxTriggers = 1'000;
inline constexpr size_t kMaxStates = 1'000;
inline constexpr size_t kMaxTransitions = 10'000;
inline constexpr size_t kMaxClips = 1'000;
inline constexpr size_t kMaxCurves = 1'000;  // in one clip, and as many events
inline constexpr size_t kMaxKeys = 10'000;   // in one curve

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
