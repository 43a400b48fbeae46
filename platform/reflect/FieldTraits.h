#pragma once
// How each kind of design-time field is read from a stage file, copied into a clone and
// written back out. Specialise FieldTraits for a new kind (asset handles do, in content/).
#include <algorithm>
#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "math/Color.h"
#include "math/Gradient.h"
#include "math/Vector.h"
#include "reflect/Enum.h"
#include "reflect/Hook.h"
#include "reflect/JsonText.h"
#include "reflect/LoadContext.h"
#include "reflect/TypeInfo.h"
#include "runtime/Ref.h"

namespace ts {

using Json = nlohmann::json;

template <class T, class = void>
struct FieldTraits;  // no default: an unsupported field kind fails to compile

std::string JsonTypeName(const Json& j);
std::string Choices(const EnumNames& names);  // "a, b or c"
// "unknown value 'yelow' (did you mean 'yellow'?); expected a, b or c"
std::string UnknownEnumName(const EnumNames& names, const std::string& given);
std::string DescribeObject(const Object* o);  // "path" or "path:Type" for messages and saving

// Reads value into `out`; on a mismatch reports "expected <kind>, got <json type>" and leaves
// `out` at its default.
template <class T>
void LoadField(T& out, const Json& j, LoadContext& ctx, const std::string& where) {
    FieldTraits<T>::Load(out, j, ctx, where);
}

template <class T>
void CopyField(T& dst, const T& src, const CloneMap& map) {
    if constexpr (requires { FieldTraits<T>::Copy(dst, src, map); })
        FieldTraits<T>::Copy(dst, src, map);
    else
        dst = src;
}

template <class T>
Json SaveField(const T& v) {
    return FieldTraits<T>::Save(v);
}

inline void ExpectKind(bool ok, const char* kind, const Json& j, LoadContext& ctx, const std::string& where) {
    if (!ok) ctx.Error(where, std::string("expected ") + kind + ", got " + JsonTypeName(j));
}

// "12 is outside the limits of this field (1 to 4096); 4096 is used", as a warning.
void WarnHeld(double given, double used, const FieldLimits& limits, LoadContext& ctx, const std::string& where);

// A number outside its editor limits is brought to the nearer end.
template <class N>
void HoldToLimits(N& v, const FieldLimits& limits, LoadContext& ctx, const std::string& where) {
    const double d = double(v);
    if (d >= limits.min && d <= limits.max) return;
    const N used = d > limits.max ? N(limits.max) : N(limits.min);
    WarnHeld(d, double(used), limits, ctx, where);
    v = used;
}

// The number `j` holds when T can hold it: a whole number for int, within float's range for
// float. A stage's 2^64-1 must not become -1, nor 1e39 infinity.
std::optional<int> IntOf(const Json& j);
std::optional<float> FloatOf(const Json& j);

// Reads a number into `out`, reporting a value of the wrong kind or out of the type's range.
bool LoadNumber(int& out, const Json& j, LoadContext& ctx, const std::string& where);
bool LoadNumber(float& out, const Json& j, LoadContext& ctx, const std::string& where);

// The argument of a call set in content (a hook's, an animation event's): a bool, an int, a
// float or a string.
bool LoadArgument(Value& out, const Json& j, LoadContext& ctx, const std::string& where);

template <>
struct FieldTraits<bool> {
    static constexpr const char* name = "bool";
    static void Load(bool& v, const Json& j, LoadContext& ctx, const std::string& w) {
        ExpectKind(j.is_boolean(), name, j, ctx, w);
        if (j.is_boolean()) v = j.get<bool>();
    }
    static Json Save(bool v) { return v; }
};

template <>
struct FieldTraits<int> {
    static constexpr const char* name = "int";
    static void Load(int& v, const Json& j, LoadContext& ctx, const std::string& w) { LoadNumber(v, j, ctx, w); }
    static Json Save(int v) { return v; }
};

template <>
struct FieldTraits<float> {
    static constexpr const char* name = "float";
    static void Load(float& v, const Json& j, LoadContext& ctx, const std::string& w) { LoadNumber(v, j, ctx, w); }
    static Json Save(float v) { return v; }
};

template <>
struct FieldTraits<std::string> {
    static constexpr const char* name = "string";
    static void Load(std::string& v, const Json& j, LoadContext& ctx, const std::string& w) {
        ExpectKind(j.is_string(), name, j, ctx, w);
        if (j.is_string()) v = j.get<std::string>();
    }
    static Json Save(const std::string& v) { return v; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* name = "enumeration";
    static void Load(E& v, const Json& j, LoadContext& ctx, const std::string& w) {
        const EnumNames& names = EnumNamesOf(E{});
        if (j.is_string()) {
            if (auto val = names.Value(j.get<std::string>()))
                v = E(*val);
            else
                ctx.Error(w, UnknownEnumName(names, j.get<std::string>()));
        } else if (j.is_number_integer()) {
            std::optional<int> n = IntOf(j);
            if (n && names.Name(*n))
                v = E(*n);
            else
                ctx.Error(w, "unknown value " + j.dump() + "; expected " + Choices(names));
        } else {
            ExpectKind(false, "enumeration name or number", j, ctx, w);
        }
    }
    static Json Save(E v) {
        const std::string* n = EnumNamesOf(E{}).Name(int32_t(v));
        return n ? Json(*n) : Json(int32_t(v));
    }
};

template <int N>
void LoadFloats(float* out, const Json& j, LoadContext& ctx, const std::string& w, const char* kind) {
    bool ok = j.is_array() && j.size() == N;
    for (size_t i = 0; ok && i < N; ++i) ok = j[i].is_number();
    ExpectKind(ok, kind, j, ctx, w);
    if (!ok) return;
    float f[N];
    for (size_t i = 0; i < N; ++i)
        if (!LoadNumber(f[i], j[i], ctx, w + "/" + std::to_string(i))) return;
    std::copy(f, f + N, out);
}

template <>
struct FieldTraits<Vector2> {
    static void Load(Vector2& v, const Json& j, LoadContext& ctx, const std::string& w) {
        float f[2] = {v.x, v.y};
        LoadFloats<2>(f, j, ctx, w, "[x, y]");
        v = {f[0], f[1]};
    }
    static Json Save(Vector2 v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldTraits<Vector3> {
    static void Load(Vector3& v, const Json& j, LoadContext& ctx, const std::string& w) {
        if (j.is_array() && j.size() == 2) {  // a 2D stage may leave z out
            float f[2] = {v.x, v.y};
            LoadFloats<2>(f, j, ctx, w, "[x, y, z]");
            v = {f[0], f[1], 0};
            return;
        }
        float f[3] = {v.x, v.y, v.z};
        LoadFloats<3>(f, j, ctx, w, "[x, y, z]");
        v = {f[0], f[1], f[2]};
    }
    static Json Save(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
};

// [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
    static void Load(Color& c, const Json& j, LoadContext& ctx, const std::string& w);
    static Json Save(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

// {"colors": [{"color": ..., "time": t}], "alphas": [{"alpha": a, "time": t}]}
template <>
struct FieldTraits<Gradient> {
    static void Load(Gradient& g, const Json& j, LoadContext& ctx, const std::string& w);
    static Json Save(const Gradient& g);
};

// A reference by path: "Device/Top", "@Template/Child", with ":Type" for one component.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Load(Ref<T>& r, const Json& j, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) {
            r = nullptr;
            return;
        }
        ExpectKind(j.is_string(), "object path", j, ctx, w);
        if (!j.is_string()) return;
        std::string path = j.get<std::string>();
        if (path.size() > kMaxNameBytes) {
            ctx.Error(w, "an object path of " + std::to_string(path.size()) + " bytes; at most " +
                             std::to_string(kMaxNameBytes) + " are taken");
            return;
        }
        ctx.Defer([&r, path, &ctx, w] { r = Resolve(path, ctx, w); });
    }
    static T* Resolve(const std::string& path, LoadContext& ctx, const std::string& w) {
        std::string objectPath = path, typeName;
        if (size_t colon = path.rfind(':'); colon != std::string::npos) {
            objectPath = path.substr(0, colon);
            typeName = path.substr(colon + 1);
        }
        GameObject* go = ctx.FindObject(objectPath);
        if (!go) {
            ctx.Error(w, "reference '" + Excerpt(path) + "' resolves to nothing" + ctx.SuggestPath(objectPath));
            return nullptr;
        }
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
            if (typeName.empty()) return go;
        }
        if constexpr (std::is_base_of_v<Component, T> || std::is_same_v<T, Object>) {
            for (const auto& c : go->components()) {
                if (!typeName.empty() && c->type().name != typeName) continue;
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            }
        }
        ctx.Error(w, "reference '" + Excerpt(path) + "' has no " +
                         (typeName.empty() ? std::string("matching component") : Excerpt(typeName)));
        return nullptr;
    }
    static void Copy(Ref<T>& dst, const Ref<T>& src, const CloneMap& map) {
        dst = Ref<T>::FromHandle(map.Map(src.handle()));
    }
    static Json Save(const Ref<T>& r) { return r ? Json(DescribeObject(r.get())) : Json(); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Load(std::vector<T>& v, const Json& j, LoadContext& ctx, const std::string& w) {
        ExpectKind(j.is_array(), "list", j, ctx, w);
        if (!j.is_array()) return;
        v.clear();
        v.resize(j.size());  // the elements stay put: deferred references point into them
        for (size_t i = 0; i < j.size(); ++i) LoadField(v[i], j[i], ctx, w + "/" + std::to_string(i));
    }
    static void Copy(std::vector<T>& dst, const std::vector<T>& src, const CloneMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) CopyField(dst[i], src[i], map);
    }
    static Json Save(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(SaveField(e));
        return a;
    }
};

// Records: a struct with `static const RecordInfo& Record()`.
template <class T>
concept Reflected = requires { { T::Record() } -> std::same_as<const RecordInfo&>; };

void LoadRecord(void* owner, const RecordInfo& info, const Json& j, LoadContext& ctx, const std::string& w);
void CopyRecord(void* dst, const void* src, const RecordInfo& info, const CloneMap& map);
Json SaveRecord(const void* owner, const RecordInfo& info);

template <Reflected T>
struct FieldTraits<T> {
    static void Load(T& v, const Json& j, LoadContext& ctx, const std::string& w) { LoadRecord(&v, T::Record(), j, ctx, w); }
    static void Copy(T& d, const T& s, const CloneMap& m) { CopyRecord(&d, &s, T::Record(), m); }
    static Json Save(const T& v) { return SaveRecord(&v, T::Record()); }
};

// Raw JSON, for a component that reads a part of a stage file itself.
template <>
struct FieldTraits<Json> {
    static void Load(Json& v, const Json& j, LoadContext&, const std::string&) { v = j; }
    static void Copy(Json& d, const Json& s, const CloneMap&) { d = s; }
    static Json Save(const Json& v) { return v; }
};

// [{"target": "path[:Type]", "op": "Name", "arg": value}]
template <>
struct FieldTraits<Hook> {
    static void Load(Hook& h, const Json& j, LoadContext& ctx, const std::string& w);
    static void Copy(Hook& dst, const Hook& src, const CloneMap& map);
    static Json Save(const Hook& h);
};

}  // namespace ts
