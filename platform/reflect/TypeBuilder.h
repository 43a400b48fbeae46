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
#include <optional>
#include <string>
#include <type_traits>

#include "content/AssetField.h"  // asset fields are registered like any other
#include "core/Component.h"
#include "reflect/FieldTraits.h"
#include "reflect/TypeInfo.h"

namespace ts {

template <class T>
FieldInfo MakeField(std::string name, auto T::*member, std::optional<FieldLimits> limits = {}) {
    using F = std::remove_cvref_t<decltype(std::declval<T&>().*member)>;
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = typeid(F).name();
    f.limits = limits;
    f.load = [member, limits](void* owner, const Json& j, LoadContext& ctx, const std::string& w) {
        F& v = static_cast<T*>(owner)->*member;
        LoadField(v, j, ctx, w);
        if constexpr (std::is_arithmetic_v<F> && !std::is_same_v<F, bool>) {
            if (limits) HoldToLimits(v, *limits, ctx, w);
        } else {
            (void)limits;  // fields that are not numbers have none
        }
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
template <class A>
struct AssetArg : std::false_type {};
template <class X>
struct AssetArg<std::shared_ptr<X>> : std::bool_constant<std::is_base_of_v<Asset, X>> {
    using Kind = X;
};

template <class A> constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (AssetArg<D>::value) return ArgKind::asset;
    else if constexpr (std::is_same_v<D, bool>) return ArgKind::boolean;
    else if constexpr (std::is_same_v<D, int>) return ArgKind::integer;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::number;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::string;
    else return ArgKind::object;
}
// Converts a bound argument to the operation's parameter; numbers convert between kinds, and a
// resource path becomes the asset it names on the component's stage.
template <class A>
std::remove_cvref_t<A> ArgAs(const Value& v, Component& c);

template <class A>
void DescribeArg(OpInfo& op) {
    using D = std::remove_cvref_t<A>;
    op.arg = ArgKindOf<A>();
    if constexpr (AssetArg<D>::value) {
        using X = typename AssetArg<D>::Kind;
        op.assetKind = X::kKind.data();
        op.loadAsset = [](Stage& stage, const std::string& path) -> std::shared_ptr<Asset> {
            Resources* r = Resources::Of(stage);
            return r && ResourceRoot::IsWellFormed(path) ? r->Load<X>(path) : nullptr;
        };
    }
}
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string name, const TypeInfo* base = &Component::StaticType()) {
        info_.name = std::move(name);
        info_.base = base;
        info_.runsAtDesignTime = base && base->runsAtDesignTime;
        info_.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info_.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    TypeBuilder& Field(std::string name, auto T::*member) {
        info_.fields.push_back(MakeField<T>(std::move(name), member));
        return *this;
    }
    // A number field an editor holds to `limits` (AtLeast(1), Between(0.02, 1)).
    TypeBuilder& Field(std::string name, auto T::*member, FieldLimits limits) {
        info_.fields.push_back(MakeField<T>(std::move(name), member, limits));
        return *this;
    }
    // State for scripts and editors to read (`expect Type.name`), which a stage file cannot set
    // and a clone does not copy: `getter(const T&)` gives any value a field could hold.
    TypeBuilder& Reading(std::string name, auto getter) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = "state";
        f.readOnly = true;
        f.load = [](void*, const Json&, LoadContext& ctx, const std::string& w) {
            ctx.Error(w, "is state of the running stage; a stage file cannot set it");
        };
        f.copy = [](void*, const void*, const CloneMap&) {};
        f.save = [getter](const void* owner) { return SaveField(getter(*static_cast<const T*>(owner))); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // Its hooks also run while the stage is designed (see Stage::RunDesignFrame).
    TypeBuilder& RunsAtDesignTime() {
        info_.runsAtDesignTime = true;
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)()) {
        AddOp(std::move(name), [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
        return *this;
    }
    template <class A>
    TypeBuilder& Op(std::string name, void (T::*fn)(A)) {
        detail::DescribeArg<A>(AddOp(
            std::move(name), [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(detail::ArgAs<A>(v, c)); }));
        return *this;
    }
    // For overloaded operations and bindings with a fixed second argument:
    //   .Op("PlaySound", +[](SoundManager& s, std::string path) { s.PlaySound(path, 1); })
    TypeBuilder& Op(std::string name, void (*fn)(T&)) {
        AddOp(std::move(name), [fn](Component& c, const Value&) { fn(static_cast<T&>(c)); });
        return *this;
    }
    template <class A>
    TypeBuilder& Op(std::string name, void (*fn)(T&, A)) {
        detail::DescribeArg<A>(AddOp(
            std::move(name), [fn](Component& c, const Value& v) { fn(static_cast<T&>(c), detail::ArgAs<A>(v, c)); }));
        return *this;
    }
    // `check(const T&, LoadContext&, where)`: see TypeInfo::checks.
    TypeBuilder& Check(auto check) {
        info_.checks.push_back([check](const Component& c, LoadContext& ctx, const std::string& w) {
            check(static_cast<const T&>(c), ctx, w);
        });
        return *this;
    }
    // `check(const T&, const Value& arg, LoadContext&, where)` for the operation added last:
    // see OpInfo::checkArg.
    TypeBuilder& CheckArg(auto check) {
        info_.ops.back().checkArg = [check](const Component& c, const Value& arg, LoadContext& ctx,
                                            const std::string& w) { check(static_cast<const T&>(c), arg, ctx, w); };
        return *this;
    }
    // Marks the operation registered last as a design-time command, offered under `label` by
    // the design mode's command palette and run by `--run`.
    TypeBuilder& Command(std::string label) {
        info_.ops.back().command = std::move(label);
        return *this;
    }
    TypeBuilder& NotAddable() {
        info_.create = nullptr;
        return *this;
    }
    TypeInfo Build() { return std::move(info_); }

private:
    OpInfo& AddOp(std::string name, std::function<void(Component&, const Value&)> call) {
        OpInfo& op = info_.ops.emplace_back();
        op.name = std::move(name);
        op.call = std::move(call);
        return op;
    }
    TypeInfo info_;
};

namespace detail {
template <class A>
std::remove_cvref_t<A> ArgAs(const Value& v, [[maybe_unused]] Component& c) {
    using D = std::remove_cvref_t<A>;
    if constexpr (AssetArg<D>::value) {
        using X = typename AssetArg<D>::Kind;
        if (auto* a = std::get_if<std::shared_ptr<Asset>>(&v)) return std::dynamic_pointer_cast<X>(*a);
        if (auto* s = std::get_if<std::string>(&v)) {  // a path given by code or a script
            Resources* r = Resources::Of(c.stage());
            if (r && ResourceRoot::IsWellFormed(*s)) return r->Load<X>(*s);
        }
        return nullptr;
    } else if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float>) {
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
