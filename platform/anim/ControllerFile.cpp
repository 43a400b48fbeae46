/*
 * Turns the JSON text of an animation controller into an AnimatorController, replacing names with
 * indexes so that playback need not look them up. The path runs from the file's text through
 * ParseJson to one Reader, which fills the controller section by section in a fixed order:
 * triggers and clips, then states, then the default state and transitions that refer back to them.
 * Problems are reported to the LoadContext at the JSON place where they occur, and reading goes on
 * without the bad entry. Only unparsable text, a root that is not an object, or a controller
 * without any state yields null.
 */
#include "anim/ControllerFile.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "anim/AnimatorController.h"
#include "content/FileCheck.h"
#include "content/ResourceRoot.h"
#include "core/Stage.h"
#include "reflect/FieldTraits.h"
#include "reflect/JsonText.h"

namespace ts {
namespace {

// What a curve's "property" string means once parsed: "position.y" becomes position with axis 2,
// plain "position" becomes position with axis 0.
struct Property {
    AnimatedProperty property;
    uint8_t axis = 0;  // 1, 2, 4 for ".x", ".y", ".z"; 0 without
};

// Splits at the first dot, so "position.x.y" has the suffix "x.y" and is refused, as are
// "position." with its empty suffix and "alpha.x", since alpha has no axes. Gives nullopt for
// anything it does not recognize; the caller reports it.
std::optional<Property> ParseProperty(std::string_view name) {
    static constexpr std::pair<std::string_view, AnimatedProperty> kNames[] = {
        {"position", AnimatedProperty::position}, {"scale", AnimatedProperty::scale},
        {"rotation", AnimatedProperty::rotation}, {"alpha", AnimatedProperty::alpha},
        {"active", AnimatedProperty::active},
    };
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view suffix = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    for (const auto& [n, p] : kNames) {
        if (n != base) continue;
        if (dot == std::string_view::npos) return Property{p};
        bool vector =
            p == AnimatedProperty::position || p == AnimatedProperty::scale || p == AnimatedProperty::rotation;
        if (!vector || suffix.size() != 1 || suffix[0] < 'x' || suffix[0] > 'z') return std::nullopt;
        // 'x', 'y' and 'z' follow one another, so the distance from 'x' is the bit to set:
        // "rotation.z" gives 1 << 2 = 4.
        return Property{p, uint8_t(1 << (suffix[0] - 'x'))};
    }
    return std::nullopt;
}

// The axes a key of `n` values writes, or 0 when a key of that size does not fit the property.
uint8_t AxesFor(Property p, size_t n) {
    // With an axis in the name the key must be one number, and that axis is the answer. Zero
    // values fit no property, which lets Key pass n = 0 for a value of the wrong shape.
    if (p.axis) return n == 1 ? p.axis : 0;
    switch (p.property) {
        case AnimatedProperty::position:
            return n == 2 ? 3 : n == 3 ? 7 : 0;
        case AnimatedProperty::scale:
            return n == 2 ? 3 : (n == 1 || n == 3) ? 7 : 0;  // one value: uniform
        case AnimatedProperty::rotation:
            return n == 1 ? 4 : n == 3 ? 7 : 0;  // one value: about Z
        case AnimatedProperty::alpha:
        case AnimatedProperty::active:
            return n == 1 ? 1 : 0;
    }
    return 0;
}

// Fills one controller from one parsed document. The name maps hold indexes into the controller's
// vectors, so each name must be added to its map just before its entry is pushed, and no entry may
// be removed or moved afterwards. Meant for a fresh, empty controller.
class Reader {
public:
    Reader(LoadContext& ctx, AnimatorController& c) : ctx_(ctx), c_(c) {}

    // False means there is nothing to play, and the caller drops the half-filled controller. True
    // does not mean the file was free of errors: bad triggers, clips, transitions and unknown keys
    // are reported and left out.
    bool Read(const Json& root) {
        if (!root.is_object()) {
            ctx_.Error("", "expected an object with \"states\", got " + JsonTypeName(root));
            return false;
        }
        Unknown(root, {"triggers", "clips", "states", "defaultState", "transitions"}, "");
        // Triggers and clips come before states and transitions, because those look names up in
        // triggers_ and clips_; read later, every reference would be reported as missing.
        if (root.contains("triggers")) Triggers(root["triggers"], "/triggers");
        if (root.contains("clips")) Clips(root["clips"], "/clips");
        if (!root.contains("states")) {
            ctx_.Error("", "a controller needs \"states\"");
            return false;
        }
        States(root["states"], "/states");
        // Tested after reading, not on the JSON list, since a list whose entries were all refused
        // also leaves no state for defaultState to point at.
        if (c_.states.empty()) {
            ctx_.Error("/states", "a controller needs at least one state");
            return false;
        }
        if (root.contains("defaultState")) {
            int s = StateRef(root["defaultState"], "/defaultState");
            // A bad reference keeps the initial 0, the first state that was read; the check above
            // guarantees there is one.
            if (s >= 0) c_.defaultState = s;
        }
        if (root.contains("transitions")) Transitions(root["transitions"], "/transitions");
        return true;
    }

private:
    void Unknown(const Json& j, std::initializer_list<std::string_view> known, const std::string& w) {
        for (auto& [key, val] : j.items())
            if (std::find(known.begin(), known.end(), key) == known.end())
                ctx_.Error(w + PointerStep(key), "unknown key");
    }

    bool IsList(const Json& j, const std::string& w, const char* what) {
        if (!j.is_array()) ctx_.Error(w, std::string("expected a list of ") + what + ", got " + JsonTypeName(j));
        return j.is_array();
    }

    // How many of the `n` entries at `w` are read: at most `limit`, with an error beyond.
    size_t Bounded(size_t n, size_t limit, const std::string& w, const char* what) {
        if (n > limit)
            ctx_.Error(w, std::to_string(n) + " " + what + "; the first " + std::to_string(limit) + " are read");
        return std::min(n, limit);
    }

    void Triggers(const Json& j, const std::string& w) {
        if (!IsList(j, w, "trigger names")) return;
        for (size_t i = 0, n = Bounded(j.size(), kMaxTriggers, w, "triggers"); i < n; ++i) {
            std::string tw = w + "/" + std::to_string(i), name;
            LoadField(name, j[i], ctx_, tw);
            if (name.empty()) continue;
            // The index is the vector's size before the push. For "go", "stop", "go" the map gets
            // go = 0 and stop = 1; the third entry is refused by emplace, reported, and takes no
            // index.
            if (!triggers_.emplace(name, int(c_.triggers.size())).second)
                ctx_.Error(tw, "trigger '" + Excerpt(name) + "' is named twice");
            else
                c_.triggers.push_back(name);
        }
    }

    void Clips(const Json& j, const std::string& w) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected an object of clips by name, got " + JsonTypeName(j));
            return;
        }
        size_t read = 0;
        const size_t n = Bounded(j.size(), kMaxClips, w, "clips");
        for (auto& [name, cj] : j.items()) {
            // Refused clips count towards the limit too. With n = 3 the entries seen at read = 0,
            // 1 and 2 are handled and the fourth ends the loop.
            if (read++ == n) break;
            AnimationClip clip;
            clip.name = name;
            // A refused clip gets no index, so a state naming it is reported as well and keeps
            // clip -1.
            if (!Clip(cj, w + PointerStep(name), clip)) continue;
            clips_.emplace(name, int(c_.clips.size()));
            c_.clips.push_back(std::move(clip));
        }
    }

    // Fails only when the clip is not an object. A bad curve or event is dropped on its own and
    // the rest of the clip is kept.
    bool Clip(const Json& j, const std::string& w, AnimationClip& clip) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected a clip object, got " + JsonTypeName(j));
            return false;
        }
        Unknown(j, {"length", "loop", "curves", "events"}, w);
        if (j.contains("loop")) LoadField(clip.loop, j["loop"], ctx_, w + "/loop");
        // The latest key or event time, used as the length when the file gives none: curves ending
        // at 0.5 and 0.8 with an event at 1.0 make a clip of 1.0 seconds.
        float last = 0;
        if (j.contains("curves") && IsList(j["curves"], w + "/curves", "curves"))
            for (size_t i = 0, n = Bounded(j["curves"].size(), kMaxCurves, w + "/curves", "curves"); i < n; ++i) {
                AnimationCurve curve;
                if (!Curve(j["curves"][i], w + "/curves/" + std::to_string(i), curve)) continue;
                // back() needs at least one key. Curve ensures it by refusing an empty key list
                // and failing on the first bad key, as long as kMaxKeys is above 0.
                last = std::max(last, curve.times.back());
                clip.curves.push_back(std::move(curve));
            }
        // Runs parallel to clip.events, one JSON place per kept event. Skipped events make the
        // index in the clip differ from the index in the file, and errors must name the latter.
        std::vector<std::string> eventPlaces;
        if (j.contains("events") && IsList(j["events"], w + "/events", "events"))
            for (size_t i = 0, n = Bounded(j["events"].size(), kMaxCurves, w + "/events", "events"); i < n; ++i) {
                AnimationEvent e;
                std::string ew = w + "/events/" + std::to_string(i);
                if (!Event(j["events"][i], ew, e)) continue;
                last = std::max(last, e.time);
                clip.events.push_back(std::move(e));
                eventPlaces.push_back(ew);
            }
        clip.length = last;
        if (j.contains("length")) {
            // -1 stands for no usable length, in which case the derived one stays. The range
            // message is limited to numbers, so a value of another type does not get it.
            float length = -1;
            LoadField(length, j["length"], ctx_, w + "/length");
            if (length >= 0)
                clip.length = length;
            else if (j["length"].is_number())
                ctx_.Error(w + "/length", "a clip's length is 0 seconds or more");
        }
        // Goes from the back so that an erase shifts only events already visited; the lower
        // indexes still match eventPlaces, which is not erased from. An event exactly at the end
        // stays. With "length" 0.6, an event at 0.6 is kept and one at 1.0 is dropped, while curve
        // keys past 0.6 are left in place.
        for (size_t i = clip.events.size(); i-- > 0;)
            if (clip.events[i].time > clip.length) {
                ctx_.Error(eventPlaces[i] + "/time", "the event comes after the clip's end");
                clip.events.erase(clip.events.begin() + ptrdiff_t(i));
            }
        // Must follow the check above, as sorting would break the pairing with eventPlaces. A
        // stable sort is what keeps events of equal time in file order.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        return true;
    }

    // False drops the whole curve. A single bad key is enough for that, since leaving it out would
    // quietly change the motion between its neighbours.
    bool Curve(const Json& j, const std::string& w, AnimationCurve& curve) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected a curve object, got " + JsonTypeName(j));
            return false;
        }
        Unknown(j, {"path", "property", "keys", "step"}, w);
        std::string path, name;
        if (j.contains("path")) LoadField(path, j["path"], ctx_, w + "/path");
        if (!j.contains("property") || !j["property"].is_string()) {
            ctx_.Error(w, "a curve needs a \"property\" string");
            return false;
        }
        name = j["property"].get<std::string>();
        std::optional<Property> property = ParseProperty(name);
        if (!property) {
            ctx_.Error(w + "/property", "unknown property '" + Excerpt(name) +
                                            "'; expected position, scale or rotation (or one axis of them: "
                                            "position.x), alpha or active");
            return false;
        }
        curve.property = property->property;
        if (j.contains("step")) LoadField(curve.step, j["step"], ctx_, w + "/step");
        // On and off have nothing between them, so an active curve holds its values even if the
        // file says "step": false.
        if (curve.property == AnimatedProperty::active) curve.step = true;
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
            ctx_.Error(w, "a curve needs \"keys\": a list of [time, value]");
            return false;
        }
        const Json& keys = j["keys"];
        for (size_t i = 0, n = Bounded(keys.size(), kMaxKeys, w + "/keys", "keys"); i < n; ++i)
            if (!Key(keys[i], w + "/keys/" + std::to_string(i), *property, curve)) return false;
        // Done last, so that a refused curve adds no path to the controller. Without a "path" the
        // string is empty, which means the animator's own object.
        curve.target = Path(path);
        return true;
    }

    // Appends one key to the curve, or returns false before touching it. The first key fixes the
    // curve's width and axes.
    bool Key(const Json& k, const std::string& w, Property p, AnimationCurve& curve) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
            ctx_.Error(w, "expected a key [time, value]");
            return false;
        }
        float time = 0;
        if (!LoadNumber(time, k[0], ctx_, w + "/0")) return false;
        // Equal times are accepted: 0, 0.5, 0.5, 1 passes, while 0.5 followed by 0.4 is refused.
        // This keeps `times` ascending, as AnimationCurve requires.
        if (time < 0 || (!curve.times.empty() && time < curve.times.back())) {
            ctx_.Error(w + "/0", "key times are seconds, 0 or more, in order");
            return false;
        }
        const Json& v = k[1];
        float values[3] = {0, 0, 0};
        // Counts the values taken from the key. A shape that no branch accepts, such as a string,
        // a list of four, or a number for active, leaves it at 0, so AxesFor refuses it and the
        // one error below covers all these cases.
        size_t n = 0;
        if (p.property == AnimatedProperty::active) {
            if (v.is_boolean()) values[n++] = v.get<bool>() ? 1.f : 0.f;
        } else if (v.is_number()) {
            if (!LoadNumber(values[n++], v, ctx_, w + "/1")) return false;
        } else if (v.is_array() && (v.size() == 2 || v.size() == 3) &&
                   std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
            for (; n < v.size(); ++n)
                if (!LoadNumber(values[n], v[n], ctx_, w + "/1/" + std::to_string(n))) return false;
        }
        uint8_t axes = AxesFor(p, n);
        if (!axes) {
            ctx_.Error(w + "/1", std::string("expected ") + Expected(p) + ", got " + JsonExcerpt(v));
            return false;
        }
        // The values lie in one flat list, key i starting at i * width, so a key of another size
        // would shift all later ones. A scale curve starting with the uniform value 2 therefore
        // cannot go on with [1, 2].
        if (!curve.times.empty() && n != curve.width) {
            ctx_.Error(w + "/1", "every key of a curve holds the same number of values");
            return false;
        }
        // For alpha and active the 1 from AxesFor only says that the size fits; they have no axes,
        // so 0 is stored. A uniform scale ends up with axes 7 and width 1: one value for three
        // axes.
        curve.axes = p.property == AnimatedProperty::alpha || p.property == AnimatedProperty::active ? 0 : axes;
        curve.width = uint8_t(n);
        curve.times.push_back(time);
        curve.values.insert(curve.values.end(), values, values + n);
        return true;
    }

    // Wording for Key's error message; it should be kept in step with the sizes AxesFor accepts.
    static const char* Expected(Property p) {
        if (p.axis) return "a number";
        switch (p.property) {
            case AnimatedProperty::position:
                return "[x, y] or [x, y, z]";
            case AnimatedProperty::scale:
                return "a number (uniform), [x, y] or [x, y, z]";
            case AnimatedProperty::rotation:
                return "degrees about Z, or [x, y, z]";
            case AnimatedProperty::alpha:
                return "a number from 0 to 1";
            case AnimatedProperty::active:
                return "true or false";
        }
        return "a value";
    }

    // Returns false, and the event is dropped, when the time, the operation name or a given
    // argument cannot be used.
    bool Event(const Json& j, const std::string& w, AnimationEvent& e) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected an event object, got " + JsonTypeName(j));
            return false;
        }
        Unknown(j, {"time", "op", "arg"}, w);
        if (!j.contains("time") || !j["time"].is_number() || j["time"].get<double>() < 0) {
            ctx_.Error(w, "an event needs a \"time\": seconds, 0 or more");
            return false;
        }
        if (!LoadNumber(e.time, j["time"], ctx_, w + "/time")) return false;
        if (!j.contains("op") || !j["op"].is_string() || j["op"].get<std::string>().empty()) {
            ctx_.Error(w, "an event needs an \"op\": the name of an operation");
            return false;
        }
        e.op = j["op"].get<std::string>();
        // The argument is optional: without one, e.arg stays as constructed.
        return !j.contains("arg") || LoadArgument(e.arg, j["arg"], ctx_, w + "/arg");
    }

    void States(const Json& j, const std::string& w) {
        if (!IsList(j, w, "states")) return;
        // Names first: a state's "next" may name a later one.
        std::vector<std::pair<const Json*, std::string>> kept;
        for (size_t i = 0, n = Bounded(j.size(), kMaxStates, w, "states"); i < n; ++i) {
            const Json& s = j[i];
            std::string sw = w + "/" + std::to_string(i);
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                ctx_.Error(sw, "a state needs a \"name\" string");
                continue;
            }
            std::string name = s["name"].get<std::string>();
            if (!states_.emplace(name, int(c_.states.size())).second) {
                ctx_.Error(sw + "/name", "state '" + Excerpt(name) + "' is named twice");
                continue;
            }
            Unknown(s, {"name", "clip", "next"}, sw);
            c_.states.push_back(AnimatorState{name});
            kept.emplace_back(&s, sw);
        }
        // kept[k] belongs to c_.states[k], because the first pass pushes to both or to neither.
        // With a duplicate as the second of three entries, kept[1] is the third entry and so is
        // states[1].
        for (size_t k = 0; k < kept.size(); ++k) {
            const auto& [s, sw] = kept[k];
            AnimatorState& state = c_.states[k];
            if (s->contains("clip")) {
                std::string clip;
                LoadField(clip, (*s)["clip"], ctx_, sw + "/clip");
                if (auto it = clips_.find(clip); it != clips_.end())
                    state.clip = it->second;
                else if (!clip.empty())
                    ctx_.Error(sw + "/clip", "no clip named '" + Excerpt(clip) + "' under \"clips\"");
            }
            if (s->contains("next")) state.next = StateRef((*s)["next"], sw + "/next");
        }
    }

    // Gives the state's index, or -1 for any reference that does not resolve. Works only once
    // every state name is in states_.
    int StateRef(const Json& j, const std::string& w) {
        std::string name;
        LoadField(name, j, ctx_, w);
        // A value that is not a string must not reach the lookup: a state may be named "", and an
        // empty `name` would match it.
        if (!j.is_string()) return -1;
        const auto it = states_.find(name);
        if (it == states_.end()) ctx_.Error(w, "no state named '" + Excerpt(name) + "'");
        return it == states_.end() ? -1 : it->second;
    }

    void Transitions(const Json& j, const std::string& w) {
        if (!IsList(j, w, "transitions")) return;
        for (size_t i = 0, n = Bounded(j.size(), kMaxTransitions, w, "transitions"); i < n; ++i) {
            const Json& t = j[i];
            std::string tw = w + "/" + std::to_string(i);
            if (!t.is_object() || !t.contains("from") || !t.contains("to") || !t.contains("trigger")) {
                ctx_.Error(tw, "a transition needs \"from\" (a state or \"*\" for any), \"to\" and \"trigger\"");
                continue;
            }
            Unknown(t, {"from", "to", "trigger"}, tw);
            AnimatorTransition tr;
            // Needed because kAnyState is -1, the same value StateRef gives on failure. Without
            // this flag a misspelt "from" would turn into a transition from any state.
            bool ok = true;
            if (t["from"] != "*") {
                tr.from = StateRef(t["from"], tw + "/from");
                ok = tr.from >= 0;
            }
            tr.to = StateRef(t["to"], tw + "/to");
            std::string trigger;
            LoadField(trigger, t["trigger"], ctx_, tw + "/trigger");
            const auto found = triggers_.find(trigger);
            tr.trigger = found == triggers_.end() ? -1 : found->second;
            if (tr.trigger < 0 && t["trigger"].is_string())
                ctx_.Error(tw + "/trigger",
                           "trigger '" + Excerpt(trigger) + "' is not among the controller's \"triggers\"");
            // Checked only after all three names were looked up, so one load reports every bad
            // name in the entry. The order of pushes is the order in which transitions are tried.
            if (ok && tr.to >= 0 && tr.trigger >= 0) c_.transitions.push_back(tr);
        }
    }

    // Gives equal paths one shared index: curves on "arm", "" and "arm" get 0, 1 and 0, and
    // `paths` holds two entries.
    uint32_t Path(const std::string& path) {
        const auto [it, added] = paths_.emplace(path, uint32_t(c_.paths.size()));
        if (added) c_.paths.push_back(path);
        return it->second;
    }

    LoadContext& ctx_;
    AnimatorController& c_;
    // The controller's names, for lookups in time linear in the file.
    std::unordered_map<std::string, int> triggers_, states_, clips_;
    std::unordered_map<std::string, uint32_t> paths_;
};

}  // namespace

// The result may be non-null although errors were reported; whoever needs an error-free file has
// to ask the context. Null comes with at least one error in `ctx`.
std::shared_ptr<AnimatorController> ReadAnimatorController(std::string_view text, LoadContext& ctx) {
    Json root;
    std::string error;
    std::vector<std::string> repeated;
    if (!ParseJson(text, root, error, &repeated)) {
        ctx.Error("", error);
        return nullptr;
    }
    // `root` is a local, so the context may hold its address only until this function returns. The
    // early return above happens before the address is set, and every path after this line reaches
    // SetDocument(nullptr).
    ctx.SetDocument(&root);
    for (const std::string& pointer : repeated)
        ctx.Error(pointer, "the key is given twice in one object; the last one is taken");
    auto c = std::make_shared<AnimatorController>();
    // The result is kept instead of returned at once, because Finish and the reset of the document
    // must run for a refused controller too.
    const bool read = Reader(ctx, *c).Read(root);
    ctx.Finish();
    ctx.SetDocument(nullptr);
    return read ? c : nullptr;
}

std::shared_ptr<AnimatorController> DecodeAnimatorController(Stage& stage, const std::filesystem::path& file,
                                                             std::string& error) {
    std::string text;
    // ReadWholeFile returns its error text, empty on success; the assignment hands it to the
    // caller and also clears any earlier text in `error`.
    if (error = ReadWholeFile(file, text); !error.empty()) return nullptr;
    const ResourceRoot* root = stage.service<ResourceRoot>();
    // The folder is the resource root's when the stage has that service, otherwise the one the
    // file lies in.
    LoadContext ctx(stage, file.string(), root ? root->folder() : file.parent_path());
    std::shared_ptr<AnimatorController> c = ReadAnimatorController(text, ctx);
    // Only a general message goes into `error`; the details, with their places in the file, were
    // given to the context.
    if (!c) error = "no playable animation controller";
    return c;
}

}  // namespace ts
