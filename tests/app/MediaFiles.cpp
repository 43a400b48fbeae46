/*
 * Makes PNG, WAV and encoded media files out of plain numbers and colour or loudness callbacks,
 * creating the target folder first. Pictures go through an SDL surface and WAV bytes are written
 * by hand, while the rest is encoded by FFmpeg. There each stream gets an Encoder, the container's
 * header is written once the streams exist, and a loop feeds whichever stream is behind in time,
 * its packets reaching the container through Drain. The first error text ends the loop and skips
 * the later steps, and the container is released either way.
 */
#include "MediaFiles.h"

#include <SDL.h>
#include <SDL_image.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace ts::test {

void WritePng(const std::filesystem::path& file, int width, int height, Color color) {
    WritePng(file, width, height, [color](int, int) { return color; });
}

void WritePng(const std::filesystem::path& file, int width, int height,
              const std::function<Color(int x, int y)>& colorAt) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color c = colorAt(x, y);
            // The pitch is in bytes, so a row's start is found from it and not from the width: at
            // a pitch of 400, row 2 starts at index 200. Components are cut down, not rounded, so
            // 0.5 is stored as 127.
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                SDL_MapRGBA(s->format, Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), Uint8(c.a * 255));
        }
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

void WriteWav(const std::filesystem::path& file, double silence, double tone, int rate) {
    std::filesystem::create_directories(file.parent_path());
    // A frame is one sample for each of the two channels: 0.5 s at 44100 is 22050 frames, 44100
    // samples and 88200 bytes.
    const auto frames = uint32_t(std::lround((silence + tone) * rate));
    const auto quiet = uint32_t(std::lround(silence * rate));
    std::vector<int16_t> samples(size_t(frames) * 2, 0);
    // The vector starts as zeros, so only the tone is filled in. Counting from `quiet` starts the
    // sine at phase 0.
    for (uint32_t i = quiet; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            int16_t(10000 * std::sin(2 * std::numbers::pi * 440 * double(i - quiet) / rate));
    // Writes the low `n` bytes of `v`, lowest first, as RIFF wants on any host: 44100 in four
    // bytes is 44 AC 00 00.
    auto le = [](std::ofstream& o, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) o.put(char(v >> (8 * i)));
    };
    std::ofstream o(file, std::ios::binary);
    const uint32_t bytes = frames * 4;
    o.write("RIFF", 4);
    // This size counts what follows the field itself: 36 more header bytes, then the samples. The
    // whole header is 44 bytes long.
    le(o, 36 + bytes, 4);
    o.write("WAVEfmt ", 8);
    le(o, 16, 4);
    le(o, 1, 2);
    le(o, 2, 2);
    le(o, uint32_t(rate), 4);
    le(o, uint32_t(rate) * 4, 4);
    le(o, 4, 2);
    le(o, 16, 2);
    o.write("data", 4);
    le(o, bytes, 4);
    o.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

namespace {

// Owns the codec context and the frame, while the stream belongs to the output context and is not
// freed here. Both frees accept null, so an encoder that was never opened, or only halfway, is
// destroyed the same way.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    int64_t next = 0;  // in the codec's time base
    ~Encoder() {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

// Hands one frame to the encoder and writes every packet that is ready, which may be none or
// several. A null frame tells the encoder that no more will come, so it gives out what it held
// back. Running out of packets (EAGAIN) and the end after a flush (EOF) are both success.
std::string Drain(AVFormatContext* out, Encoder& e, const AVFrame* frame) {
    int r = avcodec_send_frame(e.codec, frame);
    if (r < 0) return "send: " + std::to_string(r);
    AVPacket* p = av_packet_alloc();
    while ((r = avcodec_receive_packet(e.codec, p)) == 0) {
        // Writing the header may change the stream's time base, so packet times are converted from
        // the codec's: in a 1/1000 container, picture 3 at 12 fps goes from 3 to 250.
        av_packet_rescale_ts(p, e.codec->time_base, e.stream->time_base);
        p->stream_index = e.stream->index;
        av_interleaved_write_frame(out, p);
    }
    av_packet_free(&p);
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? "" : "receive: " + std::to_string(r);
}

// Prepares the encoder and its stream before the header is written. `set` must run before the
// codec is opened, and the parameters are copied after it, when the codec has made its header
// data. On an error `e` may be half filled; its destructor clears up.
std::string Open(AVFormatContext* out, Encoder& e, const char* name, const std::function<void(AVCodecContext*)>& set) {
    const AVCodec* c = avcodec_find_encoder_by_name(name);
    if (!c) return std::string("no encoder ") + name;
    e.codec = avcodec_alloc_context3(c);
    set(e.codec);
    if (out->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, c, nullptr) < 0) return std::string("cannot open ") + name;
    e.stream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    e.stream->time_base = e.codec->time_base;
    e.frame = av_frame_alloc();
    return "";
}

}  // namespace

std::string WriteMedia(const std::filesystem::path& file, const MediaSpec& spec) {
    std::filesystem::create_directories(file.parent_path());
    const std::string ext = file.extension().string();
    const char* videoCodec = ext == ".mp4" ? "libx264" : "libvpx";
    const char* soundCodec = ext == ".mp4"   ? "aac"
                             : ext == ".mp3" ? "libmp3lame"
                             : ext == ".wav" ? "pcm_s16le"
                                             : "libvorbis";
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, nullptr, file.c_str()) < 0) return "no container for " + ext;
    Encoder video, sound;
    std::string error;
    if (spec.frames > 0)
        error = Open(out, video, videoCodec, [&](AVCodecContext* c) {
            c->width = spec.width;
            c->height = spec.height;
            c->time_base = {1, spec.fps};
            c->framerate = {spec.fps, 1};
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            c->gop_size = spec.fps;
            c->max_b_frames = 0;
            c->bit_rate = 400000;
            // For libx264 only; an encoder without this option keeps its settings, as the result
            // is not looked at.
            av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        });
    // With pictures their length wins over `soundSeconds`: 24 frames at 12 fps give 2 s of sound.
    const double soundSeconds = spec.frames > 0 ? double(spec.frames) / spec.fps : spec.soundSeconds;
    if (error.empty() && spec.sound)
        error = Open(out, sound, soundCodec, [&](AVCodecContext* c) {
            const AVCodec* codec = avcodec_find_encoder_by_name(soundCodec);
            c->sample_fmt = codec->sample_fmts[0];
            c->sample_rate = 44100;
            av_channel_layout_default(&c->ch_layout, 2);
            c->time_base = {1, 44100};
            c->bit_rate = 128000;
        });
    if (error.empty() && !(out->oformat->flags & AVFMT_NOFILE) &&
        avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE) < 0)
        error = "cannot write " + file.string();
    if (error.empty() && avformat_write_header(out, nullptr) < 0) error = "cannot write the header";

    SwsContext* scale = nullptr;
    std::vector<uint8_t> rgba;
    const int64_t soundTotal = sound.codec ? int64_t(soundSeconds * sound.codec->sample_rate) : 0;
    while (error.empty()) {
        const bool moreVideo = video.codec && video.next < spec.frames;
        const bool moreSound = sound.codec && sound.next < soundTotal;
        if (!moreVideo && !moreSound) break;
        // The stream whose next frame is earlier goes first, and a tie goes to the pictures. With
        // 1024-sample frames, picture 0 is followed by four sound frames, since picture 1 is due
        // at sample 3675, between 3072 and 4096.
        const bool pickVideo = moreVideo && (!moreSound || av_compare_ts(video.next, video.codec->time_base, sound.next,
                                                                         sound.codec->time_base) <= 0);
        if (pickVideo) {
            AVFrame* f = video.frame;
            // The encoder may still hold the last buffer, so the frame lets go of it and gets a
            // new one instead of being painted over.
            av_frame_unref(f);
            f->format = AV_PIX_FMT_YUV420P;
            f->width = spec.width;
            f->height = spec.height;
            av_frame_get_buffer(f, 0);
            const Color c = spec.colorOf(int(video.next));
            rgba.assign(size_t(spec.width) * spec.height * 4, 0);
            for (size_t i = 0; i < rgba.size(); i += 4) {
                rgba[i] = uint8_t(c.r * 255);
                rgba[i + 1] = uint8_t(c.g * 255);
                rgba[i + 2] = uint8_t(c.b * 255);
                rgba[i + 3] = 255;
            }
            scale = sws_getCachedContext(scale, spec.width, spec.height, AV_PIX_FMT_RGBA, spec.width, spec.height,
                                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
            const uint8_t* planes[1] = {rgba.data()};
            const int strides[1] = {spec.width * 4};
            sws_scale(scale, planes, strides, 0, spec.height, f->data, f->linesize);
            f->pts = video.next++;
            error = Drain(out, video, f);
        } else {
            AVCodecContext* c = sound.codec;
            AVFrame* f = sound.frame;
            av_frame_unref(f);
            // A frame size of 0 means that the encoder takes any number of samples, as PCM does.
            const int size = c->frame_size > 0 ? c->frame_size : 1024;
            f->nb_samples = int(std::min<int64_t>(size, soundTotal - sound.next));
            // An encoder with a fixed frame size gets a full last frame, so its sound may run past
            // `soundTotal`: 22050 samples in frames of 1024 become 22 frames, or 22528 samples.
            if (c->frame_size > 0 && !(c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) f->nb_samples = size;
            f->format = c->sample_fmt;
            f->sample_rate = c->sample_rate;
            av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
            av_frame_get_buffer(f, 0);
            for (int i = 0; i < f->nb_samples; ++i) {
                // The time comes from the sample's place in the whole sound, so the sine runs on
                // unbroken from frame to frame.
                const double t = double(sound.next + i) / c->sample_rate;
                const double v = 0.3 * spec.loudness(t) * std::sin(2 * std::numbers::pi * 440 * t);
                for (int ch = 0; ch < 2; ++ch) {
                    // Planar formats keep each channel in its own plane; the others interleave
                    // both in plane 0, hence `2 * i + ch`.
                    if (c->sample_fmt == AV_SAMPLE_FMT_FLTP)
                        reinterpret_cast<float*>(f->data[ch])[i] = float(v);
                    else if (c->sample_fmt == AV_SAMPLE_FMT_S16P)
                        reinterpret_cast<int16_t*>(f->data[ch])[i] = int16_t(v * 32767);
                    else if (c->sample_fmt == AV_SAMPLE_FMT_S32P)
                        reinterpret_cast<int32_t*>(f->data[ch])[i] = int32_t(v * 2147483647.0);
                    else if (c->sample_fmt == AV_SAMPLE_FMT_FLT)
                        reinterpret_cast<float*>(f->data[0])[2 * i + ch] = float(v);
                    else
                        reinterpret_cast<int16_t*>(f->data[0])[2 * i + ch] = int16_t(v * 32767);
                }
            }
            f->pts = sound.next;
            sound.next += f->nb_samples;
            error = Drain(out, sound, f);
        }
    }
    // Both encoders must be flushed before the trailer, or the packets they still hold would be
    // lost.
    if (error.empty() && video.codec) error = Drain(out, video, nullptr);
    if (error.empty() && sound.codec) error = Drain(out, sound, nullptr);
    if (error.empty()) av_write_trailer(out);
    sws_freeContext(scale);
    // The file handle is kept in `out`, so it is closed before the context is freed.
    if (!(out->oformat->flags & AVFMT_NOFILE)) avio_closep(&out->pb);
    avformat_free_context(out);
    return error;
}

}  // namespace ts::test
