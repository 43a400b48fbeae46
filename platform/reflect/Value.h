#pragma once
#include <memory>
#include <string>
#include <variant>

#include "runtime/Object.h"

namespace ts {

class Asset;

// The optional argument of an operation called by name (a hook, a delayed call). An asset
// argument comes from a stage file as its resource path and is loaded when the stage loads.
using Value = std::variant<std::monostate, bool, int, float, std::string, Handle, std::shared_ptr<Asset>>;

enum class ArgKind { none, boolean, integer, number, string, object, asset };

const char* ToString(ArgKind kind);
// "a bool argument", "an int argument", for messages.
std::string ArgumentPhrase(ArgKind kind);

}  // namespace ts
