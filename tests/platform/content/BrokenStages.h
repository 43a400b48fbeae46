/*
 * Holds one table of faulty stage texts, each paired with whether the load still yields a stage
 * and with a piece of the first error it reports. BrokenStages hands out the table by reference;
 * Nested builds the text that is too long to write by hand. The rows use the component types Probe
 * and Everything with their fields and operations, so a test that walks the table needs both
 * registered, or those rows would report an unknown component type instead.
 */
#pragma once
// Broken stage files, each with the first error its load must report (file "demo/stage.json"):
// the stage loader's tests and `toystage check`'s both walk it.
#include <string>
#include <vector>

namespace ts::test {

// One row: a text with its expected outcome. A text may hold more than one fault, since only the
// first error is compared; the deepest rows build text and message from the same limits.
struct Broken {
    const char* name;
    // Where the message gives a line and column, the white space counts. In InvalidJson the third
    // line has four spaces, then {"name": and a space, which puts the stray brace at column 14.
    // Reindenting such a text changes the expected message.
    std::string text;
    // False where the text as a whole is unusable: it is not valid JSON, holds a number too large
    // for a double, nests too deep for the parser, or is not an object at the top. The other rows
    // are true: the fault is reported and the load still counts as done.
    bool loaded;
    // Starts with the place: list entries carry their index and then the object's quoted name or
    // the component's type, as in /objects/0 "a"/components/0 Probe/count. Inside a key, ~ is
    // written ~0 and / is written ~1, so x/y~z shows as x~1y~0z. Text after the expected piece
    // goes unchecked, but text within it does not: the 'sad' row also asserts that no suggestion
    // stands before the list of values.
    std::string message;  // the first error must contain this
};

// `depth` objects, each the only child of the one before.
inline std::string Nested(int depth) {
    // Each object opens two brackets and the second loop closes both, so the innermost has an
    // empty list of children. Depth 1 gives {"objects": [{"name": "o", "children": []}]}, and
    // depth 0 an empty list of objects.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "o", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

inline const std::vector<Broken>& BrokenStages() {
    // Built on the first call and shared by all later ones, so the reference stays good until the
    // program's static objects are destroyed. The two depth rows test different limits. In
    // JsonTooDeep the outer object is level 1 and the brackets start at column 13, so the 1024th
    // bracket is level 1025, at column 1036. Nested(300) makes only 2 + 2 * 300 = 602 JSON levels,
    // which the parser accepts, and so reaches the limit of 256 objects.
    static const std::vector<Broken> table = {
        Broken{"InvalidJson", "{\n  \"objects\": [\n    {\"name\": }\n  ]\n}", false,
               "/: invalid JSON at line 3, column 14"},
        Broken{"NotAnObject", "[1, 2]", false, "/: expected an object"},
        Broken{"UnknownStageKey", R"({"object": []})", true, "/object: unknown stage key (did you mean 'objects'?)"},
        Broken{"ObjectsNotAList", R"({"objects": {}})", true, "/objects: expected a list of objects, got object"},
        Broken{"NamelessObject", R"({"objects": [{"tag": "x"}]})", true, "/objects/0: an object needs a \"name\""},
        Broken{"UnknownObjectKey", R"({"objects": [{"name": "a", "colour": 1}]})", true,
               "/objects/0 \"a\"/colour: unknown object key"},
        Broken{"UnknownComponent", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})", true,
               "/objects/0 \"a\"/components/0 Nope/type: unknown component type 'Nope'"},
        Broken{"UnknownField", R"({"objects": [{"name": "a", "components": [{"type": "Probe", "cnt": 1}]}]})", true,
               "/objects/0 \"a\"/components/0 Probe/cnt: 'Probe' has no field named 'cnt' (did you mean 'count'?)"},
        Broken{"WrongFieldType", R"({"objects": [{"name": "a", "components": [{"type": "Probe", "count": "3"}]}]})",
               true, "/objects/0 \"a\"/components/0 Probe/count: expected int, got string"},
        Broken{"BadEnumName", R"({"objects": [{"name": "a", "components": [{"type": "Everything", "mood": "sad"}]}]})",
               true, "/objects/0 \"a\"/components/0 Everything/mood: unknown value 'sad'; expected calm, eager or cross"},
        Broken{"EnumNameNearAKnownOne",
               R"({"objects": [{"name": "a", "components": [{"type": "Everything", "mood": "eagre"}]}]})", true,
               "/objects/0 \"a\"/components/0 Everything/mood: unknown value 'eagre' (did you mean 'eager'?); expected "
               "calm, eager or cross"},
        Broken{"DanglingReference",
               R"({"objects": [{"name": "a", "components": [{"type": "Probe", "target": "a/b"}]}]})", true,
               "/objects/0 \"a\"/components/0 Probe/target: reference 'a/b' resolves to nothing"},
        Broken{"ReferenceWithoutTheComponent",
               R"({"objects": [{"name": "a", "components": [{"type": "Everything", "probe": "a"}]}]})", true,
               "/objects/0 \"a\"/components/0 Everything/probe: reference 'a' has no matching component"},
        Broken{"HookToMissingOperation",
               R"({"objects": [{"name": "a", "components": [{"type": "Probe"},
                  {"type": "Everything", "onPoke": [{"target": "a", "op": "Pong"}]}]}]})",
               true,
               "/objects/0 \"a\"/components/1 Everything/onPoke/0/op: 'a' has no operation named 'Pong' (did you mean "
               "'Ping'?)"},
        Broken{"ObjectOperationWithAnUnfitArgument",
               R"({"objects": [{"name": "a", "components": [
                  {"type": "Everything", "onPoke": [{"target": "a", "op": "SetActive", "arg": "yes"}]}]}]})",
               true, "/objects/0 \"a\"/components/0 Everything/onPoke/0/arg: SetActive takes a bool argument"},
        // A slip of the keyboard names the nearest known name.
        Broken{"ObjectKeyNearAKnownOne", R"({"objects": [{"name": "a", "postion": [1, 2]}]})", true,
               "/objects/0 \"a\"/postion: unknown object key (did you mean 'position'?)"},
        Broken{"RectangleKeyNearAKnownOne", R"({"objects": [{"name": "a", "rect": {"pivto": [0, 0]}}]})", true,
               "/objects/0 \"a\"/rect/pivto: unknown rectangle key (did you mean 'pivot'?)"},
        Broken{"ComponentTypeNearAKnownOne", R"({"objects": [{"name": "a", "components": [{"type": "Prob"}]}]})", true,
               "/objects/0 \"a\"/components/0 Prob/type: unknown component type 'Prob' (did you mean 'Probe'?)"},
        Broken{"PathNearAKnownOne",
               R"({"objects": [{"name": "Device", "children": [{"name": "Top"}],
                  "components": [{"type": "Probe", "target": "Device/Tpo"}]}]})",
               true,
               "/objects/0 \"Device\"/components/0 Probe/target: reference 'Device/Tpo' resolves to nothing (did you "
               "mean 'Device/Top'?)"},
        Broken{"ComponentOperationWithAnUnfitArgument",
               R"({"objects": [{"name": "a", "components": [{"type": "Probe"},
                  {"type": "Everything", "onPoke": [{"target": "a:Probe", "op": "Add", "arg": "two"}]}]}]})",
               true, "/objects/0 \"a\"/components/1 Everything/onPoke/0/arg: Add takes an int argument"},
        Broken{"TemplateNamedInItsPlace",
               R"({"templates": [{"name": "NovaCard", "components": [{"type": "Probe", "count": true}]}]})", true,
               "/templates/0 \"NovaCard\"/components/0 Probe/count: expected int, got bool"},
        Broken{"NestedRecordUnknownField",
               R"({"objects": [{"name": "a", "components": [{"type": "Everything", "pieces": [{"lable": "x"}]}]}]})",
               true, "/objects/0 \"a\"/components/0 Everything/pieces/0/lable: unknown field of Piece"},
        // Hostile numbers and shapes: each an error with its place, never an abort or a wrapped value.
        Broken{"NumberBeyondDouble", "{\"objects\": [{\"name\": \"a\",\n \"position\": [1e400, 0]}]}", false,
               "/: invalid JSON at line 2, column 15: number overflow parsing '1e400'"},
        Broken{"IntBeyondInt",
               R"({"objects": [{"name": "a", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
               true, "/objects/0 \"a\"/components/0 Probe/count: 18446744073709551615 is out of range for an int"},
        Broken{"FloatBeyondFloat",
               R"({"objects": [{"name": "a", "components": [{"type": "Everything", "v2": [0, 1e39]}]}]})", true,
               "/objects/0 \"a\"/components/0 Everything/v2/1: 1e+39 is out of range for a float"},
        Broken{"EnumNumberWithoutName",
               R"({"objects": [{"name": "a", "components": [{"type": "Everything", "mood": 99}]}]})", true,
               "/objects/0 \"a\"/components/0 Everything/mood: unknown value 99; expected calm, eager or cross"},
        Broken{"HookArgumentBeyondInt",
               R"({"objects": [{"name": "a", "components": [{"type": "Probe"},
                  {"type": "Everything", "onPoke": [{"target": "a", "op": "Add", "arg": 4294967296}]}]}]})",
               true, "/objects/0 \"a\"/components/1 Everything/onPoke/0/arg: 4294967296 is out of range for an int"},
        Broken{"KeyThatLooksLikeAPath", R"({"objects": [{"name": "a", "x/y~z": 1}]})", true,
               "/objects/0 \"a\"/x~1y~0z: unknown object key"},
        Broken{"JsonTooDeep", "{\"objects\": " + std::string(5000, '[') + std::string(5000, ']') + "}", false,
               "/: invalid JSON at line 1, column 1036: nested deeper than 1024 levels"},
        Broken{"ObjectsTooDeep", Nested(300), true, "/objects/0 \"o\"" + [] {
                   // The place of the 256th object: /objects/0 is the first and the loop adds the
                   // other 255. The /children appended afterwards is the list that would hold the
                   // 257th, where loading stops.
                   std::string w;
                   for (int i = 1; i < 256; ++i) w += "/children/0 \"o\"";
                   return w;
               }() + "/children: objects nest deeper than 256 levels here; these are left out"}};
    return table;
}

}  // namespace ts::test
