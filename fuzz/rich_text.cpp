// Marked-up text of a Text component.
#include "Scratch.h"
#include "ui/RichTextParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ts::TextRun> runs;
    ts::ParseRichText(ts::fuzz::Text(data, size), ts::TextRun{}, runs);
    return 0;
}
