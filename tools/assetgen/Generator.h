#pragma once
// Follows a recipe book into a stage folder: every picture, sound, voice line and video.
#include <filesystem>
#include <string>
#include <vector>

#include "Recipe.h"

namespace assetgen {

struct Report {
    int written = 0;
    int unchanged = 0;               // made again, the same bytes as the file there: left as it was
    int kept = 0;                    // an author's file holds the resource path
    int failed = 0;                  // a recipe the generator could not follow
    int spoken = 0, toned = 0;       // voice lines by espeak-ng, and by tones in its place
    std::vector<std::string> notes;  // one line per kept or failed asset, in recipe order
};

// Runs the recipes on `jobs` threads (0: one per processor, at most 16). The files written do
// not depend on the number of threads or on their order.
Report Generate(const RecipeBook& book, const std::filesystem::path& stageFolder, int jobs = 0);

}  // namespace assetgen
