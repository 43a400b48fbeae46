#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// The known name nearest to `name` (edit distance, ignoring case), when it is near enough to be
// a slip of the keyboard; empty otherwise.
std::string_view NearestName(std::string_view name, const std::vector<std::string_view>& known);
// " (did you mean 'x'?)" for NearestName; empty when there is none.
std::string SuggestName(std::string_view name, const std::vector<std::string_view>& known);

}  // namespace ts
