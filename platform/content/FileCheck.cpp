#include "content/FileCheck.h"

#include <system_error>

namespace fs = std::filesystem;

namespace ts {

std::string FileProblem(const fs::path& file, std::uintmax_t maxBytes) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);  // through links: what a reader would open
    if (status.type() == fs::file_type::not_found) return "there is no such file";
    if (ec) return ec.message();
    if (status.type() == fs::file_type::directory) return "it is a folder";
    if (status.type() != fs::file_type::regular) return "it is not a regular file (a FIFO, socket or device)";
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return ec.message();
    if (size > maxBytes) return "it is larger than " + std::to_string(maxBytes >> 20) + " MiB";
    return {};
}

}  // namespace ts
