/*
 * Encodes pictures and optional sound into an mp4 or webm file with FFmpeg. Open sets up the
 * encoders and writes the header; then AddPicture converts each picture to YUV 4:2:0, and AddSound
 * resamples and regroups samples into encoder frames. Both pass the finished packets through Drain
 * to the one muxer. Finish flushes the encoders and writes the trailer. FFmpeg errors travel as
 * Failure up to the public methods, which turn them into text; once `error_` is set, later calls
 * return false without doing anything.
 */
#include "backends/media/VideoWriter.h"

#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace ts {
namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// FFmpeg reports errors as negative numbers; zero and positive results, such as the sample count
// of swr_convert, pass.
void Check(int result, const char* what) {
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw Failure(std::string(what) + ": " + text);
    }
}

template <class T>
T* Made(T* p) {
    if (!p) throw Failure("out of memory");
    return p;
}

// For mp4 it falls back to FFmpeg's MPEG-4 encoder when libx264 is not built in; webm has no
// fallback. Null means no encoder was found, which Open reports.
const AVCodec* PictureEncoder(bool webm) {
    if (webm) return avcodec_find_encoder_by_name("libvpx-vp9");
    if (const AVCodec* h264 = avcodec_find_encoder_by_name("libx264")) return h264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

const AVCodec* SoundEncoder(bool webm) {
    return webm ? avcodec_find_encoder_by_name("libopus") : avcodec_find_encoder(AV_CODEC_ID_AAC);
}

}  // namespace

// Holds all the FFmpeg state of one file. Pointers start null and are filled step by step in Open,
// so the destructor can also clean up after an Open that failed halfway. `sound` stays null for a
// file without sound.
struct VideoWriter::Impl {
    VideoSpec spec;
    AVFormatContext* format = nullptr;
    AVCodecContext* picture = nullptr;
    AVCodecContext* sound = nullptr;
    // Both streams belong to `format` and are freed with it.
    AVStream* pictureStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* pictureFrame = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scale = nullptr;
    int scaleFrom = -1;  // the pixel format `scale` was made for
    SwrContext* resample = nullptr;
    int64_t pictures = 0, soundSamples = 0;  // sent so far, in their encoders' time bases
    std::vector<float> pending;               // resampled sound not yet a whole encoder frame, planar
    bool headerWritten = false;

    ~Impl() {
        // Comes first because the trailer needs the streams and the open file. Frames still inside
        // the encoders are not flushed here; only Finish does that.
        if (headerWritten && format && format->pb) av_write_trailer(format);  // a file left whole
        sws_freeContext(scale);
        swr_free(&resample);
        av_packet_free(&packet);
        av_frame_free(&pictureFrame);
        av_frame_free(&soundFrame);
        avcodec_free_context(&picture);
        avcodec_free_context(&sound);
        if (format) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Must follow every send, so that the encoder has room for the next frame. EAGAIN means it
    // wants more input, EOF that it is fully flushed; both are normal ends of the loop.
    void Drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            Check(r, "encoding");
            // Each picture lasts one frame, said outright so that the file's length counts the last.
            if (packet->duration == 0 && codec == picture) packet->duration = 1;
            // Writing the header may change a stream's time base. If it became 1/15360, time 45 at
            // 30 pictures a second turns into 45 * 512 = 23040, still 1.5 seconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so it can be
            // reused without an unref.
            Check(av_interleaved_write_frame(format, packet), "writing a packet");
        }
    }

    void OpenPicture(const AVCodec* encoder) {
        pictureStream = Made(avformat_new_stream(format, nullptr));
        picture = Made(avcodec_alloc_context3(encoder));
        // Rounds an odd size down, 641 to 640, because 4:2:0 keeps one colour sample for each 2 x
        // 2 block. AddPicture uses the same rounded size, so an odd last column or row is cut off.
        picture->width = spec.width & ~1;
        picture->height = spec.height & ~1;
        picture->time_base = {1, spec.fps};
        picture->framerate = {spec.fps, 1};
        picture->pix_fmt = AV_PIX_FMT_YUV420P;
        // Allows at most one second between key frames, which keeps seeking quick.
        picture->gop_size = spec.fps;
        // Without B-frames the packets leave the encoder in the order they are shown.
        picture->max_b_frames = 0;
        if (spec.reproducible) {
            // The number of threads can change the encoded bytes, so it is fixed here for encoders
            // other than libx264, which gets one thread in either case.
            picture->thread_count = 1;
            picture->flags |= AV_CODEC_FLAG_BITEXACT;
        }
        // Containers such as mp4 store the codec's headers once for the whole file. The encoder
        // has to know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) picture->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const std::string name = encoder->name;
        if (name == "libx264") {
            // A recording is encoded while the run goes on; a generated asset can take its time.
            av_opt_set(picture->priv_data, "preset", spec.reproducible ? "veryfast" : "ultrafast", 0);
            av_opt_set(picture->priv_data, "crf", "22", 0);
            // One thread: ultrafast keeps up with the frames on its own, and x264's frame threads
            // (one and a half a core) slow the frame thread they run beside more than they gain.
            picture->thread_count = 1;
        } else if (name == "libvpx-vp9") {
            av_opt_set(picture->priv_data, "deadline", "realtime", 0);
            av_opt_set(picture->priv_data, "cpu-used", "8", 0);
            av_opt_set(picture->priv_data, "crf", "32", 0);
            // With a bit rate of 0, libvpx goes by the crf quality alone instead of also holding
            // to a target rate.
            picture->bit_rate = 0;
        } else {
            picture->bit_rate = 2'000'000;  // bits a second: clean edges on flat colours
        }
        Check(avcodec_open2(picture, encoder, nullptr), "opening the picture encoder");
        // Copied only after opening, since that is when the encoder fills in its headers and final
        // settings.
        Check(avcodec_parameters_from_context(pictureStream->codecpar, picture), "describing the pictures");
        pictureStream->time_base = picture->time_base;
        pictureFrame = Made(av_frame_alloc());
        pictureFrame->format = AV_PIX_FMT_YUV420P;
        pictureFrame->width = picture->width;
        pictureFrame->height = picture->height;
        Check(av_frame_get_buffer(pictureFrame, 0), "making a picture buffer");
    }

    void OpenSound(const AVCodec* encoder) {
        soundStream = Made(avformat_new_stream(format, nullptr));
        sound = Made(avcodec_alloc_context3(encoder));
        const bool opus = std::string(encoder->name) == "libopus";
        // libopus takes interleaved floats, the AAC encoder one plane per channel; Sound handles
        // both.
        sound->sample_fmt = opus ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
        // Opus gets 48000 samples a second whatever the input rate, so 441 input samples at 44100
        // become 480.
        sound->sample_rate = opus ? 48'000 : spec.soundRate;
        av_channel_layout_default(&sound->ch_layout, spec.soundChannels);
        sound->bit_rate = 64'000 * spec.soundChannels;
        sound->time_base = {1, sound->sample_rate};
        if (spec.reproducible) sound->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(sound, encoder, nullptr), "opening the sound encoder");
        Check(avcodec_parameters_from_context(soundStream->codecpar, sound), "describing the sound");
        soundStream->time_base = sound->time_base;
        AVChannelLayout in;
        av_channel_layout_default(&in, spec.soundChannels);
        Check(swr_alloc_set_opts2(&resample, &sound->ch_layout, sound->sample_fmt, sound->sample_rate, &in,
                                  AV_SAMPLE_FMT_FLT, spec.soundRate, 0, nullptr),
              "preparing the resampler");
        Check(swr_init(resample), "preparing the resampler");
        soundFrame = Made(av_frame_alloc());
        soundFrame->format = sound->sample_fmt;
        soundFrame->sample_rate = sound->sample_rate;
        // The frame size is known once the encoder is open. An encoder that accepts any size
        // reports 0 and is fed 1024 samples at a time.
        soundFrame->nb_samples = sound->frame_size > 0 ? sound->frame_size : 1024;
        Check(av_channel_layout_copy(&soundFrame->ch_layout, &sound->ch_layout), "describing a sound frame");
        Check(av_frame_get_buffer(soundFrame, 0), "making a sound buffer");
    }

    // Resamples `frames` input frames (none: what the resampler still holds) into encoder frames.
    void Sound(const float* samples, int64_t frames, bool last) {
        const int channels = spec.soundChannels;
        // An upper bound that includes what the resampler still holds from earlier calls; `made`
        // below is the true count.
        const int room = swr_get_out_samples(resample, int(frames));
        const bool planar = av_sample_fmt_is_planar(sound->sample_fmt);
        std::vector<float> out(static_cast<size_t>(std::max(room, 0)) * static_cast<size_t>(channels));  // planar: channel after channel
        std::vector<uint8_t*> planes(static_cast<size_t>(channels));
        // In planar form channel c starts at c * room; interleaved output uses only the first
        // plane, which then holds all the channels.
        for (int c = 0; c < (planar ? channels : 1); ++c)
            planes[size_t(c)] = reinterpret_cast<uint8_t*>(out.data() + size_t(c) * size_t(std::max(room, 0)));
        const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
        // A null input makes the resampler give up the samples it was holding back.
        const int made = swr_convert(resample, planes.data(), room, samples ? &in : nullptr, int(frames));
        Check(made, "resampling the sound");
        // `pending` keeps interleaved order per frame: frame-major, channel-minor.
        for (int i = 0; i < made; ++i)
            for (int c = 0; c < channels; ++c)
                pending.push_back(planar ? out[size_t(c) * size_t(room) + size_t(i)]
                                         : out[size_t(i) * size_t(channels) + size_t(c)]);
        const size_t step = size_t(soundFrame->nb_samples);
        // Sends whole encoder frames and leaves the rest for the next call. With a step of 1024,
        // 3000 samples per channel give two frames and leave 952 waiting; only `last` sends those
        // too.
        while (pending.size() >= step * size_t(channels) || (last && !pending.empty())) {
            // The encoder may still refer to the buffer of the frame sent before; this gives the
            // frame a buffer of its own when it does.
            Check(av_frame_make_writable(soundFrame), "making a sound buffer");
            const size_t have = std::min(step, pending.size() / size_t(channels));
            for (int c = 0; c < channels; ++c) {
                for (size_t i = 0; i < step; ++i) {
                    const float v = i < have ? pending[i * size_t(channels) + size_t(c)] : 0.0f;  // the last frame padded
                    if (planar)
                        reinterpret_cast<float*>(soundFrame->data[c])[i] = v;
                    else
                        reinterpret_cast<float*>(soundFrame->data[0])[i * size_t(channels) + size_t(c)] = v;
                }
            }
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(have * size_t(channels)));
            // A short last frame where the encoder takes one, so the track ends with the sound.
            const bool shorter = have < step && (sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
            soundFrame->nb_samples = int(shorter ? have : step);
            // Time is counted in samples per channel, so each frame starts where the one before it
            // ended.
            soundFrame->pts = soundSamples;
            soundSamples += soundFrame->nb_samples;
            Check(avcodec_send_frame(sound, soundFrame), "encoding the sound");
            Drain(sound, soundStream);
        }
    }
};

// Any name other than "webm" is answered as for mp4; the result is empty when there is no encoder.
std::string VideoWriter::PictureEncoderName(const std::string& container) {
    const AVCodec* c = PictureEncoder(container == "webm");
    return c ? c->name : "";
}

VideoWriter::VideoWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoWriter::~VideoWriter() = default;

std::unique_ptr<VideoWriter> VideoWriter::Open(const std::filesystem::path& file, const VideoSpec& spec,
                                               std::string& error) {
    // Applies to FFmpeg in the whole process, not just to this writer.
    av_log_set_level(AV_LOG_ERROR);
    auto impl = std::make_unique<Impl>();
    impl->spec = spec;
    try {
        // A sound rate of 0 means a file without sound, but the channel count must be 1 to 8 even
        // then.
        if (spec.width < 2 || spec.height < 2 || spec.fps < 1 || spec.soundRate < 0 || spec.soundChannels < 1 ||
            spec.soundChannels > 8)
            throw Failure("a video needs a size of at least 2 x 2 and a frame rate");
        // Takes the extension without its dot, "run.mp4" giving "mp4". A name without one is cut
        // at 0, because substr(1) on an empty string throws.
        const std::string container = spec.container.empty() ? file.extension().string().substr(file.extension().empty() ? 0 : 1) : spec.container;
        const bool webm = container == "webm";
        if (!webm && container != "mp4") throw Failure("a video file's name ends in .mp4 or .webm");
        const AVCodec* pictureEncoder = PictureEncoder(webm);
        const AVCodec* soundEncoder = spec.soundRate > 0 ? SoundEncoder(webm) : nullptr;
        if (!pictureEncoder) throw Failure(webm ? "this FFmpeg has no VP9 encoder" : "this FFmpeg has no video encoder");
        if (spec.soundRate > 0 && !soundEncoder)
            throw Failure(webm ? "this FFmpeg has no Opus encoder" : "this FFmpeg has no AAC encoder");
        Check(avformat_alloc_output_context2(&impl->format, nullptr, webm ? "webm" : "mp4", file.c_str()),
              "starting the file");
        if (spec.reproducible) impl->format->flags |= AVFMT_FLAG_BITEXACT;
        if (!spec.comment.empty()) av_dict_set(&impl->format->metadata, "comment", spec.comment.c_str(), 0);
        // Every stream has to be added before the header is written; the pictures are stream 0 and
        // the sound, if there is any, stream 1.
        impl->OpenPicture(pictureEncoder);
        if (soundEncoder) impl->OpenSound(soundEncoder);
        impl->packet = Made(av_packet_alloc());
        Check(avio_open(&impl->format->pb, file.c_str(), AVIO_FLAG_WRITE), "opening the file");
        Check(avformat_write_header(impl->format, nullptr), "writing the file's header");
        // From here on the destructor writes the trailer unless Finish has got to it.
        impl->headerWritten = true;
    } catch (const Failure& f) {
        error = f.what();
        return nullptr;
    }
    return std::unique_ptr<VideoWriter>(new VideoWriter(std::move(impl)));
}

bool VideoWriter::AddPicture(const uint8_t* pixels, Layout layout, int stride) {
    if (!error_.empty()) return false;
    Impl& o = *impl_;
    try {
        const AVPixelFormat from = layout == Layout::rgb    ? AV_PIX_FMT_RGB24
                                   : layout == Layout::rgba ? AV_PIX_FMT_RGBA
                                                            : AV_PIX_FMT_BGRA;
        // The converter is kept from picture to picture and remade only when the layout changes;
        // the initial -1 matches none of the three formats.
        if (o.scaleFrom != from) {
            sws_freeContext(o.scale);
            o.scale = sws_getContext(o.picture->width, o.picture->height, from, o.picture->width, o.picture->height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!o.scale) throw Failure("preparing the colour conversion");
            o.scaleFrom = from;
        }
        Check(av_frame_make_writable(o.pictureFrame), "making a picture buffer");
        const uint8_t* planes[] = {pixels};
        const int strides[] = {stride};
        sws_scale(o.scale, planes, strides, 0, o.picture->height, o.pictureFrame->data, o.pictureFrame->linesize);
        // The time is the picture's number in units of 1 / fps: at 30 a second, number 45 is shown
        // at 1.5 seconds.
        o.pictureFrame->pts = o.pictures++;
        Check(avcodec_send_frame(o.picture, o.pictureFrame), "encoding a picture");
        o.Drain(o.picture, o.pictureStream);
    } catch (const Failure& f) {
        error_ = f.what();
        return false;
    }
    return true;
}

bool VideoWriter::AddSound(const float* samples, int64_t frames) {
    if (!error_.empty()) return false;
    // In a file without sound, samples are dropped and the call still succeeds.
    if (!impl_->sound || frames <= 0) return true;
    try {
        impl_->Sound(samples, frames, false);
    } catch (const Failure& f) {
        error_ = f.what();
        return false;
    }
    return true;
}

bool VideoWriter::Finish() {
    if (!error_.empty()) return false;
    Impl& o = *impl_;
    try {
        // A null frame tells the encoder that no more will come, so Drain then runs until EOF.
        Check(avcodec_send_frame(o.picture, nullptr), "finishing the pictures");
        o.Drain(o.picture, o.pictureStream);
        if (o.sound) {
            // Fetches the resampler's tail and sends the last partial frame. It has to come before
            // the null frame, after which the encoder accepts no more sound.
            o.Sound(nullptr, 0, true);
            Check(avcodec_send_frame(o.sound, nullptr), "finishing the sound");
            o.Drain(o.sound, o.soundStream);
        }
        // Cleared before the trailer is written, so that the destructor does not write it again
        // even when this attempt fails.
        o.headerWritten = false;
        Check(av_write_trailer(o.format), "finishing the file");
        // Sets the pointer to null as well, so the destructor has nothing left to close.
        Check(avio_closep(&o.format->pb), "closing the file");
    } catch (const Failure& f) {
        error_ = f.what();
        return false;
    }
    return true;
}

}  // namespace ts
