/*
 * Turns JSON into field values and back for numbers, colours, gradients, records and hooks.
 * Loaders check the kind, report to the LoadContext under a path that grows with nesting, and go
 * on where they can, so a gradient or hook with one bad entry still loads the others. A hook loads
 * in two passes: the text of its calls at once, then, in deferred work, the checks that need the
 * resolved target.
 */
#include "reflect/FieldTraits.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/JsonText.h"
#include "reflect/NearestName.h"

namespace ts {

// JSON 3 is "integer" but 3.0 is "number", so a message can tell a whole number from one written
// with a fraction.
std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer";
        case Json::value_t::number_float: return "number";
        case Json::value_t::string: return "string";
        case Json::value_t::array: return "list";
        case Json::value_t::object: return "object";
        default: return "value";
    }
}

std::string Choices(const EnumNames& names) {
    std::string out;
    const auto& entries = names.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries a, b, c give "a, b or c"; two give "a or b".
        if (i) out += i + 1 == entries.size() ? " or " : ", ";
        out += entries[i].first;
    }
    return out;
}

std::string UnknownEnumName(const EnumNames& names, const std::string& given) {
    std::vector<std::string_view> known;
    // The views borrow the strings held by names, so the loop must bind by reference; a copied
    // pair would leave them dangling.
    for (const auto& [name, value] : names.entries()) known.push_back(name);
    return "unknown value '" + Excerpt(given) + "'" + SuggestName(given, known) + "; expected " + Choices(names);
}

std::optional<int> IntOf(const Json& j) {
    // Unsigned goes first because is_number_integer is true for it too: 18446744073709551615 read
    // as int64_t would turn into -1 and pass the range check.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u <= uint64_t(INT_MAX)) return int(u);
    } else if (j.is_number_integer()) {
        const int64_t i = j.get<int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return int(i);
    }
    return std::nullopt;
}

std::optional<float> FloatOf(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    // Range is judged in double, since narrowing a value beyond float's range is undefined: 1e39
    // is refused, while 16777217 passes and rounds to 16777216.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return std::nullopt;
    return float(d);
}

bool LoadNumber(int& out, const Json& j, LoadContext& ctx, const std::string& w) {
    ExpectKind(j.is_number_integer(), "int", j, ctx, w);
    // A wrong kind leaves here; 3.5 would otherwise get the range message below, as IntOf is empty
    // for it too. out keeps its value on failure.
    if (!j.is_number_integer()) return false;
    std::optional<int> v = IntOf(j);
    if (!v) {
        ctx.Error(w, j.dump() + " is out of range for an int (" + std::to_string(INT_MIN) + " to " +
                         std::to_string(INT_MAX) + ")");
        return false;
    }
    out = *v;
    return true;
}

bool LoadNumber(float& out, const Json& j, LoadContext& ctx, const std::string& w) {
    ExpectKind(j.is_number(), "float", j, ctx, w);
    if (!j.is_number()) return false;
    std::optional<float> v = FloatOf(j);
    if (!v) {
        ctx.Error(w, j.dump() + " is out of range for a float (about ±3.4e38)");
        return false;
    }
    out = *v;
    return true;
}

// The way the argument is written picks its type: 2 is stored as int, 2.0 as float. Integers must
// be tested before is_number, which they also pass. Null, lists and objects are errors and leave
// out unchanged.
bool LoadArgument(Value& out, const Json& a, LoadContext& ctx, const std::string& w) {
    if (a.is_boolean()) {
        out = a.get<bool>();
        return true;
    }
    if (a.is_string()) {
        out = a.get<std::string>();
        return true;
    }
    if (a.is_number_integer()) {
        int i = 0;
        if (!LoadNumber(i, a, ctx, w)) return false;
        out = i;
        return true;
    }
    if (a.is_number()) {
        float f = 0;
        if (!LoadNumber(f, a, ctx, w)) return false;
        out = f;
        return true;
    }
    ctx.Error(w, "expected a bool, number or string argument, got " + JsonTypeName(a));
    return false;
}

// Builds the path by walking up the parents: Icon under Row under Menu gives "Menu/Row/Icon", plus
// ":" and the type name for a component other than a Transform. Null gives an empty string.
std::string DescribeObject(const Object* o) {
    const GameObject* go = dynamic_cast<const GameObject*>(o);
    const Component* c = dynamic_cast<const Component*>(o);
    if (c) go = &c->gameObject();
    if (!go) return {};
    std::string path = go->name;
    for (const Transform* t = go->transform().parent(); t; t = t->parent()) {
        // The template root itself is not named: Row/Icon below it becomes "@Row/Icon" and the
        // walk ends.
        if (go->stage().IsTemplateRoot(t->gameObject())) {
            path = "@" + path;
            break;
        }
        path = t->gameObject().name + "/" + path;
    }
    if (c && !dynamic_cast<const Transform*>(c)) path += ":" + c->type().name;
    return path;
}

namespace {
std::string Number(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}
}  // namespace

// Only words the warning; the caller has already chosen used. An infinite limit leaves that side
// open: 0 to infinity reads "at least 0".
void WarnHeld(double given, double used, const FieldLimits& limits, LoadContext& ctx, const std::string& where) {
    std::string range;
    if (std::isinf(limits.max))
        range = "at least " + Number(limits.min);
    else if (std::isinf(limits.min))
        range = "at most " + Number(limits.max);
    else
        range = Number(limits.min) + " to " + Number(limits.max);
    ctx.Warning(where,
                Number(given) + " is outside the limits of this field (" + range + "); " + Number(used) + " is used");
}

void FieldTraits<Color>::Load(Color& c, const Json& j, LoadContext& ctx, const std::string& w) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // With length and digits settled here, the fixed offsets and strtoul below cannot meet a
        // short or non-hex string.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) {
            ctx.Error(w, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got '" + Excerpt(s) + "'");
            return;
        }
        // i is the index of a channel's first digit: "#ff8000" gives 1, 128/255 (about 0.502) and
        // 0, with alpha 1 for seven characters.
        auto byte = [&](size_t i) { return float(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16)) / 255.f; };
        c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
        return;
    }
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    for (size_t i = 0; ok && i < j.size(); ++i) ok = j[i].is_number();
    ExpectKind(ok, "colour [r, g, b, a]", j, ctx, w);
    if (!ok) return;
    // Channels gather in f first, so one that fails leaves c wholly unchanged; a list of three
    // keeps alpha 1.
    float f[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i)
        if (!LoadNumber(f[i], j[i], ctx, w + "/" + std::to_string(i))) return;
    c = {f[0], f[1], f[2], f[3]};
}

// Hands SetKeys both lists afresh, so a missing "alphas" arrives empty rather than as the old
// keys. Bad entries are reported and left out; a value that is no object leaves g as it was.
void FieldTraits<Gradient>::Load(Gradient& g, const Json& j, LoadContext& ctx, const std::string& w) {
    ExpectKind(j.is_object(), "gradient {colors, alphas}", j, ctx, w);
    if (!j.is_object()) return;
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    for (auto& [key, val] : j.items()) {
        std::string kw = w + PointerStep(key);
        if (key != "colors" && key != "alphas") {
            ctx.Error(kw, "unknown gradient key");
            continue;
        }
        ExpectKind(val.is_array(), "list", val, ctx, kw);
        if (!val.is_array()) continue;
        for (size_t i = 0; i < val.size(); ++i) {
            std::string ew = kw + "/" + std::to_string(i);
            const Json& e = val[i];
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number()) {
                ctx.Error(ew, "expected a key with a numeric \"time\"");
                continue;
            }
            float t = 0;
            if (!LoadNumber(t, e["time"], ctx, ew + "/time")) continue;
            if (key == "colors") {
                // A colour that is absent or fails to load stays white, because the colour loader
                // leaves its target alone on error.
                GradientColorKey k{Color::white(), t};
                if (e.contains("color")) FieldTraits<Color>::Load(k.color, e["color"], ctx, ew + "/color");
                colors.push_back(k);
            } else {
                GradientAlphaKey k{1, t};
                if (e.contains("alpha")) FieldTraits<float>::Load(k.alpha, e["alpha"], ctx, ew + "/alpha");
                alphas.push_back(k);
            }
        }
    }
    g.SetKeys(std::move(colors), std::move(alphas));
}

Json FieldTraits<Gradient>::Save(const Gradient& g) {
    Json colors = Json::array(), alphas = Json::array();
    for (auto& k : g.colorKeys) colors.push_back({{"color", FieldTraits<Color>::Save(k.color)}, {"time", k.time}});
    for (auto& k : g.alphaKeys) alphas.push_back({{"alpha", k.alpha}, {"time", k.time}});
    return {{"colors", colors}, {"alphas", alphas}};
}

// owner must point to the type that info describes, since the field loaders receive it untyped.
// Fields the JSON does not name are not touched, and an unknown key does not stop the rest.
void LoadRecord(void* owner, const RecordInfo& info, const Json& j, LoadContext& ctx, const std::string& w) {
    ExpectKind(j.is_object(), ("record " + info.name).c_str(), j, ctx, w);
    if (!j.is_object()) return;
    for (auto& [key, val] : j.items()) {
        const FieldInfo* f = nullptr;
        for (const FieldInfo& fi : info.fields)
            if (fi.name == key) f = &fi;
        if (!f) {
            ctx.Error(w + PointerStep(key), "unknown field of " + info.name);
            continue;
        }
        f->load(owner, val, ctx, w + PointerStep(key));
    }
}

void CopyRecord(void* dst, const void* src, const RecordInfo& info, const CloneMap& map) {
    for (const FieldInfo& f : info.fields) f.copy(dst, src, map);
}

Json SaveRecord(const void* owner, const RecordInfo& info) {
    Json o = Json::object();
    for (const FieldInfo& f : info.fields) o[f.name] = f.save(owner);
    return o;
}

void FieldTraits<Hook>::Load(Hook& h, const Json& j, LoadContext& ctx, const std::string& w) {
    ExpectKind(j.is_array(), "list of calls", j, ctx, w);
    if (!j.is_array()) return;
    h.calls.clear();
    // Sized once, before the loop: the deferred work keeps a reference to its element, so calls
    // must not be reallocated until that work has run.
    h.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        std::string cw = w + "/" + std::to_string(i);
        const Json& e = j[i];
        if (!e.is_object() || !e.contains("target") || !e.contains("op") || !e["target"].is_string() ||
            !e["op"].is_string()) {
            // The slot stays a default call, so index i still matches the JSON.
            ctx.Error(cw, "expected {\"target\": path, \"op\": name}");
            continue;
        }
        for (auto& [key, val] : e.items())
            if (key != "target" && key != "op" && key != "arg")
                ctx.Error(cw + PointerStep(key), "unknown key of a call");
        HookCall& call = h.calls[i];
        call.op = e["op"].get<std::string>();
        if (e.contains("arg")) LoadArgument(call.arg, e["arg"], ctx, cw + "/arg");
        std::string path = e["target"].get<std::string>();
        // path and cw are copied because they are locals of this loop; call and ctx are held by
        // reference and must still exist when the work runs.
        ctx.Defer([&call, path, &ctx, cw] {
            Object* target = FieldTraits<Ref<Object>>::Resolve(path, ctx, cw + "/target");
            call.target = Ref<Object>(target);
            if (!target) return;
            // An operation the target cannot do is a broken binding: say so at load.
            std::vector<const Component*> candidates;
            // A path to a component searches that one alone. A path to an object tries the
            // object's own operations first, so these win over a component's of the same name.
            auto* component = dynamic_cast<Component*>(target);
            if (component) {
                candidates.push_back(component);
            } else if (const ObjectOp* own = FindObjectOp(call.op)) {
                // Without an argument of its own the call takes the one the hook is fired with.
                if (!std::holds_alternative<std::monostate>(call.arg) && !ArgFits(own->arg, call.arg))
                    ctx.Error(cw + "/arg", call.op + " takes " + ArgumentPhrase(own->arg));
                return;
            } else {
                for (const auto& comp : static_cast<GameObject*>(target)->components())
                    candidates.push_back(comp.get());
            }
            const OpInfo* op = nullptr;
            const Component* owner = nullptr;
            // The first component with the operation wins; owner is set along with op so that
            // checkArg gets the matching component.
            for (const Component* c : candidates)
                if (!op && (op = c->type().FindOp(call.op))) owner = c;
            if (!op) {
                std::vector<std::string_view> known;
                if (!component) known = ObjectOpNames();
                for (const Component* c : candidates)
                    c->type().ForEachOp([&](const OpInfo& o) { known.push_back(o.name); });
                ctx.Error(cw + "/op",
                          "'" + path + "' has no operation named '" + call.op + "'" + SuggestName(call.op, known));
                return;
            }
            if (std::holds_alternative<std::monostate>(call.arg)) return;
            if (!ArgFits(op->arg, call.arg)) {
                ctx.Error(cw + "/arg", call.op + " takes " + ArgumentPhrase(op->arg));
                return;
            }
            if (op->checkArg) op->checkArg(*owner, call.arg, ctx, cw + "/arg");
            // An asset argument is written as its resource path and loaded with the stage.
            const auto* assetPath = std::get_if<std::string>(&call.arg);
            if (op->arg != ArgKind::asset || !assetPath) return;
            if (!CheckResourcePath(*assetPath, ctx, cw + "/arg")) {
                call.arg = std::shared_ptr<Asset>();
                return;
            }
            std::shared_ptr<Asset> asset = op->loadAsset(ctx.stage(), *assetPath);
            // The message reads assetPath, which points into call.arg, so it must come before the
            // assignment that destroys that string. An asset not found leaves a null pointer, not
            // the path text.
            if (!asset) ctx.Error(cw + "/arg", std::string(op->assetKind) + " '" + Excerpt(*assetPath) + "' not found");
            call.arg = std::move(asset);
        });
    }
}

// Targets go through map, so the copy's calls can follow cloned objects. Arguments are copied as
// they are: an asset is shared by both hooks.
void FieldTraits<Hook>::Copy(Hook& dst, const Hook& src, const CloneMap& map) {
    dst.calls = src.calls;
    for (HookCall& c : dst.calls) c.target = Ref<Object>::FromHandle(map.Map(c.target.handle()));
}

Json FieldTraits<Hook>::Save(const Hook& h) {
    Json a = Json::array();
    for (const HookCall& c : h.calls) {
        Json e = {{"target", DescribeObject(c.target.get())}, {"op", c.op}};
        // A call with no argument, or with a null asset, gets no "arg" key; an asset goes back to
        // its resource path, the form Load reads.
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                              std::is_same_v<V, std::string>)
                    e["arg"] = v;
                else if constexpr (std::is_same_v<V, std::shared_ptr<Asset>>)
                    if (v) e["arg"] = v->resourcePath;
            },
            c.arg);
        a.push_back(e);
    }
    return a;
}

}  // namespace ts
