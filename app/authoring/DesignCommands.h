#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Ref.h"
#include "reflect/Value.h"

namespace ts {

class Component;
class Stage;
struct OpInfo;

// A design-time command as the command line names it: "Canvas/Logos:MultiLogoList.DumpLayout",
// with "=ARG" after it for a command that takes an argument ("...AddLogo=Image/Logo/X").
struct CommandSpec {
    std::string path, type, op;
    std::optional<std::string> arg;

    std::string text() const;
};
// False, with `error`, when `text` does not have that shape.
bool ParseCommandSpec(std::string_view text, CommandSpec& out, std::string& error);

// One command a component on the stage offers, with the object path it is reached by.
struct DesignCommand {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    std::string path;  // of the component's object, as stage files write paths
    Value arg;         // what it is run with

    std::string label() const;  // "Device/Lightning  LightningLines: Generate"
    std::string text() const;   // as the command line names it: "Device/Lightning:LightningLines.Regenerate"
};

// The commands of every component on the scene's objects, in hierarchy order (inactive objects
// too: an editor reaches them alike).
std::vector<DesignCommand> ListCommands(const Stage& stage);

// The command `spec` names on `stage`; false, with `error` saying which part names nothing
// there and what there is instead.
bool ResolveCommand(Stage& stage, const CommandSpec& spec, DesignCommand& out, std::string& error);

// Runs it; false when it logged an error or an exception (it is caught and logged, never passed on).
bool RunCommand(const DesignCommand& command);

}  // namespace ts
