/*
 * Answers questions about component types by walking from a type up its `base` chain, and keeps
 * the map from names to types. CallOperation joins the parts: it finds the operation through the
 * target's type, then runs it inside Guarded. The map holds bare pointers, so a registered
 * TypeInfo has to outlive its use.
 */
#include "reflect/TypeInfo.h"

#include <map>
#include <set>

#include "core/Component.h"
#include "runtime/Guard.h"

namespace ts {

void ThrowMissingReference(const TypeInfo& type) { ThrowMissingReference(type.name.c_str()); }

const char* ToString(ArgKind kind) {
    switch (kind) {
        case ArgKind::none: return "none";
        case ArgKind::boolean: return "bool";
        case ArgKind::integer: return "int";
        case ArgKind::number: return "float";
        case ArgKind::string: return "string";
        case ArgKind::object: return "object";
        case ArgKind::asset: return "asset";
    }
    return "?";
}

std::string ArgumentPhrase(ArgKind kind) {
    const std::string name = ToString(kind);
    // Goes by the first letter: "int" gives "an int argument", "float" gives "a float argument".
    return (name.find_first_of("aeiou") == 0 ? "an " : "a ") + name + " argument";
}

const FieldInfo* TypeInfo::FindField(std::string_view field, const TypeInfo** level) const {
    // The most derived type is searched first, so its field hides a base's of the same name.
    // `level` is written just on success.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field) {
                if (level) *level = t;
                return &f;
            }
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view op) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& o : t->ops)
            if (o.name == op) return &o;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Compares addresses, not names, so a type needs one single TypeInfo; a type also counts as
    // itself.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

void TypeInfo::ForEachField(const std::function<void(const TypeInfo&, const FieldInfo&)>& f) const {
    // A name present at two levels is visited twice, where FindField sees just the derived one.
    if (base) base->ForEachField(f);
    for (const FieldInfo& field : fields) f(*this, field);
}

void TypeInfo::ForEachOp(const std::function<void(const OpInfo&)>& f) const {
    if (base) base->ForEachOp(f);
    for (const OpInfo& op : ops) f(op);
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
    // Built on first use, so types can register during static initialisation in any order.
    static std::map<std::string, const TypeInfo*, std::less<>> r;
    return r;
}
}  // namespace

// A later type of the same name takes the earlier one's place.
void TypeRegistry::Add(const TypeInfo& type) { registry()[type.name] = &type; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : registry()) out.push_back(t);
    return out;
}

void CallOperation(Component& target, std::string_view op, const Value& arg) {
    const OpInfo* info = target.type().FindOp(op);
    if (!info) {
        static std::set<std::string, std::less<>> warned;
        std::string key = target.type().name + "." + std::string(op);
        if (warned.insert(key).second)
            Log::Warning("'" + target.type().name + "' has no operation named '" + std::string(op) + "'", &target);
        return;
    }
    Guarded(&target, target.type().name, info->name, [&] { info->call(target, arg); });
}

}  // namespace ts
