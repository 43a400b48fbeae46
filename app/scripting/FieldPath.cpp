/*
 * Resolves a text path against the live stage into a JSON value, and compares such values with a
 * tolerance. ReadField splits off the object, answers a few properties of the object itself, and
 * otherwise finds the component, saves the named field through its reflection entry and lets
 * Descend pick out the nested part. A path that does not resolve gives false with error set; value
 * may by then hold an outer part of the result.
 */
#include "scripting/FieldPath.h"

#include <charconv>
#include <cmath>

#include "core/Stage.h"
#include "reflect/TypeInfo.h"

namespace ts {
namespace {

// Depth first, a parent before its children, so the first match in hierarchy order wins. Null when
// the subtree has none.
Component* FirstOf(const Transform& t, const TypeInfo& type) {
    if (Component* c = t.gameObject().GetComponent(type)) return c;
    for (const Transform* child : t.children())
        if (Component* c = FirstOf(*child, type)) return c;
    return nullptr;
}

// Follows ".name" and "[i]" steps into a saved value.
bool Descend(nlohmann::json& value, std::string_view rest, std::string& error) {
    // Each turn narrows value to the part named and cuts that step off rest, so "[2].x" takes two
    // turns; an empty rest leaves the value whole.
    while (!rest.empty()) {
        if (rest[0] == '[') {
            const size_t close = rest.find(']');
            size_t index = 0;
            // Without a closing bracket this stays empty, so the test below reports it in the same
            // way as "[]".
            const std::string digits(rest.substr(1, close == std::string_view::npos ? 0 : close - 1));
            const std::errc ec = std::from_chars(digits.data(), digits.data() + digits.size(), index).ec;
            if (close == std::string_view::npos || digits.empty() ||
                digits.find_first_not_of("0123456789") != std::string::npos) {
                error = "'" + std::string(rest) + "' is not a list index like [0]";
                return false;
            }
            // An index too large for size_t names no element either.
            if (ec != std::errc() || !value.is_array() || index >= value.size()) {
                error = "there is no element [" + digits + "] (the value is " + value.dump() + ")";
                return false;
            }
            // The element is copied out first, because it lives inside the value that the
            // assignment replaces.
            value = nlohmann::json(value[index]);
            rest.remove_prefix(close + 1);
        } else if (rest[0] == '.') {
            rest.remove_prefix(1);
            // A name runs to the next '.' or '['; when neither follows, the min turns npos into
            // the remaining length.
            const size_t end = std::min(rest.find_first_of(".["), rest.size());
            const std::string name(rest.substr(0, end));
            if (!value.is_object() || !value.contains(name)) {
                error = "there is no field '" + name + "' (the value is " + value.dump() + ")";
                return false;
            }
            value = nlohmann::json(value[name]);
            rest.remove_prefix(end);
        } else {
            error = "'" + std::string(rest) + "' should go on with .field or [index]";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadField(const Stage& stage, std::string_view path, nlohmann::json& value, std::string& error) {
    std::string_view object;
    // Splits at the last colon: "Device/Top:Button.interactable" gives the object "Device/Top" and
    // the path "Button.interactable". An object name may thus hold colons itself.
    if (const size_t colon = path.rfind(':'); colon != std::string_view::npos) {
        object = path.substr(0, colon);
        path.remove_prefix(colon + 1);
    }
    // An object's own properties: there or not, shown or not (it and its parents are active), and
    // where it is.
    if (!object.empty() && path == "exists") {
        // A missing object is an answer here and not an error, unlike for the properties below.
        value = stage.Find(object) != nullptr;
        return true;
    }
    // These words have this meaning only after an object. A bare "active" goes on to the
    // Type.field form and fails there for want of a dot.
    if (!object.empty() && (path == "active" || path == "position" || path == "localPosition")) {
        const GameObject* go = stage.Find(object);
        if (!go) {
            error = "there is no object " + std::string(object);
            return false;
        }
        if (path == "active") {
            value = go->activeInHierarchy();
        } else {
            const Vector3 p = path == "position" ? go->transform().position() : go->transform().localPosition();
            value = {p.x, p.y, p.z};
        }
        return true;
    }
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos || dot == 0) {
        error = "'" + std::string(path) + "' is not a field path like Type.field";
        return false;
    }
    const std::string typeName(path.substr(0, dot));
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        error = "there is no component type " + typeName;
        return false;
    }
    Component* component = nullptr;
    if (!object.empty()) {
        const GameObject* go = stage.Find(object);
        if (!go) {
            error = "there is no object " + std::string(object);
            return false;
        }
        // FirstOf is not used for a named object, so its children are not searched.
        component = go->GetComponent(*type);
    } else {
        // Roots are tried in stage order up to the first hit; component stays null when no tree
        // holds the type.
        for (const Transform* root : stage.roots())
            if ((component = FirstOf(*root, *type))) break;
    }
    if (!component) {
        error = "there is no " + typeName + (object.empty() ? " on the stage" : " on " + std::string(object));
        return false;
    }
    std::string_view rest = path.substr(dot + 1);
    const size_t end = std::min(rest.find_first_of(".["), rest.size());
    const std::string fieldName(rest.substr(0, end));
    const TypeInfo* level = nullptr;
    // The lookup starts from the component's own type, not the one named in the path. level
    // receives the type the field was found in, whose self gives the pointer that save works on.
    const FieldInfo* field = component->type().FindField(fieldName, &level);
    if (!field || !level->self) {
        error = component->type().name + " has no field " + fieldName;
        return false;
    }
    value = field->save(level->self(*component));
    return Descend(value, rest.substr(end), error);
}

bool SameValue(const nlohmann::json& actual, const nlohmann::json& expected) {
    if (actual.is_number() && expected.is_number()) {
        const double a = actual.get<double>(), e = expected.get<double>();
        // The allowance is 1e-4 up to an expected size of 1 and grows with it above: for 200 it is
        // 0.02, so 200.01 passes and 200.03 does not.
        return std::fabs(a - e) <= 1e-4 * std::max(1.0, std::fabs(e));
    }
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!SameValue(actual[i], expected[i])) return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
        // With equal sizes, finding each expected key in actual also proves that actual has no
        // extra ones.
        if (actual.size() != expected.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!actual.contains(it.key()) || !SameValue(actual[it.key()], it.value())) return false;
        return true;
    }
    // Values of different kinds get here too, so a number against a string is plainly unequal.
    return actual == expected;
}

}  // namespace ts
