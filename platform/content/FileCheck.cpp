/*
 * Explains in words why a file cannot be read, or reads it whole up to a size limit; an empty
 * string means success. Both functions ask first whether the path lies in a packed stage, which
 * then answers for its member, and otherwise go to the disk.
 */
#include "content/FileCheck.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "content/PackedStage.h"

namespace fs = std::filesystem;

namespace ts {
namespace {
// The system's words for an error, as std::error_code gives them elsewhere in messages.
std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Whole MiB, rounded down: 5242880 bytes read as 5.
std::string TooLarge(std::uintmax_t maxBytes) { return "it is larger than " + std::to_string(maxBytes >> 20) + " MiB"; }
}  // namespace

std::string FileProblem(const fs::path& file, std::uintmax_t maxBytes) {
    if (std::string member; auto pack = PackedStage::Containing(file, &member)) return pack->Problem(member, maxBytes);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);  // through links: what a reader would open
    // Tested before ec, which can be set for a missing file too.
    if (status.type() == fs::file_type::not_found) return "there is no such file";
    if (ec) return ec.message();
    if (status.type() == fs::file_type::directory) return "it is a folder";
    // Opening a FIFO could block until something writes to it.
    if (status.type() != fs::file_type::regular) return "it is not a regular file (a FIFO, socket or device)";
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return ec.message();
    if (size > maxBytes) return TooLarge(maxBytes);
    return {};
}

std::string ReadWholeFile(const fs::path& file, std::string& text, std::uintmax_t maxBytes) {
    text.clear();
    if (std::string member; auto pack = PackedStage::Containing(file, &member)) return pack->Read(member, text, maxBytes);
    if (std::string problem = FileProblem(file, maxBytes); !problem.empty()) return "cannot be read: " + problem;
    // Cleared so that an older error is not given as the reason.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return errno ? "cannot be read: " + Reason(errno) : "cannot be read";
    char buffer[1 << 16];
    // The last, short read fails yet leaves bytes: 100000 come as 65536 and then 34464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, size_t(in.gcount()));
        // Checked again because the file may have grown since its size was taken.
        if (text.size() > maxBytes) {
            text.clear();
            return "cannot be read: " + TooLarge(maxBytes);
        }
    }
    if (in.bad()) {  // a failing disk or a file taken away while read
        text.clear();
        return "cannot be read";
    }
    return {};
}

}  // namespace ts
