/*
 * Compares two snapshots of a stage, taken at different times, and turns the difference into edits
 * of the JSON text the first one belongs to. Begin reads the file, and Follow pairs its entries
 * with the live objects and components, keeping the text, the JSON pointers and the base snapshot
 * together. Patch takes a second snapshot and lets Differ record edits on a JsonEdit; Save writes
 * the result and calls Follow again. Handles join the snapshots to each other and to the pointers,
 * so Begin must run while the stage still matches its file.
 */
#include "authoring/StageSave.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "authoring/JsonEdit.h"
#include "content/AtomicWrite.h"
#include "content/FileCheck.h"
#include "content/StageLoader.h"
#include "core/RectTransform.h"
#include "core/Stage.h"
#include "reflect/JsonText.h"
#include "reflect/TypeInfo.h"
#include "ui/Canvas.h"

namespace fs = std::filesystem;

namespace ts {
namespace {

using OJson = nlohmann::ordered_json;

// Index in the high half, generation in the low: index 3 with generation 2 gives 0x300000002.
// Snapshots and pointers are both looked up by this key, so an object that has an old index but
// another generation counts as a new one.
uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

// What the file says of one component or object, as the stage has it now: every key a stage
// file may give, whether the file gives it or not.
struct ComponentState {
    Handle handle;
    const TypeInfo* type = nullptr;
    OJson fields;  // "enabled", then each field the type loads, by name
};
struct ObjectState {
    Handle handle;
    std::string name;
    OJson keys;  // tag, active, position, rotation, scale, rect
    std::vector<ComponentState> components;
    std::vector<ObjectState> children;
};
struct SceneState {
    std::vector<ObjectState> templates, objects;
};

OJson Vec(Vector2 v) { return OJson::array({v.x, v.y}); }
OJson Vec(Vector3 v) { return OJson::array({v.x, v.y, v.z}); }

// Live components and the fresh ones in DefaultsOf both go through here, so their values come in
// the same JSON form and can be compared directly. Read-only fields are left out and so take no
// part in the comparison.
OJson FieldsOf(const Component& c) {
    OJson f = OJson::object();
    f["enabled"] = bool(c.enabled);
    Component& mutableC = const_cast<Component&>(c);  // save() only reads
    c.type().ForEachField([&](const TypeInfo& level, const FieldInfo& field) {
        if (!field.readOnly) f[field.name] = OJson(field.save(level.self(mutableC)));
    });
    return f;
}

bool IsRootCanvas(const GameObject& go) {
    const Canvas* c = go.GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

// The set of keys depends on the transform: a plain object gives position, rotation and scale, a
// rectangle gives rotation, scale and rect, a root canvas only tag and active. Differ goes through
// the keys of the newer snapshot, so a key left out here is not written.
OJson KeysOf(const GameObject& go) {
    const Transform& t = go.transform();
    OJson k = OJson::object();
    k["tag"] = go.tag;
    k["active"] = go.activeSelf();
    const auto* r = dynamic_cast<const RectTransform*>(&t);
    // A root canvas's rectangle, scale and turn follow the screen it is drawn on: not the file's.
    if (r && IsRootCanvas(go)) return k;
    if (!r) k["position"] = Vec(t.localPosition());  // a rectangle's follows from its anchors
    k["rotation"] = Vec(t.localEulerAngles());
    k["scale"] = Vec(t.localScale());
    if (r)
        k["rect"] = {{"anchorMin", Vec(r->anchorMin())},
                     {"anchorMax", Vec(r->anchorMax())},
                     {"pivot", Vec(r->pivot())},
                     {"anchoredPosition", Vec(r->anchoredPosition())},
                     {"sizeDelta", Vec(r->sizeDelta())}};
    return k;
}

ObjectState Snap(const GameObject& go) {
    ObjectState s;
    s.handle = go.handle();
    s.name = go.name;
    s.keys = KeysOf(go);
    const auto& cs = go.components();
    for (size_t i = 1; i < cs.size(); ++i)  // [0] is the transform, which the object's keys give
        s.components.push_back({cs[i]->handle(), &cs[i]->type(), FieldsOf(*cs[i])});
    for (const Transform* child : go.transform().children())
        if (!child->gameObject().transient) s.children.push_back(Snap(child->gameObject()));
    return s;
}

std::vector<ObjectState> SnapAll(const std::vector<Transform*>& list) {
    std::vector<ObjectState> out;
    for (const Transform* t : list)
        if (!t->gameObject().transient) out.push_back(Snap(t->gameObject()));
    return out;
}

SceneState Snapshot(const Stage& stage) { return {SnapAll(stage.templates()), SnapAll(stage.roots())}; }

// Where each object and component of the stage stands in the file, by JSON pointer, found by
// walking the file as the loader does.
using Pointers = std::unordered_map<uint64_t, std::string>;

// Pairs the entries the loader accepts, in order, with the stage's objects that are not transient.
// A skipped entry gets no pointer but still counts in the index: if the middle one of three is
// skipped, the others stand at /objects/0 and /objects/2. A name or component type that differs
// stops the walk with an error; out may then be partly filled, and Follow throws it away.
bool MapObjects(const nlohmann::json& list, const std::string& at, const std::vector<Transform*>& stageList,
                Pointers& out, std::string& error, int depth) {
    if (!list.is_array() || depth > kMaxObjectDepth) return true;  // the loader made nothing of it
    std::vector<const GameObject*> live;
    for (const Transform* t : stageList)
        if (!t->gameObject().transient) live.push_back(&t->gameObject());
    size_t k = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& j = list[i];
        if (!LoadsAsObject(j)) continue;
        const std::string p = at + "/" + std::to_string(i);
        if (k >= live.size() || live[k]->name != j["name"].get<std::string>()) {
            error = p + " is not the stage's object there";
            return false;
        }
        const GameObject& go = *live[k++];
        out[Key(go.handle())] = p;
        if (j.contains("components") && j["components"].is_array()) {
            const nlohmann::json& cl = j["components"];
            size_t c = 1;
            for (size_t n = 0; n < cl.size(); ++n) {
                if (!LoadsAsComponent(cl[n])) continue;
                if (c >= go.components().size() || go.components()[c]->type().name != cl[n]["type"].get<std::string>()) {
                    error = p + "/components/" + std::to_string(n) + " is not the stage's component there";
                    return false;
                }
                out[Key(go.components()[c++]->handle())] = p + "/components/" + std::to_string(n);
            }
        }
        if (j.contains("children") &&
            !MapObjects(j["children"], p + "/children", go.transform().children(), out, error, depth + 1))
            return false;
    }
    return true;
}

size_t LastIndex(const std::string& pointer) { return std::stoul(pointer.substr(pointer.rfind('/') + 1)); }

// The changes between two states of the stage, as edits of the file's text.
class Differ {
public:
    Differ(const Pointers& pointers, JsonEdit& edit) : pointers_(pointers), edit_(edit) {}

    // The empty owner is the document root. Both lists are walked even if the first one set
    // error_; edits recorded by then are dropped, since Patch returns without applying them.
    bool Scene(const SceneState& before, const SceneState& after, std::string& error) {
        Children("", "templates", before.templates, after.templates);
        Children("", "objects", before.objects, after.objects);
        error = error_;
        return error_.empty();
    }
    size_t changes() const { return changes_; }

private:
    const std::string* PointerOf(Handle h) const {
        auto it = pointers_.find(Key(h));
        return it == pointers_.end() ? nullptr : &it->second;
    }

    // A member of the object at `owner` went from `before` to `after`.
    void Member(const std::string& owner, const std::string& key, const OJson& before, const OJson& after) {
        if (before == after) return;
        const std::string p = owner + JsonEdit::PointerStep(key);
        // A key the text leaves out is added beside the others: a tag going from "" to "door" on
        // an object written without one becomes a new member. One that is there is narrowed down
        // by Value.
        if (!edit_.Has(p)) {
            edit_.AddMember(owner, key, JsonEdit::Compact(after));
            ++changes_;
        } else {
            Value(p, before, after);
        }
    }

    // Down to the smallest part that changed, where the text has the same shape.
    void Value(const std::string& p, const OJson& before, const OJson& after) {
        if (before == after) return;
        if (before.is_object() && after.is_object() && edit_.IsObject(p)) {
            for (const auto& [k, v] : after.items()) Member(p, k, before.contains(k) ? before[k] : OJson(), v);
            return;
        }
        // A shorter list in the text ([x, y] for a position) takes the change when what it
        // leaves out did not change.
        if (before.is_array() && after.is_array() && before.size() == after.size() && edit_.IsArray(p) &&
            edit_.Size(p) <= after.size()) {
            // With [1, 2] in the text, a change from [1, 2, 0] to [1, 5, 0] replaces only element
            // 1. If the third number had become 3, the short list could not express it, and the
            // whole value would be replaced by [1, 5, 3].
            const size_t written = edit_.Size(p);
            bool restSame = true;
            for (size_t i = written; i < after.size(); ++i) restSame = restSame && before[i] == after[i];
            if (restSame) {
                for (size_t i = 0; i < written; ++i) Value(p + "/" + std::to_string(i), before[i], after[i]);
                return;
            }
        }
        edit_.Replace(p, JsonEdit::Compact(after));
        ++changes_;
    }

    // Sorts the entries of one list into gone, kept and new by handle, for objects and components
    // alike. Kept entries go to recurse, new ones to makeText, and additions and removals are
    // handed to JsonEdit together at the end. A refusal sets error_ and returns early. Indices
    // taken from pointers are positions in the text as it was loaded or last saved, not in before
    // or after.
    template <class S, class MakeText, class Recurse>
    void List(const std::string& owner, const std::string& key, const std::vector<S>& before,
              const std::vector<S>& after, MakeText makeText, Recurse recurse) {
        std::unordered_map<uint64_t, size_t> beforeAt;
        for (size_t i = 0; i < before.size(); ++i) beforeAt[Key(before[i].handle)] = i;
        std::unordered_set<uint64_t> inAfter;
        for (const S& a : after) inAfter.insert(Key(a.handle));
        const std::string arrayPointer = owner + JsonEdit::PointerStep(key);
        const size_t textSize = edit_.IsArray(arrayPointer) ? edit_.Size(arrayPointer) : 0;
        // One flag for each entry of the text, true until its object is known to be gone. Entries
        // the loader skipped have no handle, so nothing clears their flags and they survive.
        std::vector<bool> keep(textSize, true);
        bool changed = false;
        for (const S& b : before)
            if (!inAfter.count(Key(b.handle))) {
                if (const std::string* p = PointerOf(b.handle); p && LastIndex(*p) < textSize) keep[LastIndex(*p)] = false;
                changed = true;
            }
        // New entries go before the next entry that stays, or at the end.
        std::map<size_t, std::vector<std::string>> newBefore;  // text index of that entry (textSize: the end)
        size_t lastKept = 0;
        bool anyKept = false;
        for (size_t i = 0; i < after.size(); ++i) {
            const S& a = after[i];
            auto it = beforeAt.find(Key(a.handle));
            if (it != beforeAt.end()) {
                // Kept entries must have rising positions in before. From [A, B, C] to [A, X, C]
                // they are 0 then 2, which passes; to [C, A] they are 2 then 0, which is refused.
                // Additions and removals alone do not trip this.
                if (anyKept && it->second < lastKept) {
                    error_ = "the order of the entries of " + arrayPointer + " changed; --save cannot write that";
                    return;
                }
                lastKept = it->second;
                anyKept = true;
                if (const std::string* p = PointerOf(a.handle)) recurse(*p, before[it->second], a);
                continue;
            }
            if (PointerOf(a.handle)) {
                error_ = "an entry of the file moved to " + arrayPointer + "; --save cannot write that";
                return;
            }
            // Looks ahead to the first later entry that stays. With A at 0 and B at 2 in the text
            // and [A, X, Y, B] on the stage, X and Y both land under 2, in that order; with
            // nothing staying after them they go under textSize.
            size_t at = textSize;
            for (size_t n = i + 1; n < after.size(); ++n)
                if (beforeAt.count(Key(after[n].handle))) {
                    if (const std::string* p = PointerOf(after[n].handle)) at = LastIndex(*p);
                    break;
                }
            newBefore[at].push_back(makeText(a));
            changed = true;
            ++changes_;
        }
        if (!changed) return;
        if (edit_.Has(arrayPointer) && !edit_.IsArray(arrayPointer)) {
            error_ = arrayPointer + " is not a list in the file; --save cannot add to it";
            return;
        }
        if (!edit_.IsArray(arrayPointer)) {
            std::vector<std::string> all;
            for (auto& [at, texts] : newBefore) all.insert(all.end(), texts.begin(), texts.end());
            if (!all.empty()) edit_.AddMember(owner, key, edit_.NewList(owner, all));
            return;
        }
        // insert[0] goes before the first kept entry and insert[n] after the nth, one group more
        // than there are kept entries. With keep {1, 0, 1} and X under index 2, the groups become
        // {}, {X}, {}: X lands between the two that stay.
        std::vector<std::vector<std::string>> insert(1);
        for (size_t i = 0; i <= textSize; ++i) {
            if (auto it = newBefore.find(i); it != newBefore.end())
                insert.back().insert(insert.back().end(), it->second.begin(), it->second.end());
            if (i < textSize && keep[i]) insert.emplace_back();
        }
        // A removed entry counts as one change, however much was nested in it; new ones were
        // counted when their text was made.
        for (bool k : keep) changes_ += k ? 0 : 1;
        // Emptied, the list goes with its key: the file is again what it was before the entries came.
        if (after.empty() && textSize > 0 && std::none_of(keep.begin(), keep.end(), [](bool k) { return k; }))
            edit_.RemoveMember(owner, key);
        else
            edit_.Rearrange(arrayPointer, keep, insert);
    }

    void Children(const std::string& owner, const std::string& key, const std::vector<ObjectState>& before,
                  const std::vector<ObjectState>& after) {
        List(owner, key, before, after, [this](const ObjectState& s) { return NewObject(s); },
             [this](const std::string& p, const ObjectState& b, const ObjectState& a) { Object(p, b, a); });
    }

    void Object(const std::string& p, const ObjectState& before, const ObjectState& after) {
        for (const auto& [k, v] : after.keys.items()) Member(p, k, before.keys.contains(k) ? before.keys[k] : OJson(), v);
        List(p, "components", before.components, after.components,
             [this](const ComponentState& s) { return NewComponent(s); },
             [this](const std::string& cp, const ComponentState& b, const ComponentState& a) {
                 for (const auto& [k, v] : a.fields.items()) Member(cp, k, b.fields.contains(k) ? b.fields[k] : OJson(), v);
             });
        Children(p, "children", before.children, after.children);
    }

    // New objects and components are written with what differs from a new one.
    std::string NewObject(const ObjectState& s) {
        OJson j = OJson::object();
        j["name"] = s.name;
        // Every key KeysOf can give, other than rect, must be listed here, and every part of rect
        // in kRect: operator[] on a const json requires the key to exist.
        static const OJson kDefaults = {{"tag", ""},
                                        {"active", true},
                                        {"position", {0.0, 0.0, 0.0}},
                                        {"rotation", {0.0, 0.0, 0.0}},
                                        {"scale", {1.0, 1.0, 1.0}}};
        static const OJson kRect = {{"anchorMin", {0.5, 0.5}},
                                    {"anchorMax", {0.5, 0.5}},
                                    {"pivot", {0.5, 0.5}},
                                    {"anchoredPosition", {0.0, 0.0}},
                                    {"sizeDelta", {100.0, 100.0}}};
        for (const auto& [k, v] : s.keys.items()) {
            if (k == "rect") {
                OJson r = OJson::object();
                for (const auto& [rk, rv] : v.items())
                    if (rv != kRect[rk]) r[rk] = rv;
                // Written even as an empty object when all five parts are default, since KeysOf
                // gives this key only for a RectTransform and dropping it would hide that.
                j["rect"] = r;
            } else if (v != kDefaults[k]) {
                j[k] = v;
            }
        }
        std::string text = JsonEdit::Compact(j);
        // The name is in every object, so the text is never just braces and the comma that starts
        // each following part is right.
        text.pop_back();  // the closing brace: components and children follow as text
        if (!s.components.empty()) {
            text += ", \"components\": [";
            for (size_t i = 0; i < s.components.size(); ++i) text += (i ? ", " : "") + NewComponent(s.components[i]);
            text += "]";
        }
        if (!s.children.empty()) {
            text += ", \"children\": [";
            for (size_t i = 0; i < s.children.size(); ++i) text += (i ? ", " : "") + NewObject(s.children[i]);
            text += "]";
        }
        return text + "}";
    }

    std::string NewComponent(const ComponentState& s) {
        const OJson& defaults = DefaultsOf(*s.type);
        OJson j = {{"type", s.type->name}};
        for (const auto& [k, v] : s.fields.items())
            if (!defaults.contains(k) || defaults[k] != v) j[k] = v;
        return JsonEdit::Compact(j);
    }

    // Makes one throwaway component for each type and keeps its values. A type without create gets
    // an empty object, so NewComponent writes all its fields. References into an unordered_map
    // stay valid as others are added, so the returned one may be held.
    const OJson& DefaultsOf(const TypeInfo& type) {
        auto it = defaults_.find(&type);
        if (it != defaults_.end()) return it->second;
        std::unique_ptr<Component> fresh = type.create ? type.create() : nullptr;
        return defaults_[&type] = fresh ? FieldsOf(*fresh) : OJson::object();
    }

    const Pointers& pointers_;
    JsonEdit& edit_;
    size_t changes_ = 0;
    std::string error_;
    std::unordered_map<const TypeInfo*, OJson> defaults_;
};

}  // namespace

// The three describe the same moment and are replaced together by Follow; a pointer used with
// another text could name the wrong entry.
struct StageSave::State {
    std::string text;  // the file as it was loaded or last saved
    Pointers pointers;
    SceneState base;   // the stage as the text says
};

StageSave::StageSave(fs::path file) : file_(std::move(file)) {}
// Defined here, where State is complete: the unique_ptr in the class cannot delete an incomplete
// type.
StageSave::~StageSave() = default;

std::unique_ptr<StageSave> StageSave::Begin(const Stage& stage, const fs::path& folder, std::string& error) {
    std::unique_ptr<StageSave> s(new StageSave(folder / "stage.json"));
    std::string text;
    error = ReadWholeFile(s->file_, text);
    if (!error.empty() || !s->Follow(stage, std::move(text), error)) {
        error = s->file_.string() + ": " + error;
        return nullptr;
    }
    return s;
}

// Builds the new state to the side and installs it last, so a parse error or mismatch leaves the
// previous state_ in place. The stage must not change between finding the pointers and taking the
// snapshot, as both have to describe the same objects.
bool StageSave::Follow(const Stage& stage, std::string text, std::string& error) {
    nlohmann::json root;
    if (!ParseJson(text, root, error)) return false;
    auto state = std::make_unique<State>();
    if (root.is_object()) {
        if (root.contains("templates") &&
            !MapObjects(root["templates"], "/templates", stage.templates(), state->pointers, error, 1))
            return false;
        if (root.contains("objects") &&
            !MapObjects(root["objects"], "/objects", stage.roots(), state->pointers, error, 1))
            return false;
    }
    state->text = std::move(text);
    state->base = Snapshot(stage);
    state_ = std::move(state);
    return true;
}

// Leaves state_ alone, so it can be called repeatedly as a preview; each call starts from the text
// as loaded or last saved. The text argument may already be filled when the final parse fails, so
// it counts only when true is returned.
bool StageSave::Patch(const Stage& stage, std::string& text, size_t& changes, std::string& error) const {
    JsonEdit edit(state_->text);
    Differ differ(state_->pointers, edit);
    if (!differ.Scene(state_->base, Snapshot(stage), error)) return false;
    text = edit.Apply();
    changes = differ.changes();
    nlohmann::json check;
    if (!ParseJson(text, check, error)) {  // never write what the loader would refuse
        error = "the patched text would not be valid JSON (" + error + ")";
        return false;
    }
    return true;
}

bool StageSave::Save(const Stage& stage, std::string& message) {
    const std::string name = file_.string();
    std::string text, error;
    size_t changes = 0;
    if (!Patch(stage, text, changes, error)) {
        message = name + ": not saved: " + error + "; the file is as it was";
        return false;
    }
    if (text == state_->text) {
        message = name + ": no change to save";
        return true;
    }
    std::string onDisk;
    // The edits were worked out against state_->text, so writing them over a file someone else has
    // changed would undo that change.
    if (!ReadWholeFile(file_, onDisk).empty() || onDisk != state_->text) {
        message = name + ": not saved: the file changed on disk since it was loaded; it is as it was";
        return false;
    }
    struct stat st {};
    // Keeps the permissions of the file being replaced: 07777 drops the file type bits, so 0100644
    // becomes 0644. If stat fails, 0644 is used.
    const unsigned mode = ::stat(file_.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0644;
    if (!WriteAtomically(file_, text, error, mode)) {
        message = name + ": not saved: " + error + "; the file is as it was";
        return false;
    }
    // Needed after each write because indices shift: once /objects/0 is removed, what was
    // /objects/1 is now /objects/0. It also makes the saved stage the base for the next
    // comparison.
    if (!Follow(stage, text, error)) {
        message = name + ": saved, but it no longer follows the stage (" + error + "); later changes are not saved";
        state_->text = "";  // nothing matches it any more: the next save is refused
        return false;
    }
    message = name + ": " + std::to_string(changes) + (changes == 1 ? " change" : " changes") + " saved";
    return true;
}

}  // namespace ts
