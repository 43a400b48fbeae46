#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ts {

class Component;
class Stage;

// An edit of stage.json taken by a stage being designed without rebuilding it: when the file
// changed in nothing but the values of some components' fields (the same objects with the same
// names, keys and places, the same components of the same types), those values are loaded into
// the live components and each of them gets its settings-edited call, as an editor's inspector
// would give it.
class SettingsEdits {
public:
    // The edits from `before` (the file the stage shows) to `after`; false when they differ in
    // anything else, or a field goes back to its default by leaving the file: only a rebuild
    // shows that. Both files are whole stage files that load without an error.
    bool Find(const Stage& stage, const nlohmann::json& before, const nlohmann::json& after);
    size_t count() const { return edits_.size(); }

    // Loads the new values and calls Stage::SettingsEdited on each edited component; false when
    // one of them has no reaction to its settings being edited (its type defines none, or it is
    // not active at design time): then the stage must be rebuilt to show the edit.
    bool Apply(Stage& stage, const std::string& file, const std::filesystem::path& folder);

    struct Edit {
        Component* component;
        std::string pointer;               // of its entry in the file
        std::vector<std::pair<std::string, nlohmann::json>> changed;  // its fields' new values
    };

private:
    std::vector<Edit> edits_;
};

}  // namespace ts
