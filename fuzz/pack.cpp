// A packed stage's archive: opened and checked whole, then every member read as the stage's
// readers read it.
#include "Scratch.h"
#include "content/FileCheck.h"
#include "content/PackedStage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::fuzz::Scratch();
    std::string error;
    auto pack = ts::PackedStage::FromBytes(std::string(ts::fuzz::Text(data, size)), "/fuzz/t.toystage", error);
    if (!pack) return 0;
    for (const std::string& member : pack->members()) {
        std::string bytes;
        ts::ReadWholeFile(pack->file() / member, bytes);
    }
    return 0;
}
