/*
 * Turns mono samples into a complete Ogg Vorbis file held in a string. Samples pass through
 * libvorbis as blocks, then packets, and libogg gathers the packets into pages that Append copies
 * out. The three header packets have to enter the stream before the audio. A refused sample rate
 * throws before anything but the info struct needs clearing.
 */
#include "OggVorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace assetgen {
namespace {
constexpr float kQuality = 0.3f;  // -0.1 to 1: about 80 kbit/s for mono, plenty for the demo
constexpr int kBlock = 4096;      // samples handed to the encoder at a time

void Append(std::string& out, const ogg_page& page) {
    // A page only points into memory the stream owns, so its bytes are copied before the next
    // libogg call.
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}
}  // namespace

std::string EncodeOggVorbis(const Pcm& pcm, std::string_view mark) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, pcm.rate, kQuality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refuses " + std::to_string(pcm.rate) + " Hz");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", std::string(mark).c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_page page;
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);  // audio starts on a page of its own

    // 10000 samples go in as 4096, 4096, 1808 and then 0. The closing zero tells the encoder to
    // release what it still holds and mark the last packet, so the break comes after the draining
    // loops.
    for (size_t done = 0;;) {
        const size_t n = std::min<size_t>(kBlock, pcm.samples.size() - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            std::copy_n(pcm.samples.begin() + std::ptrdiff_t(done), n, buffer[0]);
        }
        vorbis_analysis_wrote(&dsp, int(n));  // 0: the end
        done += n;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // The block and the dsp state refer to the info struct, so it is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace assetgen
