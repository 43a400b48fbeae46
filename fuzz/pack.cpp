// A packed stage's archive: opened and checked whole, then every member read as the stage's
// readers read it; and opened as the browser opens one still arriving (its directory and
// manifest alone), every member looked at where it lies and read whole.
#include <istream>

#include "Scratch.h"
#include "content/FileArrival.h"
#include "content/FileCheck.h"
#include "content/PackedStage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::fuzz::Scratch();
    for (const bool arriving : {false, true}) {
        ts::FileArrival::SetWait(arriving ? [](const std::filesystem::path&) {} : ts::FileArrival::Wait(nullptr));
        std::string error;
        auto pack = ts::PackedStage::FromBytes(std::string(ts::fuzz::Text(data, size)), "/fuzz/t.toystage", error);
        ts::FileArrival::SetWait(nullptr);
        if (!pack) continue;
        for (const std::string& member : pack->members()) {
            std::string bytes;
            ts::ReadWholeFile(pack->file() / member, bytes);
            std::unique_ptr<std::istream> in = ts::OpenContentStream(pack->file() / member);
            if (!in) continue;
            in->seekg(0, std::ios::end);
            const std::streamoff end = in->tellg();
            char look[64];
            for (std::streamoff at : {std::streamoff(0), end / 2, end - 16}) {
                in->clear();
                in->seekg(at < 0 ? 0 : at);
                in->read(look, sizeof look);
            }
        }
    }
    return 0;
}
