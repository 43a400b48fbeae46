#pragma once
#include <string>
#include <variant>

#include "core/Object.h"

namespace ts {

// The optional argument of an operation called by name (a hook, a delayed call).
using Value = std::variant<std::monostate, bool, int, float, std::string, Handle>;

enum class ArgKind { none, boolean, integer, number, string, object };

const char* ToString(ArgKind kind);

}  // namespace ts
