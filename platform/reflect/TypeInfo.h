#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reflect/Value.h"
#include "runtime/Object.h"

namespace ts {

class Asset;
class Component;
class LoadContext;
class Stage;

// Where clone references go: template objects and components to their copies.
class CloneMap {
public:
    void Add(Handle from, Handle to) { map_[Key(from)] = to; }
    // References into the template go to the copy; all others stay as they are.
    Handle Map(Handle h) const {
        auto it = map_.find(Key(h));
        return it == map_.end() ? h : it->second;
    }

private:
    static uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }
    std::unordered_map<uint64_t, Handle> map_;
};

// The range an editor holds a number field to; a stage file's value outside it is brought to
// the nearer end, with a warning.
struct FieldLimits {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
};
inline FieldLimits AtLeast(double min) { return {min}; }
inline FieldLimits Between(double min, double max) { return {min, max}; }

// One design-time field. `owner` points at the type that registered the field.
struct FieldInfo {
    std::string name;
    std::string typeName;
    std::optional<FieldLimits> limits;
    bool readOnly = false;  // state shown to scripts and editors; never set from a stage file
    std::function<void(void* owner, const nlohmann::json& value, LoadContext& ctx, const std::string& where)> load;
    std::function<void(void* dst, const void* src, const CloneMap& map)> copy;
    std::function<nlohmann::json(const void* owner)> save;
};

// A nested record's fields (a struct held by value inside a component).
struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::none;
    std::function<void(Component&, const Value&)> call;
    // ArgKind::asset: the asset kind's name and how a resource path becomes one on `stage`.
    const char* assetKind = nullptr;
    std::function<std::shared_ptr<Asset>(Stage& stage, const std::string& path)> loadAsset;
    // Optional: an argument a stage file gives, checked against the component it goes to once
    // the stage is loaded (a trigger's name against the animator's controller).
    std::function<void(const Component& target, const Value& arg, LoadContext& ctx, const std::string& where)> checkArg;
    // Non-empty: a design-time command, which an editor offers under this label.
    std::string command;
};

// Everything the stage loader, cloning and calls by name know about a component type.
struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty: not addable from a stage file
    void* (*self)(Component&) = nullptr;                 // the component as this type, for its fields
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Its hooks also run while the stage is designed (Stage::RunDesignFrame); derived types
    // inherit it.
    bool runsAtDesignTime = false;
    // Run on each component of the type once the stage is loaded and every reference resolved,
    // for what only the whole stage shows (an animation event's operation, a trigger a
    // referenced controller lacks); problems go to `ctx` at `where`, the component's place.
    std::vector<std::function<void(const Component&, LoadContext& ctx, const std::string& where)>> checks;

    const FieldInfo* FindField(std::string_view field, const TypeInfo** level = nullptr) const;
    const OpInfo* FindOp(std::string_view op) const;
    bool IsA(const TypeInfo& other) const;
    // Base type's fields first.
    void ForEachField(const std::function<void(const TypeInfo& level, const FieldInfo& field)>& f) const;
    void ForEachOp(const std::function<void(const OpInfo& op)>& f) const;
};

// Types by name, for stage files.
class TypeRegistry {
public:
    static void Add(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

// Calls an operation of a component by name. A name the type does not have is logged once
// per type and name as a warning and does nothing. Failures are caught here.
void CallOperation(Component& target, std::string_view op, const Value& arg);

}  // namespace ts
