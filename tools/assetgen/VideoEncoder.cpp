/*
 * Writes a video to a temporary file and commits it once it is complete. Pictures are painted out
 * of order within a batch but handed to the writer in order, followed by the sound. A single `ok`
 * carries failure through the steps: once it is false the remaining ones are skipped and the
 * temporary file is removed.
 */
#include "VideoEncoder.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "AssetFiles.h"

#include "backends/media/VideoWriter.h"

namespace assetgen {

std::string VideoEncoderName() { return ts::VideoWriter::PictureEncoderName("mp4"); }

bool EncodeVideo(const std::filesystem::path& file, const VideoFormat& fmt, const FrameDraw& draw,
                 const std::string& comment, const Pcm* sound) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path temporary = TemporaryFor(file);
    ts::VideoSpec spec;
    spec.width = fmt.width;
    spec.height = fmt.height;
    spec.fps = fmt.fps;
    spec.soundRate = sound ? sound->rate : 0;
    spec.soundChannels = 1;
    spec.comment = comment;
    spec.container = "mp4";
    // Commit can find a file unchanged only if the same pictures give the same bytes again.
    spec.reproducible = true;
    std::string error;
    std::unique_ptr<ts::VideoWriter> writer = ts::VideoWriter::Open(temporary, spec, error);
    bool ok = writer != nullptr;
    // Pictures are painted a batch at a time on several threads, then encoded in order.
    const int painters = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
    std::vector<std::vector<uint8_t>> batch(size_t(painters) * 4);
    for (int first = 0; ok && first < fmt.frames; first += int(batch.size())) {
        const int count = std::min(int(batch.size()), fmt.frames - first);
        std::vector<std::thread> threads;
        for (int p = 0; p < painters; ++p)
            threads.emplace_back([&, p] {
                // Painter 1 of 4 takes slots 1, 5, 9 and 13. No two threads share a slot, so no
                // lock is needed, but `draw` runs on several threads at once and must allow that.
                for (int k = p; k < count; k += painters) {
                    Raster picture(fmt.width, fmt.height);
                    draw(first + k, picture);
                    batch[size_t(k)] = picture.Rgb8({0, 0, 0, 1});
                }
            });
        for (auto& t : threads) t.join();
        for (int k = 0; ok && k < count; ++k) ok = writer->AddPicture(batch[size_t(k)].data(), ts::VideoWriter::Layout::rgb, fmt.width * 3);
    }
    if (ok && sound) ok = writer->AddSound(sound->samples.data(), int64_t(sound->samples.size()));
    if (ok) ok = writer->Finish();
    // The message belongs to the writer, so it is copied before the writer goes.
    if (writer && !ok) error = writer->error();
    writer.reset();
    if (!ok) {
        // The error_code form does not throw, so a failed removal cannot hide the encoder's error.
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        throw std::runtime_error(error);
    }
    return Commit(temporary, file);
}

}  // namespace assetgen
