/*
 * Finds, names and runs the operations that components offer as design-time commands, meaning
 * those whose type information gives them a command label. There are two ways to a command:
 * ListCommands walks the stage and collects them all, while ParseCommandSpec splits a typed text
 * and ResolveCommand looks its parts up on the stage and converts the argument. Both end in a
 * DesignCommand, which RunCommand calls. A command refers to its component without keeping it
 * alive by assumption, so its target is looked up again at each use.
 */
#include "authoring/DesignCommands.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>

#include "content/Asset.h"
#include "core/Stage.h"
#include "reflect/FieldTraits.h"
#include "reflect/TypeInfo.h"
#include "runtime/Log.h"

namespace ts {
namespace {

bool IsName(std::string_view s) {
    if (s.empty()) return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// "Type.Op" or "Type.Op=arg" after a colon.
bool SplitTail(std::string_view tail, CommandSpec& out) {
    // The first "=" ends the call, so the argument may itself hold dots and further "=" signs. A
    // second dot before it is refused, because the operation's name would then contain one.
    const size_t eq = tail.find('=');
    const std::string_view call = tail.substr(0, eq);
    const size_t dot = call.find('.');
    if (dot == std::string_view::npos || !IsName(call.substr(0, dot)) || !IsName(call.substr(dot + 1))) return false;
    out.type = std::string(call.substr(0, dot));
    out.op = std::string(call.substr(dot + 1));
    // "Type.Op=" gives an empty argument, which is different from giving none.
    if (eq != std::string_view::npos) out.arg = std::string(tail.substr(eq + 1));
    return true;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

std::vector<std::string> CommandNames(const TypeInfo& type) {
    std::vector<std::string> names;
    type.ForEachOp([&](const OpInfo& op) {
        if (!op.command.empty()) names.push_back(op.name);
    });
    return names;
}

// Goes depth first, an object's own commands before those of its children, and builds the path
// from object names joined by "/".
void Collect(const Transform& t, const std::string& path, std::vector<DesignCommand>& out) {
    for (const auto& c : t.gameObject().components())
        c->type().ForEachOp([&](const OpInfo& op) {
            if (op.command.empty()) return;
            DesignCommand d;
            d.target = Ref<Component>(c.get());
            // The operation's address is kept after the callback returns, so the type information
            // must stay in place for as long as the command is used.
            d.op = &op;
            d.path = path;
            out.push_back(std::move(d));
        });
    for (const Transform* child : t.children()) Collect(*child, path + "/" + child->gameObject().name, out);
}

// The command line's text as the operation's argument.
bool ParseArg(Stage& stage, const OpInfo& op, const std::string& text, Value& out, std::string& error) {
    // The whole text must be used up: "12" passes, while "12px" stops at the "p" and fails, as
    // does an empty text or one with a leading space.
    auto number = [&](auto& v) {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        return ec == std::errc() && end == text.data() + text.size();
    };
    // A case that breaks out shares the "takes ..., not ..." message at the end; those with a more
    // exact reason set their own and return.
    switch (op.arg) {
        case ArgKind::none:
            error = "takes no argument";
            return false;
        case ArgKind::boolean:
            if (text != "true" && text != "false") break;
            out = text == "true";
            return true;
        case ArgKind::integer: {
            int v = 0;
            if (!number(v)) break;
            out = v;
            return true;
        }
        case ArgKind::number: {
            float v = 0;
            // from_chars also reads "inf" and "nan", which are turned down here.
            if (!number(v) || !std::isfinite(v)) break;
            out = v;
            return true;
        }
        case ArgKind::string:
            out = text;
            return true;
        case ArgKind::object: {
            std::string objectPath = text, typeName;
            // The last colon divides object from component: "Canvas/Logo:Image" means the Image on
            // that object, while a text without a colon means the object itself.
            if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
                objectPath = text.substr(0, colon);
                typeName = text.substr(colon + 1);
            }
            GameObject* go = stage.Find(objectPath);
            if (!go) {
                error = "the argument names no object: '" + text + "'";
                return false;
            }
            out = go->handle();
            if (typeName.empty()) return true;
            for (const auto& c : go->components())
                if (c->type().name == typeName) {
                    out = c->handle();
                    return true;
                }
            error = "the argument's object '" + objectPath + "' has no " + typeName;
            return false;
        }
        case ArgKind::asset: {
            // An operation without a loader ends in the same error as an asset that is not found.
            std::shared_ptr<Asset> a = op.loadAsset ? op.loadAsset(stage, text) : nullptr;
            if (!a) {
                error = "the argument names no " + std::string(op.assetKind ? op.assetKind : "asset") +
                        " in the stage folder: '" + text + "'";
                return false;
            }
            out = std::move(a);
            return true;
        }
    }
    error = "takes " + std::string(op.arg == ArgKind::boolean ? "true or false" : ToString(op.arg)) + ", not '" +
            text + "'";
    return false;
}

}  // namespace

std::string CommandSpec::text() const { return path + ":" + type + "." + op + (arg ? "=" + *arg : ""); }

bool ParseCommandSpec(std::string_view text, CommandSpec& out, std::string& error) {
    // The first colon followed by Type.Op: object names may hold colons, type and operation names
    // never do, and what follows "=" is the argument's, whatever it holds.
    for (size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
        // In "Door: left:Lamp.On" the first colon is followed by " left:Lamp.On", which is no
        // Type.Op, so the second one divides and the path is "Door: left". A colon at the very
        // start is passed over, since the path would be empty. On failure `out` is left as it was.
        CommandSpec spec;
        if (colon == 0 || !SplitTail(text.substr(colon + 1), spec)) continue;
        spec.path = std::string(text.substr(0, colon));
        out = std::move(spec);
        return true;
    }
    error = "'" + std::string(text) + "' is not Path:Type.Operation (for example Canvas/Logos:MultiLogoList.DumpLayout)";
    return false;
}

// The target can be gone by the time this is shown, so each missing part becomes "?".
std::string DesignCommand::label() const {
    const Component* c = target.get();
    return path + "  " + (c ? c->type().name : "?") + ": " + (op ? op->command : "?");
}

std::string DesignCommand::text() const {
    const Component* c = target.get();
    return path + ":" + (c ? c->type().name : "?") + "." + (op ? op->name : "?");
}

std::vector<DesignCommand> ListCommands(const Stage& stage) {
    std::vector<DesignCommand> out;
    for (const Transform* root : stage.roots()) Collect(*root, root->gameObject().name, out);
    return out;
}

bool ResolveCommand(Stage& stage, const CommandSpec& spec, DesignCommand& out, std::string& error) {
    GameObject* go = stage.Find(spec.path);
    if (!go) {
        error = "there is no object '" + spec.path + "' on the stage";
        return false;
    }
    Component* target = nullptr;
    std::vector<std::string> types;
    for (const auto& c : go->components()) {
        types.push_back(c->type().name);
        // With several components of the same type, the first one is taken. The loop still goes
        // on, to gather the names for the error message.
        if (!target && c->type().name == spec.type) target = c.get();
    }
    if (!target) {
        error = "'" + spec.path + "' has no " + spec.type + " (it has " + Join(types) + ")";
        return false;
    }
    const OpInfo* op = target->type().FindOp(spec.op);
    // An operation that exists but has no command label is refused just like an unknown one.
    if (!op || op->command.empty()) {
        error = spec.type + " has no design-time command '" + spec.op + "' (its commands: " +
                Join(CommandNames(target->type())) + ")";
        return false;
    }
    // Cleared first because ParseArg writes straight into it. If the argument is refused, the
    // target stays empty, so RunCommand would not run what is left.
    out = {};
    if (spec.arg && !ParseArg(stage, *op, *spec.arg, out.arg, error)) {
        error = spec.type + "." + spec.op + ": " + error;
        return false;
    }
    out.target = Ref<Component>(target);
    out.op = op;
    out.path = spec.path;
    return true;
}

// Success is judged by the log: one error or exception logged during the call makes it false,
// while warnings do not count. A target that is gone gives false without a call.
bool RunCommand(const DesignCommand& command) {
    Component* c = command.target.get();
    if (!c || !command.op) return false;
    size_t failures = 0;
    const int sink = Log::AddSink([&](const LogEntry& e) {
        if (e.level == LogLevel::error || e.level == LogLevel::exception) ++failures;
    });
    CallOperation(*c, command.op->name, command.arg);
    Log::RemoveSink(sink);
    return failures == 0;
}

}  // namespace ts
