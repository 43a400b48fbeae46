#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace ts {

// One member of a zip archive as its central directory lists it: nothing here is trusted yet.
struct ArchiveEntry {
    std::string name;  // as stored, up to a NUL it may hold
    bool nameHoldsNul = false;
    uint64_t size = 0;        // bytes, inflated, as claimed
    uint64_t packedSize = 0;  // bytes in the archive, as claimed
    bool link = false;        // a symbolic link, by the attributes of a Unix maker
    bool encrypted = false;
    bool knownMethod = true;  // stored or deflated
    bool stored = false;      // its bytes as they are, not deflated
};

// A zip archive read through the zip library (backends/pack/, the only place that includes
// it). Reads are serialised inside: the threads that decode a stage's files share one.
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;
    // Null, with `error`, when the file is not a zip archive that can be read: cut short, its
    // directory unreadable.
    static std::unique_ptr<ArchiveReader> Open(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<ArchiveReader> FromBytes(std::string bytes, std::string& error);

    virtual const std::vector<ArchiveEntry>& entries() const = 0;
    // The bytes of entries()[index], inflated: never more than its claimed size, and only when
    // they are that size and match its checksum. Empty when read; else why not.
    virtual std::string Read(size_t index, std::string& bytes) = 0;
    // The bytes of entries()[index] read where they lie as far as they are read: a stored
    // member's straight from the archive, a deflated one's inflated from its start on (a seek
    // back inflates again). Nothing is checked: for a look at a file's header, not for its use.
    // Null when its header in the archive cannot be read. It reads through this reader: it
    // must not outlive it.
    virtual std::unique_ptr<std::streambuf> OpenInPlace(size_t index) = 0;
};

// A file to pack: its name inside and its bytes; `compress` deflates it (what is compressed
// already is stored as it is).
struct ArchiveInput {
    std::string name;
    std::string bytes;
    bool compress = true;
};

// A zip archive of `files` in their order, with every date and attribute fixed, so that the
// same files make the same bytes. Empty when written into `out`; else why not.
std::string WriteArchive(const std::vector<ArchiveInput>& files, std::string& out);

}  // namespace ts
