// A material file.
#include "Scratch.h"
#include "render/Material.h"

// Writes arbitrary bytes to a file and has the material decoder read it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    ts::DecodeMaterialFile(ts::fuzz::WriteInput("a.material.json", data, size), error);
    return 0;
}
