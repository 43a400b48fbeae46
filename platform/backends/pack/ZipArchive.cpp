// The zip library behind content/Archive.h: zlib's minizip, reading through our own byte
// sources (a file read at offsets, or bytes in memory) and writing into memory.
#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>

#include "content/Archive.h"

namespace ts {
namespace {

constexpr unsigned kUnixMaker = 3;  // the "version made by" high byte of a Unix zip tool
constexpr size_t kMaxName = 65535;  // bytes: the field's width

// Bytes read at offsets: a file or memory. The zip library's stream keeps its own position.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Returns the count of bytes copied, less than `n` when the source ends or fails first. It is
    // const and takes its offset as an argument, so the zip library and several MemberBufs can
    // share one source.
    virtual size_t ReadAt(uint64_t offset, void* to, size_t n) const = 0;
};

// Owns the descriptor from construction on. pread leaves the descriptor's own offset alone, so
// readers at different places do not disturb each other.
class FileSource : public Source {
public:
    explicit FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    uint64_t size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* to, size_t n) const override {
        size_t done = 0;
        // pread may give fewer bytes than asked, hence the loop; the end of the file (0) and an
        // error (-1) both end it, and what was read so far still counts.
        while (done < n) {
            const ssize_t r = ::pread(fd_, static_cast<char*>(to) + done, n - done, off_t(offset + done));
            if (r <= 0) break;
            done += size_t(r);
        }
        return done;
    }

private:
    int fd_;
    uint64_t size_;
};

class MemorySource : public Source {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* to, size_t n) const override {
        // Checked first, because the subtraction below would wrap for an offset past the end.
        if (offset >= bytes_.size()) return 0;
        n = std::min<uint64_t>(n, bytes_.size() - offset);
        std::memcpy(to, bytes_.data() + offset, n);
        return n;
    }

private:
    std::string bytes_;
};

// Where a seek of the zip library's counts from: the start, `at` or the `end`.
uint64_t SeekBase(int origin, uint64_t at, uint64_t end) {
    return origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? at : end;
}

struct Cursor {
    const Source* source;
    uint64_t at = 0;
};

// Each stream the library opens gets its own position on the shared source; CloseCursor frees it.
voidpf OpenCursor(voidpf opaque, const void*, int) { return new Cursor{static_cast<const Source*>(opaque)}; }
uLong ReadCursor(voidpf, voidpf stream, void* to, uLong n) {
    auto* c = static_cast<Cursor*>(stream);
    const size_t got = c->source->ReadAt(c->at, to, n);
    c->at += got;
    return uLong(got);
}
uLong NoWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T TellCursor(voidpf, voidpf stream) { return static_cast<Cursor*>(stream)->at; }
long SeekCursor(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* c = static_cast<Cursor*>(stream);
    const uint64_t base = SeekBase(origin, c->at, c->source->size());
    // Compares with the room left after `base` instead of adding first, as the sum could wrap.
    // With 100 bytes and the position at 40, an offset of 60 from there reaches the end and 61 is
    // refused.
    if (offset > c->source->size() - std::min(base, c->source->size())) return -1;
    c->at = base + offset;
    return 0;
}
int CloseCursor(voidpf, voidpf stream) {
    delete static_cast<Cursor*>(stream);
    return 0;
}
// A failed read shows as a short count from ReadCursor, so there is no separate error state to
// report.
int NoError(voidpf, voidpf) { return 0; }

// A member's bytes read where they lie in the archive, through a buffer: stored ones as they
// are, deflated ones inflated from the start as far as they are read (a seek backwards starts
// again; a seek forwards inflates what it passes over).
class MemberBuf : public std::streambuf {
public:
    // `at` is the archive offset of the member's first data byte, past its local header. The
    // source is borrowed from the ZipReader, which must outlive this buffer.
    MemberBuf(const Source& source, uint64_t at, uint64_t packed, uint64_t size, bool deflated)
        : source_(source), at_(at), packed_(packed), size_(size), deflated_(deflated) {}
    ~MemberBuf() override {
        if (inflating_) inflateEnd(&z_);
    }

protected:
    int_type underflow() override {
        // Taken before start_ and the get pointers change, since it is computed from both.
        const uint64_t pos = Position();
        if (pos >= size_) return traits_type::eof();
        const size_t n = Fill(pos);
        start_ = pos;
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return n ? traits_type::to_int_type(buffer_[0]) : traits_type::eof();
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const int64_t base = dir == std::ios_base::beg   ? 0
                             : dir == std::ios_base::cur ? int64_t(Position())
                                                         : int64_t(size_);
        const int64_t to = base + int64_t(off);
        // Seeking exactly to the size is allowed, so a caller can measure the member that way; the
        // next read there gives eof.
        if (to < 0 || uint64_t(to) > size_) return pos_type(off_type(-1));
        // A target inside the buffer only moves the get pointer. With 16384 bytes buffered from
        // 16384 on, a seek to 20000 lands 3616 bytes in, while one to 40000 takes the other
        // branch.
        if (uint64_t(to) >= start_ && uint64_t(to) <= start_ + uint64_t(egptr() - eback())) {
            setg(eback(), eback() + (to - int64_t(start_)), egptr());
        } else {
            // Nothing is read here: the empty get area makes the next read call underflow, which
            // fills from the new start_.
            start_ = uint64_t(to);
            setg(buffer_.data(), buffer_.data(), buffer_.data());
        }
        return pos_type(off_type(to));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    uint64_t Position() const { return start_ + uint64_t(gptr() - eback()); }

    size_t Fill(uint64_t pos) {
        const size_t n = size_t(std::min<uint64_t>(buffer_.size(), size_ - pos));
        if (!deflated_) return source_.ReadAt(at_ + pos, buffer_.data(), n);
        // Deflated data can only be read forwards, so a position behind what was already given out
        // means starting over. Reading in sequence finds inflated_ equal to `pos` and neither
        // restarts nor skips.
        if (!inflating_ || inflated_ > pos) {
            if (inflating_) inflateEnd(&z_);
            // Clearing the whole struct also drops input left over from the earlier pass, which
            // would otherwise be fed to the new one.
            z_ = {};
            // Negative window bits select raw deflate, the form zip members have, without zlib's
            // header and trailer.
            inflating_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
            read_ = inflated_ = 0;
            if (!inflating_) return 0;
        }
        // Passed-over bytes go into buffer_ and are overwritten by the fill that follows. Each
        // request is capped so as not to overshoot: from 0 to 40000 it takes 16384, 16384 and 7232
        // bytes.
        while (inflated_ < pos)
            if (!Inflate(buffer_.data(), size_t(std::min<uint64_t>(buffer_.size(), pos - inflated_)))) return 0;
        return Inflate(buffer_.data(), n);
    }

    // Up to `n` more bytes inflated into `to`; 0 at the end or where the data is broken.
    size_t Inflate(char* to, size_t n) {
        z_.next_out = reinterpret_cast<Bytef*>(to);
        z_.avail_out = uInt(n);
        while (z_.avail_out) {
            if (!z_.avail_in) {
                // The cap at packed_ keeps the bytes that follow this member in the archive out of
                // the inflater.
                const size_t got = source_.ReadAt(at_ + read_, input_.data(),
                                                  size_t(std::min<uint64_t>(input_.size(), packed_ - read_)));
                if (!got) break;
                read_ += got;
                z_.next_in = input_.data();
                z_.avail_in = uInt(got);
            }
            // Z_STREAM_END leaves the loop here as errors do; bytes already produced are still
            // counted below.
            if (inflate(&z_, Z_NO_FLUSH) != Z_OK) break;
        }
        const size_t done = n - z_.avail_out;
        inflated_ += done;
        return done;
    }

    const Source& source_;
    uint64_t at_, packed_, size_;
    bool deflated_;
    std::array<char, 16 << 10> buffer_{};
    uint64_t start_ = 0;  // where buffer_ starts in the member
    z_stream z_{};
    bool inflating_ = false;
    std::array<Bytef, 4 << 10> input_{};
    uint64_t read_ = 0, inflated_ = 0;  // bytes of the member taken in and given out
};

// Lists the directory once in Make, then serves members by index. entries_, positions_ and dataAt_
// run in parallel, so an index means the same member in all three.
class ZipReader : public ArchiveReader {
public:
    static std::unique_ptr<ArchiveReader> Make(std::unique_ptr<Source> source, std::string& error) {
        auto reader = std::unique_ptr<ZipReader>(new ZipReader(std::move(source)));
        // On failure the reader is destroyed here, which closes the library's handle, if it was
        // opened, and releases the source.
        if (!reader->List(error)) return nullptr;
        return reader;
    }
    ~ZipReader() override {
        // Runs before the members are destroyed, so source_ still exists while the library closes
        // its stream.
        if (zip_) unzClose(zip_);
    }

    const std::vector<ArchiveEntry>& entries() const override { return entries_; }

    // Returns an empty string on success, otherwise the reason, with `bytes` left empty.
    std::string Read(size_t index, std::string& bytes) override {
        bytes.clear();
        // The library has one current member per handle, so going to a member, opening, reading
        // and closing it must not mix with another call.
        std::lock_guard lock(mutex_);
        if (index >= entries_.size()) return "there is no such member";
        const ArchiveEntry& e = entries_[index];
        if (e.encrypted || !e.knownMethod || e.link) return "it cannot be read";
        unz64_file_pos pos = positions_[index];
        if (unzGoToFilePos64(zip_, &pos) != UNZ_OK || unzOpenCurrentFile(zip_) != UNZ_OK)
            return "its header in the archive does not agree with its directory entry (the archive is damaged, or its "
                   "directory gives wrong sizes)";
        bytes.resize(size_t(e.size));
        uint64_t done = 0;
        // Starts positive so that the loop is entered; an empty member skips it and goes straight
        // to the checks.
        int r = 1;
        while (done < e.size && r > 0) {
            // The library takes an unsigned count, so large members go in pieces of at most 1 MiB:
            // 2.5 MiB takes at least three calls.
            const unsigned n = unsigned(std::min<uint64_t>(e.size - done, 1u << 20));
            r = unzReadCurrentFile(zip_, bytes.data() + done, n);
            if (r > 0) done += uint64_t(r);
        }
        // The library compares the checksum on closing, and only once the whole member has been
        // read. The result is therefore looked at after the tests for broken and short data.
        const int closed = unzCloseCurrentFile(zip_);
        std::string why;
        if (r < 0)
            why = "its compressed data is broken or cut short";
        else if (done < e.size)
            why = "it holds " + std::to_string(done) + " bytes, not the " + std::to_string(e.size) +
                  " its directory entry gives";
        else if (closed == UNZ_CRCERROR)
            why = "its bytes do not match its checksum (the archive is damaged, or its directory gives a wrong size)";
        else if (closed != UNZ_OK)
            why = "it cannot be read";
        if (!why.empty()) bytes.clear();
        return why;
    }

    std::unique_ptr<std::streambuf> OpenInPlace(size_t index) override {
        std::lock_guard lock(mutex_);
        if (index >= entries_.size()) return nullptr;
        const ArchiveEntry& e = entries_[index];
        if (e.encrypted || !e.knownMethod || e.link) return nullptr;
        // Where its data starts: after its own header, whose length only that header tells.
        if (!dataAt_[index]) {
            unz64_file_pos pos = positions_[index];
            // The last argument asks for raw access: the local header is parsed and checked, but
            // no inflater is set up, as MemberBuf does its own inflating.
            if (unzGoToFilePos64(zip_, &pos) != UNZ_OK || unzOpenCurrentFile2(zip_, nullptr, nullptr, 1) != UNZ_OK)
                return nullptr;
            // Kept for later calls, which then need no access through zip_.
            dataAt_[index] = unzGetCurrentFileZStreamPos64(zip_);
            unzCloseCurrentFile(zip_);
        }
        // The buffer reads through source_ and does not touch zip_, so it works without the mutex
        // once this call has returned.
        return std::make_unique<MemberBuf>(*source_, *dataAt_[index], e.packedSize, e.size, !e.stored);
    }

private:
    explicit ZipReader(std::unique_ptr<Source> source) : source_(std::move(source)) {}

    bool List(std::string& error) {
        zlib_filefunc64_def io{OpenCursor, ReadCursor,  NoWrite, TellCursor,
                               SeekCursor, CloseCursor, NoError, const_cast<Source*>(source_.get())};
        zip_ = unzOpen2_64("", &io);
        if (!zip_) {
            error = "it is not a zip archive, or it is cut short (its directory at the end is missing)";
            return false;
        }
        // The extra byte leaves room for the terminator the library adds after the longest name.
        std::vector<char> name(kMaxName + 1);
        for (int r = unzGoToFirstFile(zip_); r != UNZ_END_OF_LIST_OF_FILE; r = unzGoToNextFile(zip_)) {
            unz_file_info64 info{};
            if (r != UNZ_OK || unzGetCurrentFileInfo64(zip_, &info, name.data(), uLong(name.size()), nullptr, 0,
                                                       nullptr, 0) != UNZ_OK) {
                error = "its directory cannot be read after " + std::to_string(entries_.size()) + " members";
                return false;
            }
            ArchiveEntry e;
            const size_t length = std::min<size_t>(info.size_filename, kMaxName);
            e.name.assign(name.data(), length);
            e.nameHoldsNul = e.name.find('\0') != std::string::npos;
            // A name such as "a", NUL, "b" is kept as "a", with nameHoldsNul telling the caller
            // that something was cut.
            if (e.nameHoldsNul) e.name.resize(e.name.find('\0'));
            e.size = info.uncompressed_size;
            e.packedSize = info.compressed_size;
            e.encrypted = info.flag & 1;
            e.knownMethod = info.compression_method == 0 || info.compression_method == Z_DEFLATED;
            e.stored = info.compression_method == 0;
            // The upper half of external_fa holds a Unix mode only if a Unix tool made the entry,
            // so the maker is tested too. A mode of 0120777 has the type bits of S_IFLNK and
            // counts as a link.
            e.link = (info.version >> 8) == kUnixMaker && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
            unz64_file_pos pos{};
            // Saved so that Read and OpenInPlace can go straight to a member instead of walking
            // the directory again.
            unzGetFilePos64(zip_, &pos);
            entries_.push_back(std::move(e));
            positions_.push_back(pos);
        }
        // Every slot starts empty; OpenInPlace fills one at the first request for that member.
        dataAt_.resize(entries_.size());
        return true;
    }

    std::unique_ptr<Source> source_;
    unzFile zip_ = nullptr;
    std::vector<ArchiveEntry> entries_;
    std::vector<unz64_file_pos> positions_;
    std::vector<std::optional<uint64_t>> dataAt_;  // where each member's data starts, once asked
    // Guards the current member of zip_ and the slots of dataAt_.
    std::mutex mutex_;
};

// Writing: the archive grows in memory, the library seeking back to fill in each local header.
struct Sink {
    std::string* out;
    uint64_t at = 0;
};

// The stream is the Sink itself, which lives on WriteArchive's stack; that is why KeepSink frees
// nothing on closing.
voidpf OpenSink(voidpf opaque, const void*, int) { return opaque; }
uLong NoRead(voidpf, voidpf, void*, uLong) { return 0; }
uLong WriteSink(voidpf, voidpf stream, const void* from, uLong n) {
    auto* s = static_cast<Sink*>(stream);
    // Grows only when the write passes the end. With 100 bytes held and the position at 14,
    // writing 12 bytes replaces them in place and the size stays 100.
    if (s->out->size() < s->at + n) s->out->resize(size_t(s->at + n));
    std::memcpy(s->out->data() + s->at, from, n);
    s->at += n;
    return n;
}
ZPOS64_T TellSink(voidpf, voidpf stream) { return static_cast<Sink*>(stream)->at; }
long SeekSink(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<Sink*>(stream);
    const uint64_t base = SeekBase(origin, s->at, s->out->size());
    s->at = base + offset;
    return 0;
}
int KeepSink(voidpf, voidpf) { return 0; }

}  // namespace

std::unique_ptr<ArchiveReader> ArchiveReader::Open(const std::filesystem::path& file, std::string& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Closes only a descriptor that was opened, so in the other case errno still holds the
        // reason open failed when the message is built.
        if (fd >= 0) ::close(fd);
        error = fd < 0 ? "cannot be read: " + std::string(std::strerror(errno)) : "it is not a regular file";
        return nullptr;
    }
    // FileSource takes over the descriptor, so it is closed even when Make fails. The size is
    // fixed here and marks the end for every later seek.
    return ZipReader::Make(std::make_unique<FileSource>(fd, uint64_t(st.st_size)), error);
}

std::unique_ptr<ArchiveReader> ArchiveReader::FromBytes(std::string bytes, std::string& error) {
    return ZipReader::Make(std::make_unique<MemorySource>(std::move(bytes)), error);
}

// Returns an empty string with the archive in `out`, or the reason with `out` empty.
std::string WriteArchive(const std::vector<ArchiveInput>& files, std::string& out) {
    out.clear();
    Sink sink{&out};
    zlib_filefunc64_def io{OpenSink, NoRead, WriteSink, TellSink, SeekSink, KeepSink, KeepSink, &sink};
    zipFile zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip) return "the zip library cannot start an archive";
    zip_fileinfo info{};
    info.tmz_date.tm_year = 1980;  // the earliest date a zip archive holds: no date of the machine's
    info.tmz_date.tm_mday = 1;
    // Puts the mode in the upper half, where List looks for it; the kUnixMaker byte passed for
    // each member marks it as a Unix mode.
    info.external_fa = uLong(S_IFREG | 0644) << 16;
    std::string error;
    for (const ArchiveInput& f : files) {
        const int method = f.compress ? Z_DEFLATED : 0;
        if (zipOpenNewFileInZip4_64(zip, f.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    Z_BEST_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    (kUnixMaker << 8) | 20, 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, f.bytes.data(), unsigned(f.bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            error = f.name + " cannot be added to the archive";
            break;
        }
    }
    // Runs after a failed member too, since it also frees the library's state; the earlier error
    // is the one reported.
    if (zipClose(zip, nullptr) != ZIP_OK && error.empty()) error = "the archive cannot be finished";
    // Must follow zipClose, which still writes the directory into `out`.
    if (!error.empty()) out.clear();
    return error;
}

}  // namespace ts
