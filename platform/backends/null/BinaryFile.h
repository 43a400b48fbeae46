#pragma once
// Reading just the parts of a media file that its header parsers need.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "content/PackedStage.h"

namespace ts {

// Bounds-checked reads from a buffer: out of range reads give 0 or an empty text, so a
// truncated file fails its parser's checks instead of reading past the end.
struct Bytes {
    std::string_view data;

    bool Has(uint64_t at, uint64_t n) const { return at <= data.size() && n <= data.size() - at; }
    std::string_view Text(uint64_t at, uint64_t n) const {
        return Has(at, n) ? data.substr(at, n) : std::string_view{};
    }
    uint64_t Le(uint64_t at, int n) const {
        if (!Has(at, n)) return 0;
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(data[at + i]);
        return v;
    }
    uint64_t Be(uint64_t at, int n) const {
        if (!Has(at, n)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | uint8_t(data[at + i]);
        return v;
    }
    uint8_t U8(uint64_t at) const { return uint8_t(Le(at, 1)); }
};

class BinaryFile {
public:
    explicit BinaryFile(const std::filesystem::path& path) : in_(OpenContentStream(path)) {
        if (in_) {
            in_->seekg(0, std::ios::end);
            size_ = uint64_t(in_->tellg());
        }
    }
    bool ok() const { return in_ && *in_; }
    uint64_t size() const { return size_; }

    // Up to `n` bytes from `offset`; fewer at the end of the file.
    std::string Read(uint64_t offset, uint64_t n) {
        if (offset >= size_) return {};
        n = std::min(n, size_ - offset);
        std::string out(n, '\0');
        in_->clear();
        in_->seekg(std::streamoff(offset));
        in_->read(out.data(), std::streamsize(n));
        out.resize(size_t(in_->gcount()));
        return out;
    }

private:
    std::unique_ptr<std::istream> in_;
    uint64_t size_ = 0;
};

}  // namespace ts
