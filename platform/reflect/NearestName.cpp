/*
 * Finds the known name closest to a mistyped one by edit distance, and words it as a suggestion.
 * NearestName sets how far off a match may be and SuggestName only formats its answer.
 */
#include "reflect/NearestName.h"

#include <algorithm>
#include <cctype>

namespace ts {
namespace {

// Edit distance ignoring case, so that "FinalTime" finds "finalTime".
size_t Distance(std::string_view a, std::string_view b) {
    // One row serves the whole table: after pass i, row[j] is the distance from the first i
    // characters of `a` to the first j of `b`.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string_view NearestName(std::string_view name, const std::vector<std::string_view>& known) {
    // A name of up to 8 characters may be 2 edits away, one of 12 may be 4.
    const size_t within = std::max<size_t>(2, name.size() / 3);
    std::string_view best;
    size_t bestDistance = within + 1;
    // Ties keep the earlier name. An exact match is passed over, but one differing only in case
    // counts, at distance 0.
    for (std::string_view k : known)
        if (const size_t d = Distance(name, k); d < bestDistance && k != name) {
            best = k;
            bestDistance = d;
        }
    return best;
}

std::string SuggestName(std::string_view name, const std::vector<std::string_view>& known) {
    const std::string_view best = NearestName(name, known);
    return best.empty() ? std::string() : " (did you mean '" + std::string(best) + "'?)";
}

}  // namespace ts
