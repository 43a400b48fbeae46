/*
 * Builds a stage's objects and components from its JSON, noting each problem with its place in the
 * document and going on where it can. LoadStage opens the pack if there is one, reads stage.json
 * and hands the text to LoadStageText, which parses it, installs the ResourceRoot and runs one
 * Reader over the templates and then the scene objects. Objects and Object call each other down
 * the tree, and all of them report through one shared LoadContext. The closing order matters:
 * deferred work runs once everything exists, the component checks follow, and the errors are
 * copied out last. Only an unreadable file, a bad pack or text that is not a JSON object ends the
 * load early.
 */
#include "content/StageLoader.h"

#include <unordered_map>

#include "content/FileCheck.h"
#include "content/PackedStage.h"
#include "content/ResourceRoot.h"
#include "core/RectTransform.h"
#include "core/Stage.h"
#include "reflect/FieldTraits.h"
#include "reflect/JsonText.h"
#include "reflect/NearestName.h"
#include "runtime/Log.h"

namespace fs = std::filesystem;

namespace ts {
namespace {

// Used only to suggest a name for an unknown key. The keys are handled in Reader::Object, so a key
// added there belongs here too.
const std::vector<std::string_view> kObjectKeys = {"name",  "tag",  "active",   "position",  "rotation",
                                                   "scale", "rect", "children", "components"};
const std::vector<std::string_view> kRectKeys = {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"};

// One Reader serves the templates and the scene objects of a load, so the object limit and the
// list of components to check span both.
class Reader {
public:
    explicit Reader(LoadContext& ctx) : ctx_(ctx) {}

    // Loads one list, found at the JSON pointer `w`. The top lists pass a null parent and depth 1;
    // Object comes back here for children with the depth one higher.
    void Objects(const Json& list, const std::string& w, Transform* parent, bool templates, int depth = 1) {
        if (!list.is_array()) {
            ctx_.Error(w, "expected a list of objects, got " + JsonTypeName(list));
            return;
        }
        // Bounds the recursion between Objects and Object, whatever the file holds.
        if (depth > kMaxObjectDepth) {
            ctx_.Error(
                w, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels here; these are left out");
            return;
        }
        // A list that is too long is reported and then cut, not refused.
        if (list.size() > kMaxChildren)
            ctx_.Error(w, std::to_string(list.size()) + " objects in one list; the first " +
                              std::to_string(kMaxChildren) + " are loaded");
        // A path takes the first object of a name: a second one of the same name would be found
        // by nothing.
        std::unordered_map<std::string_view, std::string> named;
        for (size_t i = 0; i < std::min(list.size(), kMaxChildren); ++i) {
            const std::string ow = w + "/" + std::to_string(i);
            // An object left out claims no name, so a later one of that name counts as the first.
            // One that was loaded surely has a "name" string, which the next line needs.
            if (!Object(list[i], ow, parent, templates, depth)) continue;
            // A reference into the document, not a copy: the keys of `named` are views of these
            // strings and must outlive the loop.
            const std::string& name = list[i]["name"].get_ref<const std::string&>();
            // emplace keeps the entry already there. With the names A, B, A in /objects, the error
            // is placed at /objects/2/name and points to /objects/0; a third A would point there
            // as well.
            const auto [first, unique] = named.emplace(name, ow);
            if (!unique)
                ctx_.Error(ow + "/name", "'" + Excerpt(name) + "' names another object of this list too, at " +
                                             ctx_.Place(first->second) + "; a path finds only that one");
        }
    }

    // The checks of every component loaded, once all of them exist and references are resolved.
    void CheckComponents() {
        // Runs the checks of the component's own type first, then those of each base type up the
        // chain.
        for (const auto& [c, where] : loaded_)
            for (const TypeInfo* t = &c->type(); t; t = t->base)
                for (const auto& check : t->checks) check(*c, ctx_, where);
    }

private:
    // False when it is left out.
    bool Object(const Json& j, const std::string& w, Transform* parent, bool asTemplate, int depth) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected an object, got " + JsonTypeName(j));
            return false;
        }
        // Must come before the name is read below, which relies on a string being there.
        if (!LoadsAsObject(j)) {
            ctx_.Error(w, "an object needs a \"name\" string");
            return false;
        }
        std::string name = j["name"].get<std::string>();
        if (name.size() > kMaxNameBytes) {
            ctx_.Error(w + "/name", "a name of " + std::to_string(name.size()) + " bytes; at most " +
                                        std::to_string(kMaxNameBytes) + " are taken, so the object is left out");
            return false;
        }
        // Counted before the object is made, and only for objects that passed the tests above. The
        // first one over the limit is reported and the rest are dropped silently, so a huge file
        // gives one error instead of thousands. The children of a dropped object are not read.
        if (++objects_ > kMaxObjects) {
            if (objects_ == kMaxObjects + 1)
                ctx_.Error(w, "the stage holds more than " + std::to_string(kMaxObjects) +
                                  " objects; this one and those after it are left out");
            return false;
        }
        Stage& stage = ctx_.stage();
        // Asked before creation, because the kind of transform is settled when the object is made;
        // the cast for the "rect" key below rests on this.
        bool rect = j.contains("rect");
        GameObject* go = asTemplate ? stage.CreateTemplate(name, rect) : stage.CreateObject(name, parent, rect);
        Transform& t = go->transform();

        for (auto& [key, val] : j.items()) {
            std::string kw = w + PointerStep(key);
            // The name is already taken; components and children wait until after the loop, when
            // the object's own tag, active state and transform have been set, whatever the order
            // of the keys.
            if (key == "name" || key == "children" || key == "components") continue;
            if (key == "tag") {
                LoadField(go->tag, val, ctx_, kw);
            } else if (key == "active") {
                bool on = true;
                LoadField(on, val, ctx_, kw);
                go->SetActive(on);
            } else if (key == "position") {
                // Starts from the value in force, so whatever LoadField leaves untouched keeps it.
                Vector3 p = t.localPosition();
                LoadField(p, val, ctx_, kw);
                t.setLocalPosition(p);
            } else if (key == "rotation") {
                Vector3 e;
                LoadField(e, val, ctx_, kw);
                t.setLocalEulerAngles(e);
            } else if (key == "scale") {
                Vector3 s = t.localScale();
                LoadField(s, val, ctx_, kw);
                t.setLocalScale(s);
                // Kept (an animation may grow it from nothing), but never shown as it is.
                if (s.x == 0 || s.y == 0)
                    ctx_.Warning(kw, "a scale of 0 leaves the object and its children without a size; it is not "
                                     "shown until something scales it");
            } else if (key == "rect") {
                // The cast holds because an object with a "rect" key was created with a
                // RectTransform.
                Rect(static_cast<RectTransform&>(t), val, kw);
            } else {
                ctx_.Error(kw, "unknown object key" + SuggestName(key, kObjectKeys));
            }
        }
        if (j.contains("components")) Components(*go, j["components"], w + "/components");
        // Children are made with CreateObject even below a template: only the top entries of the
        // templates list go through CreateTemplate, and the parent ties the rest to them.
        if (j.contains("children")) Objects(j["children"], w + "/children", &t, false, depth + 1);
        return true;
    }

    void Rect(RectTransform& r, const Json& j, const std::string& w) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}");
            return;
        }
        // Each value is read from the rectangle, passed through LoadField and set again, so a key
        // that is not given leaves its property alone.
        for (auto& [key, val] : j.items()) {
            std::string kw = w + PointerStep(key);
            Vector2 v;
            if (key == "anchorMin") v = r.anchorMin();
            else if (key == "anchorMax") v = r.anchorMax();
            else if (key == "pivot") v = r.pivot();
            else if (key == "anchoredPosition") v = r.anchoredPosition();
            else if (key == "sizeDelta") v = r.sizeDelta();
            else {
                ctx_.Error(kw, "unknown rectangle key" + SuggestName(key, kRectKeys));
                continue;
            }
            LoadField(v, val, ctx_, kw);
            // Unknown keys have gone on to the next round by now, so the last branch can only be
            // sizeDelta.
            if (key == "anchorMin") r.setAnchorMin(v);
            else if (key == "anchorMax") r.setAnchorMax(v);
            else if (key == "pivot") r.setPivot(v);
            else if (key == "anchoredPosition") r.setAnchoredPosition(v);
            else r.setSizeDelta(v);
        }
        // Waits for the end of the loop, since the verdict needs the final anchors and these may
        // be read after sizeDelta.
        if (j.contains("sizeDelta")) NegativeSize(r, w + "/sizeDelta");
    }

    // Where the anchors of an axis meet, the size is sizeDelta's alone: below 0 it has none. (Apart,
    // a negative sizeDelta is a margin inside the parent, as usual.)
    void NegativeSize(const RectTransform& r, const std::string& w) {
        // Each axis is judged alone. With sizeDelta.x at -10, anchors of 0.5 and 0.5 give an
        // error, while anchors of 0 and 1 do not. The value stays set either way.
        const Vector2 size = r.sizeDelta(), min = r.anchorMin(), max = r.anchorMax();
        if (size.x < 0 && min.x == max.x)
            ctx_.Error(w, "a negative width: where the anchors meet on an axis, sizeDelta is the whole size");
        if (size.y < 0 && min.y == max.y)
            ctx_.Error(w, "a negative height: where the anchors meet on an axis, sizeDelta is the whole size");
    }

    void Components(GameObject& go, const Json& list, const std::string& w) {
        if (!list.is_array()) {
            ctx_.Error(w, "expected a list of components, got " + JsonTypeName(list));
            return;
        }
        // As with objects, the list is cut at the limit and the components before it still load.
        if (list.size() > kMaxComponents)
            ctx_.Error(w, std::to_string(list.size()) + " components on one object; the first " +
                              std::to_string(kMaxComponents) + " are loaded");
        for (size_t i = 0; i < std::min(list.size(), kMaxComponents); ++i) {
            std::string cw = w + "/" + std::to_string(i);
            const Json& j = list[i];
            // The form is tested apart from the type lookup, so that a component without a type
            // and one of an unknown type get different messages.
            if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
                ctx_.Error(cw, "a component needs a \"type\" string");
                continue;
            }
            std::string typeName = j["type"].get<std::string>();
            // Null also for a registered type that has no `create`; the suggestions below leave
            // such types out for the same reason.
            const TypeInfo* type = LoadsAsComponent(j);
            if (!type) {
                std::vector<std::string_view> known;
                for (const TypeInfo* t : TypeRegistry::All())
                    if (t->create) known.push_back(t->name);
                ctx_.Error(cw + "/type",
                           "unknown component type '" + Excerpt(typeName) + "'" + SuggestName(typeName, known));
                continue;
            }
            Component* c = go.AddComponent(*type);
            // Remembered for CheckComponents, which runs after both lists are read, so the
            // component has to stay alive until then.
            loaded_.emplace_back(c, cw);
            for (auto& [key, val] : j.items()) {
                std::string kw = cw + PointerStep(key);
                if (key == "type") continue;
                // Handled before the field lookup, as "type" is, so a component's own field of
                // either name can't be set from the file.
                if (key == "enabled") {
                    bool on = true;
                    LoadField(on, val, ctx_, kw);
                    c->enabled = on;
                    continue;
                }
                // FindField sets `level` to the type in the base chain that the field belongs to.
                // The load below needs it, because it gets the component as seen by that type, not
                // by the derived one.
                const TypeInfo* level = nullptr;
                const FieldInfo* f = type->FindField(key, &level);
                if (!f) {
                    std::vector<std::string_view> known;
                    type->ForEachField([&](const TypeInfo&, const FieldInfo& field) {
                        // A read-only field is not offered as a suggestion.
                        if (!field.readOnly) known.push_back(field.name);
                    });
                    ctx_.Error(kw, "'" + typeName + "' has no field named '" + Excerpt(key) + "'" +
                                      SuggestName(key, known));
                    continue;
                }
                f->load(level->self(*c), val, ctx_, kw);
            }
        }
    }

    LoadContext& ctx_;
    std::vector<std::pair<const Component*, std::string>> loaded_;  // with their places
    // Counts templates, scene objects and their children together, and goes on counting past the
    // limit.
    size_t objects_ = 0;
};

// Whose stage this is and which version: what a packed stage's manifest tells a player.
void About(LoadContext& ctx, const Json& about) {
    // Checks the form only and puts nothing into the stage. All three keys are optional: an empty
    // object passes.
    if (!about.is_object()) {
        ctx.Error("/about", "expected an object with \"name\", \"author\" and \"version\", got " + JsonTypeName(about));
        return;
    }
    for (auto& [key, val] : about.items()) {
        const std::string w = "/about" + PointerStep(key);
        if (key != "name" && key != "author" && key != "version")
            ctx.Error(w, "unknown key" + SuggestName(key, {"author", "name", "version"}));
        else if (!val.is_string())
            ctx.Error(w, "expected a string, got " + JsonTypeName(val));
    }
}

}  // namespace

// The name may be an empty string; only its presence and type count.
bool LoadsAsObject(const Json& j) { return j.is_object() && j.contains("name") && j["name"].is_string(); }

// Null stands for a malformed entry as well as for a type that can't be created. A caller that
// must tell them apart tests the form first, as Reader::Components does.
const TypeInfo* LoadsAsComponent(const Json& j) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) return nullptr;
    const TypeInfo* type = TypeRegistry::Find(j["type"].get<std::string>());
    return type && type->create ? type : nullptr;
}

// Returns with `loaded` set even if there are errors: they tell what was left out or looks wrong,
// while the rest of the stage is there. Text that does not parse, or whose root is not an object,
// returns before the stage is changed.
StageLoadResult LoadStageText(Stage& stage, std::string_view text, const std::string& file, const fs::path& folder) {
    StageLoadResult result;
    LoadContext ctx(stage, file, folder);
    Json root;
    std::string error;
    std::vector<std::string> repeated;
    if (!ParseJson(text, root, error, &repeated)) {
        ctx.Error("", error);
        result.errors = ctx.errors();
        return result;
    }
    if (!root.is_object()) {
        ctx.Error("", "expected an object with \"objects\" and \"templates\", got " + JsonTypeName(root));
        result.errors = ctx.errors();
        return result;
    }
    // From here on errors carry places in the document, so the context gets it before the first of
    // them.
    ctx.SetDocument(&root);
    for (const std::string& pointer : repeated)
        ctx.Error(pointer, "the key is given twice in one object; the last one is taken");
    // Set before any object is read, so the stage has its resource root while fields load. For a
    // pack, the root made here also holds it open after LoadStage lets go of its own pointer.
    stage.SetService(std::make_unique<ResourceRoot>(folder));
    Reader reader(ctx);
    for (auto& [key, val] : root.items()) {
        if (key == "templates")
            reader.Objects(val, "/templates", nullptr, true);
        else if (key == "objects")
            continue;  // after the templates, which scene objects may reference
        else if (key == "about")
            About(ctx, val);
        else
            ctx.Error(PointerStep(key), "unknown stage key" + SuggestName(key, {"about", "objects", "templates"}));
    }
    // Read after the loop even when "objects" comes first in the file, and with the same Reader,
    // so the limit counts on from the templates.
    if (root.contains("objects")) reader.Objects(root["objects"], "/objects", nullptr, false);
    // Comes after both lists, when every object that will be loaded exists, and before the checks,
    // which expect references to be resolved.
    ctx.RunDeferred();
    reader.CheckComponents();
    ctx.Finish();
    result.loaded = true;
    // Copied only now, so that it includes what the deferred work, the checks and Finish reported.
    result.errors = ctx.errors();
    result.warnings = ctx.warnings();
    return result;
}

StageLoadResult LoadStage(Stage& stage, const fs::path& folder) {
    fs::path file = folder / "stage.json";
    std::string text;
    std::shared_ptr<const PackedStage> pack;  // open while the stage is read; its resource root keeps it then
    // A regular file in place of a folder is taken as a pack; anything else goes straight to
    // reading stage.json.
    if (std::error_code ec; fs::is_regular_file(folder, ec))
        if (std::string problem; !(pack = PackedStage::Open(folder, problem))) {
            StageLoadResult r;
            r.errors.push_back(folder.string() + ": " + problem);
            Log::Error(r.errors.back());
            return r;
        }
    // For a pack this path is "<pack>/stage.json", which is why the pack has to be open by now. A
    // failure here returns with the stage untouched.
    if (std::string problem = ReadWholeFile(file, text); !problem.empty()) {
        StageLoadResult r;
        r.errors.push_back(file.string() + ": " + problem);
        Log::Error(r.errors.back());
        return r;
    }
    return LoadStageText(stage, text, file.string(), folder);
}

}  // namespace ts
