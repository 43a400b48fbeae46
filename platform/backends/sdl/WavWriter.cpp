/*
 * Writes a WAV file whose length is not known beforehand: Open puts down a header with a data size
 * of zero, Write appends samples and counts their bytes, and Close returns to the start to write
 * the header again with the final size. Failures after opening gather in failed_, so the caller
 * learns of them from Close.
 */
#include "backends/sdl/WavWriter.h"

#include <bit>
#include <cerrno>
#include <cstring>

namespace ts {
namespace {
static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");
// The 36 is what the RIFF size counts besides the samples: the 44-byte header less its first 8
// bytes.
constexpr uint64_t kMaxData = 0xFFFFFFFFu - 36;  // a RIFF size is 32 bits

void PutLe(uint8_t* at, uint32_t v, int bytes) {
    // Lowest byte first: 0x1234 in two bytes becomes 34 12.
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(v >> (8 * i));
}

// The 44-byte header of a plain PCM WAV file with `dataBytes` of samples.
void Header(uint8_t* h, int rate, int channels, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    PutLe(h + 4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);  // PCM
    PutLe(h + 22, uint32_t(channels), 2);
    PutLe(h + 24, uint32_t(rate), 4);
    PutLe(h + 28, uint32_t(rate * channels * 2), 4);
    PutLe(h + 32, uint32_t(channels * 2), 2);
    PutLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, dataBytes, 4);
}
}  // namespace

bool WavWriter::Open(const std::filesystem::path& file, int rate, int channels, std::string& error) {
    Close();
    file_ = std::fopen(file.c_str(), "wb");
    if (!file_) {
        error = std::strerror(errno);
        return false;
    }
    rate_ = rate;
    channels_ = channels;
    dataBytes_ = 0;
    failed_ = false;
    uint8_t h[44];
    Header(h, rate_, channels_, 0);
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    return true;
}

void WavWriter::Write(const int16_t* samples, size_t count) {
    if (!file_ || count == 0) return;
    if (dataBytes_ + count * 2 > kMaxData) {
        failed_ = true;  // past what a WAV file can hold: the rest is left out
        return;
    }
    failed_ |= std::fwrite(samples, 2, count, file_) != count;
    dataBytes_ += count * 2;
}

bool WavWriter::Close() {
    // Closing again repeats the last result, so the destructor may follow an explicit Close.
    if (!file_) return !failed_;
    uint8_t h[44];
    Header(h, rate_, channels_, uint32_t(dataBytes_));
    failed_ |= std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    failed_ |= std::fclose(file_) != 0;
    file_ = nullptr;
    return !failed_;
}

}  // namespace ts
