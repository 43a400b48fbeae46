// An input script.
#include "scripting/InputScript.h"
#include "Scratch.h"

// The parser's answer is ignored: a refused script is as good an input as any.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::InputScript script;
    std::string error;
    ts::ParseInputScript(ts::fuzz::Text(data, size), "script.txt", script, error);
    return 0;
}
