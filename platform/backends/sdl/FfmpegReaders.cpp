/*
 * Opens a media file with FFmpeg and turns one of its streams into RGBA pictures or 16-bit
 * samples. StreamReader does the shared part: OpenStream sets up file, stream and decoder, and
 * NextFrame leaves each decoded frame in frame_, which PictureReader::Next scales and
 * SoundReader::Decode resamples. Open must succeed before anything is decoded or sought. A seek
 * lands at or before the wanted time, and the next decoding calls pass over what lies between.
 * Each reader opens the file for itself, so pictures and sound keep separate positions.
 */
#include "backends/sdl/FfmpegReaders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>

#include "backends/sdl/PcmClip.h"
#include "content/PackedStage.h"
#include "content/PictureLimits.h"

namespace ts {
namespace {
constexpr double kTimeSlack = 1e-6;  // seconds
constexpr int kIoBuffer = 1 << 16;   // bytes
}  // namespace

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Also frees a reader whose opening failed halfway, as FFmpeg's free calls accept null. Closing
// the input leaves our own io_ alone, so it is freed afterwards, and its buffer through
// io_->buffer because FFmpeg may have replaced the one first given.
StreamReader::~StreamReader() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
}

// A member of a packed stage is read through FFmpeg's own I/O callbacks: whole from memory, or,
// for a look at its headers, where it lies in the pack.
bool StreamReader::OpenHeld(std::string& error) {
    held_->seekg(0, std::ios::end);
    heldSize_ = int64_t(held_->tellg());
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    static constexpr auto read = [](void* opaque, uint8_t* to, int n) -> int {
        auto* self = static_cast<StreamReader*>(opaque);
        // A read that reached the end leaves the stream failed, and seekg would then not move it.
        self->held_->clear();
        self->held_->seekg(self->heldAt_);
        self->held_->read(reinterpret_cast<char*>(to), n);
        const int got = int(self->held_->gcount());
        if (got <= 0) return AVERROR_EOF;
        self->heldAt_ += got;
        return got;
    };
    static constexpr auto seek = [](void* opaque, int64_t offset, int whence) -> int64_t {
        auto* self = static_cast<StreamReader*>(opaque);
        const int64_t size = self->heldSize_;
        // FFmpeg asks for the size this way; the position must not change.
        if (whence & AVSEEK_SIZE) return size;
        // The mask drops FFmpeg's extra flag bits from whence. In 1000 bytes, SEEK_END with offset
        // -100 gives 900, while +1 is refused; 1000 itself is allowed and the next read reports
        // the end.
        const int64_t base = (whence & 3) == SEEK_CUR ? self->heldAt_ : (whence & 3) == SEEK_END ? size : 0;
        if (base + offset < 0 || base + offset > size) return AVERROR(EINVAL);
        return self->heldAt_ = base + offset;
    };
    io_ = buffer ? avio_alloc_context(buffer, kIoBuffer, 0, this, +read, nullptr, +seek) : nullptr;
    format_ = io_ ? avformat_alloc_context() : nullptr;
    if (!format_) {
        // Once io_ exists it owns the buffer and the destructor frees both; before that the buffer
        // is still ours.
        if (!io_) av_free(buffer);
        error = AvError(AVERROR(ENOMEM));
        return false;
    }
    // With pb set beforehand, avformat_open_input reads through the callbacks instead of opening
    // the path.
    format_->pb = io_;
    return true;
}

bool StreamReader::OpenStream(const std::filesystem::path& file, int kind, int threads, std::string& error) {
    // Problems are reported by the caller, once, with the file's path.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    std::string member;
    if (auto pack = PackedStage::Containing(file, &member)) {
        std::string bytes;
        if (lookOnly_)
            held_ = OpenContentStream(file);
        else if (error = pack->Read(member, bytes, kMaxPackedFile); error.empty())
            held_ = std::make_unique<std::istringstream>(std::move(bytes), std::ios::binary);
        if (!held_ && error.empty()) error = "cannot be read";
        if (!held_ || !OpenHeld(error)) return false;
    }
    // On failure this frees format_ and sets it to null, so the destructor has nothing left to
    // close.
    int r = avformat_open_input(&format_, file.c_str(), nullptr, nullptr);
    if (r >= 0) r = avformat_find_stream_info(format_, nullptr);
    if (r < 0) {
        error = AvError(r);
        return false;
    }
    const auto type = static_cast<AVMediaType>(kind);
    stream_ = av_find_best_stream(format_, type, -1, -1, nullptr, 0);
    if (stream_ < 0) {
        error = std::string("the file has no ") + av_get_media_type_string(type) + " stream";
        return false;
    }
    const AVStream* stream = format_->streams[stream_];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        error = std::string("there is no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
        return false;
    }
    codec_ = avcodec_alloc_context3(decoder);
    r = codec_ ? avcodec_parameters_to_context(codec_, stream->codecpar) : AVERROR(ENOMEM);
    if (r >= 0) {
        // The decoder needs the time base to make sense of packet timestamps. It and the thread
        // count must be set before avcodec_open2.
        codec_->pkt_timebase = stream->time_base;
        codec_->thread_count = threads;
        r = avcodec_open2(codec_, decoder, nullptr);
    }
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (r >= 0 && (!packet_ || !frame_)) r = AVERROR(ENOMEM);
    if (r < 0) {
        error = AvError(r);
        return false;
    }
    return true;
}

// Takes a frame if the decoder has one, otherwise feeds it packets until it does. At the end of
// the file a null packet starts draining, so frames held back for reordering still come out before
// the result turns false.
bool StreamReader::NextFrame() {
    for (;;) {
        int r = avcodec_receive_frame(codec_, frame_);
        if (r == 0) return true;
        if (r != AVERROR(EAGAIN) || draining_) return false;
        r = av_read_frame(format_, packet_);
        if (r < 0) {
            avcodec_send_packet(codec_, nullptr);  // the end: let the decoder give what it holds
            draining_ = true;
            continue;
        }
        // A broken packet is passed over: the decoder picks up again at the next good one.
        if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
        // Done for other streams' packets too: av_read_frame hands over a new reference each time.
        av_packet_unref(packet_);
    }
}

PictureReader::~PictureReader() { sws_freeContext(scale_); }

bool PictureReader::Open(const std::filesystem::path& file, int threads, std::string& error) {
    if (!OpenStream(file, AVMEDIA_TYPE_VIDEO, threads, error)) return false;
    hasSound_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // The demuxer then drops the other streams' packets instead of handing them over to be thrown
    // away here.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = format_->streams[stream_];
    timeBase_ = av_q2d(stream->time_base);
    start_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // The container's length is in microseconds, so 2500000 gives 2.5; the stream's own, in its
    // time base, is the second choice.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        length_ = double(format_->duration) / AV_TIME_BASE;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        length_ = double(stream->duration) * timeBase_;
    if (codec_->width <= 0 || codec_->height <= 0) {
        error = "the video stream has no picture size";
        return false;
    }
    error = PictureSizeProblem(codec_->width, codec_->height);
    return error.empty();
}

int PictureReader::width() const { return codec_ ? codec_->width : 0; }
int PictureReader::height() const { return codec_ ? codec_->height : 0; }

bool PictureReader::Next(Picture& out) {
    const double step = frameRate_ > 0 ? 1 / frameRate_ : 0;
    for (;;) {
        if (!NextFrame()) return false;
        const int64_t pts = frame_->best_effort_timestamp;
        // Counted from the stream's first timestamp, so that the clip starts at 0. With a time
        // base of 1/90000 and start_ 180000, a pts of 183600 gives 0.04. A picture without a
        // timestamp follows the last one by a step.
        const double time = pts != AV_NOPTS_VALUE ? double(pts - start_) * timeBase_
                            : lastTime_ < 0       ? 0
                                                  : lastTime_ + step;
        lastTime_ = time;
        // After a seek, passes over pictures that end by the wanted time, before the cost of
        // converting them. At 25 a second and a seek to 1.0, the picture at 0.96 ends at 1.0 and
        // is skipped; the one at 1.0 is kept.
        if (skipUntil_ >= 0 && time + step <= skipUntil_ + kTimeSlack) continue;
        skipUntil_ = -1;
        const int w = frame_->width, h = frame_->height;
        if (!PictureSizeProblem(w, h).empty()) return false;  // a stream may change size midway
        // Gives back the same context while size and format stay the same, and otherwise frees it
        // and makes another.
        scale_ = sws_getCachedContext(scale_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_RGBA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scale_) return false;
        // A Picture handed in again keeps its memory, so a buffer of the same size costs no
        // allocation.
        out.rgba.resize(size_t(w) * size_t(h) * 4);
        uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(scale_, frame_->data, frame_->linesize, 0, h, planes, strides);
        out.width = w;
        out.height = h;
        out.time = std::max(time, 0.0);
        // Rounded, since a time of 0.08 at 25 a second may come out just under 2. Without a rate,
        // the count of pictures given out is used.
        out.index = frameRate_ > 0 ? int64_t(std::llround(out.time * frameRate_)) : count_;
        ++count_;
        return true;
    }
}

void PictureReader::Seek(double seconds) {
    const auto target = start_ + int64_t(std::max(seconds, 0.0) / timeBase_);
    // Decoding can start only at a keyframe, so this goes back to one at or before the target, and
    // Next passes over the rest by skipUntil_.
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format_, stream_, start_, AVSEEK_FLAG_BACKWARD);  // from the start, then passed over
    // Drops frames from the old place, and lets a decoder that was drained to the end take packets
    // again; draining_ must be reset with it.
    avcodec_flush_buffers(codec_);
    draining_ = false;
    lastTime_ = -1;
    skipUntil_ = seconds;
}

SoundReader::~SoundReader() { swr_free(&resample_); }

bool SoundReader::Open(const std::filesystem::path& file, std::string& error) {
    if (!OpenStream(file, AVMEDIA_TYPE_AUDIO, 1, error)) return false;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    AVChannelLayout in{}, out{};
    // Some files give just a number of channels; the resampler needs a layout, so the usual one
    // for that number is taken.
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, codec_->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &codec_->ch_layout);
    av_channel_layout_default(&out, kMixChannels);
    int r = swr_alloc_set_opts2(&resample_, &out, AV_SAMPLE_FMT_S16, kMixRate, &in, codec_->sample_fmt,
                                codec_->sample_rate, 0, nullptr);
    if (r >= 0) r = swr_init(resample_);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (r < 0) {
        error = "the sound track cannot be converted: " + AvError(r);
        return false;
    }
    return true;
}

void SoundReader::Convert(const uint8_t** in, int count, std::vector<int16_t>& samples) {
    // An upper bound that includes what the resampler holds. The vector grows by that much and is
    // cut back to what was written: with two channels, room for 1100 and 1024 written keeps 2048
    // samples. A failed conversion adds nothing.
    const int room = swr_get_out_samples(resample_, count);
    if (room <= 0) return;
    const size_t before = samples.size();
    samples.resize(before + size_t(room) * kMixChannels);
    auto* out = reinterpret_cast<uint8_t*>(samples.data() + before);
    const int got = swr_convert(resample_, &out, room, in, count);
    samples.resize(before + size_t(std::max(got, 0)) * kMixChannels);
}

bool SoundReader::Decode(int frames, std::vector<int16_t>& samples) {
    for (int i = 0; i < frames && !done_; ++i) {
        const size_t before = samples.size();
        if (NextFrame()) {
            if (seekedTo_ >= 0) {
                const AVStream* stream = format_->streams[stream_];
                const int64_t pts = frame_->best_effort_timestamp;
                const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
                // How far the first frame after a seek starts before the wanted time, in output
                // samples per channel. A frame at 1.98 for a seek to 2.0 leaves 0.02 s to drop;
                // one that starts later gives a negative number, and nothing is dropped.
                if (pts != AV_NOPTS_VALUE)
                    drop_ = std::llround((seekedTo_ - double(pts - start) * av_q2d(stream->time_base)) * kMixRate);
                seekedTo_ = -1;
            }
            Convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples, samples);
        } else {
            Convert(nullptr, 0, samples);  // what the resampler still holds
            done_ = true;
        }
        if (drop_ > 0) {
            // Cuts only what this round added, from before on. A drop of 1500 with 1024 added
            // takes all of them and leaves 476 for the next round.
            const auto dropped = std::min<int64_t>(drop_, int64_t(samples.size() - before) / kMixChannels);
            samples.erase(samples.begin() + std::ptrdiff_t(before),
                          samples.begin() + std::ptrdiff_t(before + size_t(dropped) * kMixChannels));
            drop_ -= dropped;
        }
    }
    return done_;
}

void SoundReader::Seek(double seconds) {
    const AVStream* stream = format_->streams[stream_];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const auto target = start + int64_t(std::max(seconds, 0.0) / av_q2d(stream->time_base));
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format_, stream_, start, AVSEEK_FLAG_BACKWARD);  // from the start, then passed over
    avcodec_flush_buffers(codec_);
    swr_close(resample_);  // what it held belongs to the old place
    swr_init(resample_);
    draining_ = false;
    done_ = false;
    drop_ = 0;
    // Turned into drop_ by Decode, since where the seek landed is known only from the first
    // frame's timestamp.
    seekedTo_ = std::max(seconds, 0.0);
}

}  // namespace ts
