#pragma once
// Asset fields in stage files: a resource path string, loaded when the stage loads.
#include <memory>
#include <type_traits>

#include "content/Asset.h"
#include "content/Resources.h"
#include "reflect/FieldTraits.h"
#include "reflect/JsonText.h"

namespace ts {

// False, with the message, for a path that is not a resource path's form (it would lead out of
// the stage folder, or is written as no path inside it is).
inline bool CheckResourcePath(const std::string& path, LoadContext& ctx, const std::string& w) {
    const std::string problem = ResourceRoot::Malformed(path);
    if (problem.empty()) return true;
    ctx.Error(w, "resource path '" + Excerpt(path) + "' is malformed: " + problem);
    return false;
}

template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Load(std::shared_ptr<T>& v, const Json& j, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        ExpectKind(j.is_string(), "resource path", j, ctx, w);
        if (!j.is_string()) return;
        std::string path = j.get<std::string>();
        if (!CheckResourcePath(path, ctx, w)) return;
        Resources* r = Resources::Of(ctx.stage());
        v = r ? r->Load<T>(path) : nullptr;
        if (v) return;
        // Reported here; at run time a missing asset is simply empty.
        ctx.Error(w,
                  std::string(T::kKind) + " '" + Excerpt(path) + "' " + (r ? r->WhyMissing<T>(path) : "not found"));
    }
    static Json Save(const std::shared_ptr<T>& v) { return v ? Json(v->resourcePath) : Json(); }
};

}  // namespace ts
