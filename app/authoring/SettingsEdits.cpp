/*
 * Decides whether two versions of a stage file differ only in component field values, and loads
 * such values into the live components. Find walks the live objects and both JSON trees in step,
 * matching them by position, and records each changed component with its new values. Apply then
 * works from that record, so it needs a Find that returned true and the same components still
 * alive.
 */
#include "authoring/SettingsEdits.h"

#include "core/Stage.h"
#include "reflect/JsonText.h"
#include "reflect/LoadContext.h"

namespace ts {
namespace {

using Json = nlohmann::json;

// Stands in for a missing member. Being an empty array, it lets an absent "components" or
// "children" count as a list of size 0, equal to one written as [].
const Json kNone = Json::array();

const Json& Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? kNone : *it;
}

// The objects of a stage list that its file holds: what a component made for the moment is not
// written in it.
std::vector<Transform*> Kept(const std::vector<Transform*>& list) {
    std::vector<Transform*> kept;
    for (Transform* t : list)
        if (!t->gameObject().transient) kept.push_back(t);
    return kept;
}

// Stops at the first difference that is not a field value. Edits found before that stay in `out_`,
// so the list means something only when the walk returns true.
class Differ {
public:
    explicit Differ(std::vector<SettingsEdits::Edit>& out) : out_(out) {}

    bool Objects(const std::vector<Transform*>& list, const Json& before, const Json& after, const std::string& at) {
        const std::vector<Transform*> kept = Kept(list);
        if (!before.is_array() || !after.is_array() || before.size() != after.size() || kept.size() != after.size())
            return false;
        for (size_t i = 0; i < kept.size(); ++i)
            if (!Object(kept[i]->gameObject(), before[i], after[i], at + "/" + std::to_string(i))) return false;
        return true;
    }

private:
    bool Object(GameObject& go, const Json& before, const Json& after, const std::string& at) {
        // Both sides are walked because a key may stand in only one of them: going through `after`
        // alone would miss a key that was removed.
        for (const Json* j : {&before, &after})
            for (auto& [key, value] : j->items())
                if (key != "components" && key != "children" && Member(before, key.c_str()) != Member(after, key.c_str()))
                    return false;
        const Json& was = Member(before, "components");
        const Json& is = Member(after, "components");
        // The first component of an object is its transform, which the file does not list.
        if (was.size() != is.size() || go.components().size() != is.size() + 1) return false;
        // Entry i of the file is live component i + 1, so two entries need three live components.
        // The pointer keeps the file's index, as in "/objects/2/components/0".
        for (size_t i = 0; i < is.size(); ++i)
            if (!ComponentEntry(*go.components()[i + 1], was[i], is[i], at + "/components/" + std::to_string(i)))
                return false;
        return Objects(go.transform().children(), Member(before, "children"), Member(after, "children"),
                       at + "/children");
    }

    bool ComponentEntry(Component& c, const Json& before, const Json& after, const std::string& at) {
        if (before == after) return true;
        if (Member(before, "type") != Member(after, "type") || Member(before, "enabled") != Member(after, "enabled"))
            return false;
        std::vector<std::pair<std::string, Json>> changed;
        for (auto& [key, value] : before.items())
            if (!after.contains(key)) return false;  // back to its default: the file no longer says what that is
        for (auto& [key, value] : after.items())
            if (Member(before, key.c_str()) != value) changed.emplace_back(key, value);
        out_.push_back({&c, at, std::move(changed)});
        return true;
    }

    std::vector<SettingsEdits::Edit>& out_;
};

}  // namespace

bool SettingsEdits::Find(const Stage& stage, const Json& before, const Json& after) {
    edits_.clear();
    Differ differ(edits_);
    for (const Json* j : {&before, &after})
        for (auto& [key, value] : j->items())
            if (key != "templates" && key != "objects" && Member(before, key.c_str()) != Member(after, key.c_str()))
                return false;
    return differ.Objects(stage.templates(), Member(before, "templates"), Member(after, "templates"), "/templates") &&
           differ.Objects(stage.roots(), Member(before, "objects"), Member(after, "objects"), "/objects");
}

// Works in three passes: values, then deferred references, then the settings-edited calls, so that
// a component reacts only when the values of the others are in as well. On false the new values
// stay loaded.
bool SettingsEdits::Apply(Stage& stage, const std::string& file, const std::filesystem::path& folder) {
    LoadContext ctx(stage, file, folder);
    for (const Edit& e : edits_) {
        const TypeInfo& type = e.component->type();
        for (const auto& [key, value] : e.changed) {
            const TypeInfo* level = nullptr;
            if (const FieldInfo* f = type.FindField(key, &level))
                f->load(level->self(*e.component), value, ctx, e.pointer + PointerStep(key));
        }
    }
    ctx.RunDeferred();  // references, once every value is in
    bool reacted = true;
    // The call stands before `&& reacted` so that it is made for each edit, even after an earlier
    // component had no reaction.
    for (const Edit& e : edits_) reacted = stage.SettingsEdited(*e.component) && reacted;
    return reacted;
}

}  // namespace ts
