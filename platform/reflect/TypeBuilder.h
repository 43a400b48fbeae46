#pragma once
// Registration of a component type's fields and operations, in one static block in the
// component's own source file:
//
//   const TypeInfo& Morvane::StaticType() {
//       static const TypeInfo t = TypeBuilder<Morvane>("Morvane")
//           .Field("morvaneState", &Morvane::morvaneState)
//           .Op("PressTop", &Morvane::PressTop)
//           .Build();
//       return t;
//   }
//   TS_REGISTER_TYPE(Morvane)
#include <memory>
#include <string>
#include <type_traits>

#include "content/AssetField.h"  // asset fields are registered like any other
#include "reflect/FieldTraits.h"
#include "reflect/TypeInfo.h"

namespace ts {

template <class T>
FieldInfo MakeField(std::string name, auto T::*member) {
    using F = std::remove_cvref_t<decltype(std::declval<T&>().*member)>;
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = typeid(F).name();
    f.load = [member](void* owner, const Json& j, LoadContext& ctx, const std::string& w) {
        LoadField(static_cast<T*>(owner)->*member, j, ctx, w);
    };
    f.copy = [member](void* dst, const void* src, const CloneMap& map) {
        CopyField(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, map);
    };
    f.save = [member](const void* owner) { return SaveField(static_cast<const T*>(owner)->*member); };
    return f;
}

template <class T>
class RecordBuilder {
public:
    explicit RecordBuilder(std::string name) { info_.name = std::move(name); }
    RecordBuilder& Field(std::string name, auto T::*member) {
        info_.fields.push_back(MakeField<T>(std::move(name), member));
        return *this;
    }
    RecordInfo Build() { return std::move(info_); }

private:
    RecordInfo info_;
};

namespace detail {
template <class A> constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::boolean;
    else if constexpr (std::is_same_v<D, int>) return ArgKind::integer;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::number;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::string;
    else return ArgKind::object;
}
// Converts a bound argument to the operation's parameter; numbers convert between kinds.
template <class A> std::remove_cvref_t<A> ArgAs(const Value& v);
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string name, const TypeInfo* base = &Component::StaticType()) {
        info_.name = std::move(name);
        info_.base = base;
        info_.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info_.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    TypeBuilder& Field(std::string name, auto T::*member) {
        info_.fields.push_back(MakeField<T>(std::move(name), member));
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)()) {
        info_.ops.push_back({std::move(name), ArgKind::none, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& Op(std::string name, void (T::*fn)(A)) {
        info_.ops.push_back({std::move(name), detail::ArgKindOf<A>(), [fn](Component& c, const Value& v) {
                                 (static_cast<T&>(c).*fn)(detail::ArgAs<A>(v));
                             }});
        return *this;
    }
    // For overloaded operations and bindings with a fixed second argument:
    //   .Op("PlaySound", +[](SoundManager& s, std::string path) { s.PlaySound(path, 1); })
    TypeBuilder& Op(std::string name, void (*fn)(T&)) {
        info_.ops.push_back({std::move(name), ArgKind::none, [fn](Component& c, const Value&) { fn(static_cast<T&>(c)); }});
        return *this;
    }
    template <class A>
    TypeBuilder& Op(std::string name, void (*fn)(T&, A)) {
        info_.ops.push_back({std::move(name), detail::ArgKindOf<A>(), [fn](Component& c, const Value& v) {
                                 fn(static_cast<T&>(c), detail::ArgAs<A>(v));
                             }});
        return *this;
    }
    TypeBuilder& NotAddable() {
        info_.create = nullptr;
        return *this;
    }
    TypeInfo Build() { return std::move(info_); }

private:
    TypeInfo info_;
};

namespace detail {
template <class A> std::remove_cvref_t<A> ArgAs(const Value& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float>) {
        if (auto* b = std::get_if<bool>(&v)) return D(*b);
        if (auto* i = std::get_if<int>(&v)) return D(*i);
        if (auto* f = std::get_if<float>(&v)) return D(*f);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return {};
    } else {  // a reference to an object or component
        if (auto* h = std::get_if<Handle>(&v)) return D::FromHandle(*h);
        return D{};
    }
}
}  // namespace detail

}  // namespace ts

#define TS_REGISTER_TYPE(Type) \
    namespace { [[maybe_unused]] const bool registered_##Type = (::ts::TypeRegistry::Add(Type::StaticType()), true); }
