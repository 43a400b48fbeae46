#include "content/StageLoader.h"

#include <algorithm>
#include <cctype>

#include "content/FileCheck.h"
#include "content/ResourceRoot.h"
#include "core/RectTransform.h"
#include "core/Stage.h"
#include "reflect/FieldTraits.h"
#include "reflect/JsonText.h"
#include "runtime/Log.h"

namespace fs = std::filesystem;

namespace ts {
namespace {

// Objects nest no deeper than this: far beyond any real stage, and every walk of the scene
// (activation, drawing, cloning, destruction) recurses over it.
constexpr int kMaxObjectDepth = 256;

// Edit distance ignoring case, so that "FinalTime" finds "finalTime".
size_t Distance(std::string_view a, std::string_view b) {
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

// " (did you mean 'x'?)" for the known name nearest to `name`, when it is near enough to be a
// slip of the keyboard; empty otherwise.
std::string Suggest(std::string_view name, const std::vector<std::string_view>& known) {
    const size_t within = std::max<size_t>(2, name.size() / 3);
    std::string_view best;
    size_t bestDistance = within + 1;
    for (std::string_view k : known)
        if (const size_t d = Distance(name, k); d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    return best.empty() ? std::string() : " (did you mean '" + std::string(best) + "'?)";
}

class Reader {
public:
    explicit Reader(LoadContext& ctx) : ctx_(ctx) {}

    void Objects(const Json& list, const std::string& w, Transform* parent, bool templates, int depth = 1) {
        if (!list.is_array()) {
            ctx_.Error(w, "expected a list of objects, got " + JsonTypeName(list));
            return;
        }
        if (depth > kMaxObjectDepth) {
            ctx_.Error(
                w, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels here; these are left out");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) Object(list[i], w + "/" + std::to_string(i), parent, templates, depth);
    }

private:
    void Object(const Json& j, const std::string& w, Transform* parent, bool asTemplate, int depth) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected an object, got " + JsonTypeName(j));
            return;
        }
        if (!j.contains("name") || !j["name"].is_string()) {
            ctx_.Error(w, "an object needs a \"name\" string");
            return;
        }
        Stage& stage = ctx_.stage();
        std::string name = j["name"].get<std::string>();
        bool rect = j.contains("rect");
        GameObject* go = asTemplate ? stage.CreateTemplate(name, rect) : stage.CreateObject(name, parent, rect);
        Transform& t = go->transform();

        for (auto& [key, val] : j.items()) {
            std::string kw = w + PointerStep(key);
            if (key == "name" || key == "children" || key == "components") continue;
            if (key == "tag") {
                LoadField(go->tag, val, ctx_, kw);
            } else if (key == "active") {
                bool on = true;
                LoadField(on, val, ctx_, kw);
                go->SetActive(on);
            } else if (key == "position") {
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
            } else if (key == "rect") {
                Rect(static_cast<RectTransform&>(t), val, kw);
            } else {
                ctx_.Error(kw, "unknown object key");
            }
        }
        if (j.contains("components")) Components(*go, j["components"], w + "/components");
        if (j.contains("children")) Objects(j["children"], w + "/children", &t, false, depth + 1);
    }

    void Rect(RectTransform& r, const Json& j, const std::string& w) {
        if (!j.is_object()) {
            ctx_.Error(w, "expected {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}");
            return;
        }
        for (auto& [key, val] : j.items()) {
            std::string kw = w + PointerStep(key);
            Vector2 v;
            if (key == "anchorMin") v = r.anchorMin();
            else if (key == "anchorMax") v = r.anchorMax();
            else if (key == "pivot") v = r.pivot();
            else if (key == "anchoredPosition") v = r.anchoredPosition();
            else if (key == "sizeDelta") v = r.sizeDelta();
            else {
                ctx_.Error(kw, "unknown rectangle key");
                continue;
            }
            LoadField(v, val, ctx_, kw);
            if (key == "anchorMin") r.setAnchorMin(v);
            else if (key == "anchorMax") r.setAnchorMax(v);
            else if (key == "pivot") r.setPivot(v);
            else if (key == "anchoredPosition") r.setAnchoredPosition(v);
            else r.setSizeDelta(v);
        }
    }

    void Components(GameObject& go, const Json& list, const std::string& w) {
        if (!list.is_array()) {
            ctx_.Error(w, "expected a list of components, got " + JsonTypeName(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            std::string cw = w + "/" + std::to_string(i);
            const Json& j = list[i];
            if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
                ctx_.Error(cw, "a component needs a \"type\" string");
                continue;
            }
            std::string typeName = j["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type || !type->create) {
                std::vector<std::string_view> known;
                for (const TypeInfo* t : TypeRegistry::All())
                    if (t->create) known.push_back(t->name);
                ctx_.Error(cw + "/type", "unknown component type '" + typeName + "'" + Suggest(typeName, known));
                continue;
            }
            Component* c = go.AddComponent(*type);
            for (auto& [key, val] : j.items()) {
                std::string kw = cw + PointerStep(key);
                if (key == "type") continue;
                if (key == "enabled") {
                    bool on = true;
                    LoadField(on, val, ctx_, kw);
                    c->enabled = on;
                    continue;
                }
                const TypeInfo* level = nullptr;
                const FieldInfo* f = type->FindField(key, &level);
                if (!f) {
                    std::vector<std::string_view> known;
                    type->ForEachField([&](const TypeInfo&, const FieldInfo& field) {
                        if (!field.readOnly) known.push_back(field.name);
                    });
                    ctx_.Error(kw, "'" + typeName + "' has no field named '" + key + "'" + Suggest(key, known));
                    continue;
                }
                f->load(level->self(*c), val, ctx_, kw);
            }
        }
    }

    LoadContext& ctx_;
};

}  // namespace

StageLoadResult LoadStageText(Stage& stage, std::string_view text, const std::string& file, const fs::path& folder) {
    StageLoadResult result;
    LoadContext ctx(stage, file, folder);
    Json root;
    std::string error;
    if (!ParseJson(text, root, error)) {
        ctx.Error("", error);
        result.errors = ctx.errors();
        return result;
    }
    if (!root.is_object()) {
        ctx.Error("", "expected an object with \"objects\" and \"templates\", got " + JsonTypeName(root));
        result.errors = ctx.errors();
        return result;
    }
    stage.SetService(std::make_unique<ResourceRoot>(folder));
    Reader reader(ctx);
    for (auto& [key, val] : root.items()) {
        if (key == "templates")
            reader.Objects(val, "/templates", nullptr, true);
        else if (key == "objects")
            continue;  // after the templates, which scene objects may reference
        else
            ctx.Error(PointerStep(key), "unknown stage key");
    }
    if (root.contains("objects")) reader.Objects(root["objects"], "/objects", nullptr, false);
    ctx.RunDeferred();
    result.loaded = true;
    result.errors = ctx.errors();
    result.warnings = ctx.warnings();
    return result;
}

StageLoadResult LoadStage(Stage& stage, const fs::path& folder) {
    fs::path file = folder / "stage.json";
    std::string text;
    if (std::string problem = ReadWholeFile(file, text); !problem.empty()) {
        StageLoadResult r;
        r.errors.push_back(file.string() + ": " + problem);
        Log::Error(r.errors.back());
        return r;
    }
    return LoadStageText(stage, text, file.string(), folder);
}

}  // namespace ts
