#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace ts {

// Writes 16-bit PCM to a WAV file as it comes. The sizes in the header are filled in by
// Close (and by the destructor), so the file is complete once it is closed.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False, with the reason in `error`, when the file cannot be made.
    bool Open(const std::filesystem::path& file, int rate, int channels, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    void Write(const int16_t* samples, size_t count);  // interleaved samples, not frames
    // False when anything could not be written.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    int rate_ = 0, channels_ = 0;
    bool failed_ = false;
};

}  // namespace ts
