/*
 * Swaps a set of field values on an object as the screen turns between landscape and upright.
 * Follow runs on activation and at each frame, and acts when the orientation differs from the last
 * one seen. Put writes one set and returns the values it replaced in the same shape, so its result
 * can be passed to Put again to undo the change.
 */
#include "ui/OrientationLayout.h"

#include "core/GameObject.h"
#include "core/RectTransform.h"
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
    // A square screen counts as landscape.
    const bool upright = screen.y > screen.x;
    // An empty upright_ equals neither true nor false, so the first call gets past this line.
    if (upright_ == upright) return;
    const bool first = !upright_;
    upright_ = upright;
    if (upright && !checked_) {
        // From the first upright turn on, checked_ stands in for `portrait`; later edits to
        // `portrait` are not read.
        checked_ = Json::object();
        landscape_ = Put(portrait, &*checked_);
    } else if (upright)
        landscape_ = Put(*checked_, nullptr);
    else if (!first)
        Put(landscape_, nullptr);
    else
        return;
    for (const auto& c : gameObject().components())
        if (auto* listener = dynamic_cast<LayoutListener*>(c.get())) listener->OnLayoutChanged();
}

Json OrientationLayout::Put(const Json& values, Json* valid) {
    Json replaced = Json::object();
    LoadContext ctx(stage(), "orientation layout of " + DescribeObject(&gameObject()), {});
    if (!values.is_object()) {
        ctx.Error("/portrait", "expected an object of component types and transform values");
        return replaced;
    }
    // What loaded without a fault is kept, so a broken entry is said at the first turn only.
    auto clean = [&](size_t errorsBefore) { return valid && ctx.errors().size() == errorsBefore; };
    Transform& t = transform();
    for (const auto& [key, value] : values.items()) {
        const std::string where = "/portrait/" + key;
        const size_t before = ctx.errors().size();
        if (key == "localPosition" || key == "localScale") {
            const bool position = key == "localPosition";
            Vector3 v = position ? t.localPosition() : t.localScale();
            // Saved before the load overwrites it. If the camera's minVisibleWidth is 16 and
            // `values` holds 9.6, the result holds 16 under the same two keys.
            replaced[key] = SaveField(v);
            LoadField(v, value, ctx, where);
            position ? t.setLocalPosition(v) : t.setLocalScale(v);
            if (clean(before)) (*valid)[key] = value;
            continue;
        }
        if (key == "anchoredPosition" || key == "sizeDelta") {
            auto* rect = dynamic_cast<RectTransform*>(&t);
            if (!rect) {
                ctx.Error(where, "the object has no rectangle");
                continue;
            }
            const bool position = key == "anchoredPosition";
            Vector2 v = position ? rect->anchoredPosition() : rect->sizeDelta();
            replaced[key] = SaveField(v);
            LoadField(v, value, ctx, where);
            position ? rect->setAnchoredPosition(v) : rect->setSizeDelta(v);
            if (clean(before)) (*valid)[key] = value;
            continue;
        }
        Component* target = nullptr;
        // Matches the component's own type name, not that of a base; if several share it, the last
        // one is taken.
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
            // The field may belong to a base type, so it is saved and loaded through the object as
            // seen by the type it was found on.
            void* self = level->self(*target);
            const size_t fieldBefore = ctx.errors().size();
            replaced[key][name] = f->save(self);
            f->load(self, fieldValue, ctx, where + "/" + name);
            if (clean(fieldBefore)) (*valid)[key][name] = fieldValue;
        }
    }
    // Comes after all entries have been loaded, and before Follow tells the listeners.
    ctx.RunDeferred();
    return replaced;
}

}  // namespace ts
