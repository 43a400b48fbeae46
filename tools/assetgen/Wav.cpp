/*
 * Turns samples into WAV bytes and back. Numbers pass through Le and ReadLe byte by byte, so the
 * result does not depend on the machine's byte order. Encoding writes one fixed layout, while
 * decoding walks the chunks, skips those it does not know and stops at the first sample data.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AssetFiles.h"

namespace assetgen {
namespace {

// Lowest byte first: 44100, which is 0xAC44, becomes 44 AC.
void Le(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// The caller makes sure that `at + bytes` lies within `b`.
uint32_t ReadLe(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

}  // namespace

std::string EncodeWav(const Pcm& pcm) {
    std::string info = "INFO";
    std::string software = std::string(kMarker) + '\0';
    // RIFF chunks start at even offsets. Text of 4 characters and its closing zero make 5 bytes,
    // padded to 6, and the size stored below includes the padding.
    if (software.size() % 2) software.push_back('\0');
    info += "ISFT";
    Le(info, uint32_t(software.size()), 4);
    info += software;

    const uint32_t dataSize = uint32_t(pcm.samples.size() * 2);
    std::string out = "RIFF";
    // Counts all that follows this field: "WAVE", then each chunk with its 8-byte header. A chunk
    // added below must be added here too.
    Le(out, uint32_t(4 + (8 + 16) + (8 + info.size()) + (8 + dataSize)), 4);
    out += "WAVEfmt ";
    Le(out, 16, 4);
    Le(out, 1, 2);  // PCM
    Le(out, 1, 2);  // mono
    Le(out, uint32_t(pcm.rate), 4);
    Le(out, uint32_t(pcm.rate * 2), 4);
    Le(out, 2, 2);
    Le(out, 16, 2);
    out += "data";
    Le(out, dataSize, 4);
    // Clamping keeps the product within 16 bits, from -32767 to 32767. A negative value widens to
    // 32 bits, of which Le writes the low two bytes.
    for (float s : pcm.samples) Le(out, uint32_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))), 2);
    // After the samples, where a reader that stops at them (oggenc, which names every chunk it
    // skips on its way) never meets it.
    out += "LIST";
    Le(out, uint32_t(info.size()), 4);
    out += info;
    return out;
}

bool DecodeWav(std::string_view b, Pcm& out) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return false;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string_view id = b.substr(at, 4);
        size_t size = ReadLe(b, at + 4, 4), body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
            if (ReadLe(b, body, 2) != 1) return false;
            channels = int(ReadLe(b, body + 2, 2));
            out.rate = int(ReadLe(b, body + 4, 4));
            bits = int(ReadLe(b, body + 14, 2));
        } else if (id == "data") {
            // The format has to come before the samples; without it `channels` is still 0 and the
            // file is refused.
            if (channels <= 0 || out.rate <= 0 || (bits != 8 && bits != 16)) return false;
            size_t frame = size_t(channels) * (bits / 8);
            // Limits the size to the bytes present and drops an incomplete last frame.
            size_t frames = std::min(size, b.size() - body) / frame;
            out.samples.assign(frames, 0);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int ch = 0; ch < channels; ++ch) {
                    size_t at8 = body + f * frame + ch * (bits / 8);
                    // 8-bit samples are unsigned with silence at 128, 16-bit ones are signed. Both
                    // scale to -1 up to just below 1.
                    sum += bits == 16 ? int16_t(ReadLe(b, at8, 2)) / 32768.0f : (uint8_t(b[at8]) - 128) / 128.0f;
                }
                out.samples[f] = sum / channels;
            }
            return true;
        }
        // Skips the padding byte of an odd chunk: a size of 7 moves on by 8 after the header.
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace assetgen
