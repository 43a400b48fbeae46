#include "VideoEncoder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "AssetFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace assetgen {
namespace {

const AVCodec* FindEncoder() {
    if (const AVCodec* h264 = avcodec_find_encoder_by_name("libx264")) return h264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

void Check(int result, const char* what) {
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

// BT.601, limited range: what players assume for standard-definition pictures.
void ToYuv(const std::vector<uint8_t>& rgb, int w, int h, AVFrame* f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            f->data[0][y * f->linesize[0] + x] = uint8_t(16.5 + 0.257 * p[0] + 0.504 * p[1] + 0.098 * p[2]);
        }
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = &rgb[(size_t(2 * y + dy) * w + 2 * x + dx) * 3];
                    r += p[0] / 4.0, g += p[1] / 4.0, b += p[2] / 4.0;
                }
            f->data[1][y * f->linesize[1] + x] = uint8_t(128.5 - 0.148 * r - 0.291 * g + 0.439 * b);
            f->data[2][y * f->linesize[2] + x] = uint8_t(128.5 + 0.439 * r - 0.368 * g - 0.071 * b);
        }
}

struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVCodecContext* soundCodec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Output() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avcodec_free_context(&soundCodec);
        if (format) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

void Drain(Output& o, AVCodecContext* codec, AVStream* stream) {
    for (;;) {
        int r = avcodec_receive_packet(codec, o.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        Check(r, "encoding");
        // Each picture lasts one frame; said outright, so that the file's length counts the
        // last picture too.
        if (o.packet->duration == 0 && codec == o.codec) o.packet->duration = 1;
        av_packet_rescale_ts(o.packet, codec->time_base, stream->time_base);
        o.packet->stream_index = stream->index;
        Check(av_interleaved_write_frame(o.format, o.packet), "writing a packet");
    }
}

// An AAC track beside the pictures: mono at the sound's rate.
AVStream* AddSoundTrack(Output& o, const Pcm& sound) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) throw std::runtime_error("this FFmpeg has no AAC encoder");
    AVStream* stream = avformat_new_stream(o.format, nullptr);
    o.soundCodec = avcodec_alloc_context3(aac);
    if (!stream || !o.soundCodec) throw std::runtime_error("out of memory");
    AVCodecContext* c = o.soundCodec;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = sound.rate;
    av_channel_layout_default(&c->ch_layout, 1);
    c->bit_rate = 96'000;
    c->time_base = {1, sound.rate};
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(c, aac, nullptr), "opening the sound encoder");
    Check(avcodec_parameters_from_context(stream->codecpar, c), "describing the sound track");
    stream->time_base = c->time_base;
    return stream;
}

void EncodeSound(Output& o, const Pcm& sound, AVStream* stream) {
    AVCodecContext* c = o.soundCodec;
    AVFrame* frame = av_frame_alloc();
    if (!frame) throw std::runtime_error("out of memory");
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> own(frame, [](AVFrame* f) { av_frame_free(&f); });
    frame->format = c->sample_fmt;
    frame->sample_rate = c->sample_rate;
    frame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
    Check(av_channel_layout_copy(&frame->ch_layout, &c->ch_layout), "describing a sound frame");
    Check(av_frame_get_buffer(frame, 0), "making a sound buffer");
    const size_t step = size_t(frame->nb_samples);
    for (size_t first = 0; first < sound.samples.size(); first += step) {
        Check(av_frame_make_writable(frame), "making a sound buffer");
        auto* out = reinterpret_cast<float*>(frame->data[0]);
        for (size_t i = 0; i < step; ++i) out[i] = first + i < sound.samples.size() ? sound.samples[first + i] : 0.0f;
        frame->pts = int64_t(first);
        Check(avcodec_send_frame(c, frame), "encoding the sound");
        Drain(o, c, stream);
    }
    Check(avcodec_send_frame(c, nullptr), "finishing the sound");
    Drain(o, c, stream);
}

}  // namespace

std::string VideoEncoderName() {
    static const std::string name = [] {
        const AVCodec* c = FindEncoder();
        return std::string(c ? c->name : "");
    }();
    return name;
}

void EncodeVideo(const std::filesystem::path& file, const VideoFormat& fmt, const FrameDraw& draw,
                 const std::string& comment, const Pcm* sound) {
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* encoder = FindEncoder();
    if (!encoder) throw std::runtime_error("this FFmpeg has neither an H.264 nor an MPEG-4 encoder");
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path temporary = TemporaryFor(file);
    try {
        Output o;
        Check(avformat_alloc_output_context2(&o.format, nullptr, "mp4", temporary.c_str()), "starting an MP4 file");
        o.format->flags |= AVFMT_FLAG_BITEXACT;  // no library versions or times: same input, same bytes
        av_dict_set(&o.format->metadata, "comment", comment.c_str(), 0);
        AVStream* stream = avformat_new_stream(o.format, nullptr);
        o.codec = avcodec_alloc_context3(encoder);
        if (!stream || !o.codec) throw std::runtime_error("out of memory");
        o.codec->width = fmt.width;
        o.codec->height = fmt.height;
        o.codec->time_base = {1, fmt.fps};
        o.codec->framerate = {fmt.fps, 1};
        o.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        o.codec->gop_size = fmt.fps;
        o.codec->max_b_frames = 0;
        o.codec->thread_count = 1;  // one thread: the same bytes on every run
        o.codec->flags |= AV_CODEC_FLAG_BITEXACT;
        if (o.format->oformat->flags & AVFMT_GLOBALHEADER) o.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (std::string(encoder->name) == "libx264") {
            av_opt_set(o.codec->priv_data, "preset", "veryfast", 0);
            av_opt_set(o.codec->priv_data, "crf", "22", 0);
        } else {
            o.codec->bit_rate = 2'000'000;  // bits per second: clean edges on flat colours
        }
        Check(avcodec_open2(o.codec, encoder, nullptr), "opening the encoder");
        Check(avcodec_parameters_from_context(stream->codecpar, o.codec), "describing the picture track");
        stream->time_base = o.codec->time_base;
        AVStream* soundStream = sound ? AddSoundTrack(o, *sound) : nullptr;
        Check(avio_open(&o.format->pb, temporary.c_str(), AVIO_FLAG_WRITE), "opening the file");
        Check(avformat_write_header(o.format, nullptr), "writing the MP4 header");

        o.frame = av_frame_alloc();
        o.packet = av_packet_alloc();
        if (!o.frame || !o.packet) throw std::runtime_error("out of memory");
        o.frame->format = AV_PIX_FMT_YUV420P;
        o.frame->width = fmt.width;
        o.frame->height = fmt.height;
        Check(av_frame_get_buffer(o.frame, 0), "making a picture buffer");
        // Pictures are painted a batch at a time on several threads, then encoded in order.
        const int painters = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
        std::vector<std::vector<uint8_t>> batch(size_t(painters) * 4);
        for (int first = 0; first < fmt.frames; first += int(batch.size())) {
            const int count = std::min(int(batch.size()), fmt.frames - first);
            std::vector<std::thread> threads;
            for (int p = 0; p < painters; ++p)
                threads.emplace_back([&, p] {
                    for (int k = p; k < count; k += painters) {
                        Raster picture(fmt.width, fmt.height);
                        draw(first + k, picture);
                        batch[size_t(k)] = picture.Rgb8({0, 0, 0, 1});
                    }
                });
            for (auto& t : threads) t.join();
            for (int k = 0; k < count; ++k) {
                Check(av_frame_make_writable(o.frame), "making a picture buffer");
                ToYuv(batch[size_t(k)], fmt.width, fmt.height, o.frame);
                o.frame->pts = first + k;
                Check(avcodec_send_frame(o.codec, o.frame), "encoding a picture");
                Drain(o, o.codec, stream);
            }
        }
        Check(avcodec_send_frame(o.codec, nullptr), "finishing the pictures");
        Drain(o, o.codec, stream);
        if (soundStream) EncodeSound(o, *sound, soundStream);
        Check(av_write_trailer(o.format), "finishing the MP4 file");
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        throw;
    }
    Commit(temporary, file);
}

}  // namespace assetgen
