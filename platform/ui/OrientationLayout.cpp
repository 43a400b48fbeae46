#include "ui/OrientationLayout.h"

#include "core/GameObject.h"
#include "core/Stage.h"
#include "reflect/LoadContext.h"
#include "reflect/TypeBuilder.h"
#include "render/Screen.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& OrientationLayout::StaticType() {
    static const TypeInfo t =
        TypeBuilder<OrientationLayout>("OrientationLayout").Field("portrait", &OrientationLayout::portrait).Build();
    return t;
}
const TypeInfo& OrientationLayout::type() const { return StaticType(); }
TS_REGISTER_TYPE(OrientationLayout)

void OrientationLayout::Follow() {
    const Vector2 screen = Screen::SizeOf(stage());
    const bool upright = screen.y > screen.x;
    if (upright_ == upright) return;
    const bool first = !upright_;
    upright_ = upright;
    if (upright)
        landscape_ = Put(portrait);
    else if (!first)
        Put(landscape_);
    else
        return;
    for (const auto& c : gameObject().components())
        if (auto* listener = dynamic_cast<LayoutListener*>(c.get())) listener->OnLayoutChanged();
}

Json OrientationLayout::Put(const Json& values) {
    Json replaced = Json::object();
    if (!values.is_object()) {
        if (!reported_) Log::Error("an orientation layout's \"portrait\" is a JSON object", this);
        reported_ = true;
        return replaced;
    }
    LoadContext ctx(stage(), "orientation layout of " + DescribeObject(&gameObject()), {});
    Transform& t = transform();
    for (const auto& [key, value] : values.items()) {
        const std::string where = "/portrait/" + key;
        if (key == "localPosition" || key == "localScale") {
            const bool position = key == "localPosition";
            Vector3 v = position ? t.localPosition() : t.localScale();
            replaced[key] = SaveField(v);
            LoadField(v, value, ctx, where);
            position ? t.setLocalPosition(v) : t.setLocalScale(v);
            continue;
        }
        Component* target = nullptr;
        for (const auto& c : gameObject().components())
            if (c->type().name == key) target = c.get();
        if (!target || !value.is_object()) {
            ctx.Error(where, target ? "expected an object of fields" : "no component '" + key + "' on this object");
            continue;
        }
        for (const auto& [name, fieldValue] : value.items()) {
            const TypeInfo* level = nullptr;
            const FieldInfo* f = target->type().FindField(name, &level);
            if (!f) {
                ctx.Error(where + "/" + name, "'" + key + "' has no field named '" + name + "'");
                continue;
            }
            void* self = level->self(*target);
            replaced[key][name] = f->save(self);
            f->load(self, fieldValue, ctx, where + "/" + name);
        }
    }
    ctx.RunDeferred();
    return replaced;
}

}  // namespace ts
