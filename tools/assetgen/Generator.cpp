/*
 * Turns a recipe book into files on several threads and counts the results. The recipes become one
 * flat list of jobs, where repeated paths are marked before any thread starts. Workers then take
 * jobs through a shared atomic index, and each job claims its path, makes its asset and stores an
 * outcome in its own slot. After the threads have joined, the slots are added up in list order, so
 * the report does not depend on which thread finished first.
 */
#include "Generator.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "AssetFiles.h"
#include "FormVideo.h"
#include "Music.h"
#include "OggVorbis.h"
#include "Painters.h"
#include "Png.h"
#include "Synth.h"
#include "Voice.h"
#include "audio/AudioClip.h"
#include "render/Sprite.h"
#include "video/VideoClip.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

enum class Kind { image, sound, voice, video, music };

// Music is written as Ogg Vorbis; a WAV or MP3 an author put there is kept all the same.
const std::initializer_list<std::string_view> kMusicExtensions = {".ogg", ".wav", ".mp3"};

// Points into the caller's book, which must outlive the job.
struct Job {
    Kind kind;
    const Recipe* recipe;
};

struct Outcome {
    // Failed is the default, so a duplicate or a job that threw needs only its note filled in.
    enum { written, unchanged, kept, failed } status = failed;
    bool spoken = false;
    std::string note;
};

std::initializer_list<std::string_view> ExtensionsOf(Kind kind) {
    switch (kind) {
        case Kind::image:
            return ts::Sprite::Extensions();
        case Kind::video:
            return ts::VideoClip::Extensions();
        case Kind::music:
            return kMusicExtensions;
        // Sound and voice share the audio clip's list.
        default:
            return ts::AudioClip::Extensions();
    }
}

Outcome Run(const Job& job, const fs::path& folder) {
    const Recipe& rc = *job.recipe;
    Outcome out;
    Claim claim = ClaimResource(folder, rc.path(), ExtensionsOf(job.kind));
    if (claim.file.empty()) {
        // An empty claim has two meanings: an author's file is respected and counts as kept, while
        // a malformed or escaping path is a failure.
        bool authored = claim.note.starts_with("kept");
        out.status = authored ? Outcome::kept : Outcome::failed;
        out.note = rc.path() + ": " + claim.note;
        return out;
    }
    bool written = false;
    switch (job.kind) {
        case Kind::image:
            written = WriteFile(claim.file, EncodePng(PaintImage(rc)));
            break;
        case Kind::sound:
            written = WriteFile(claim.file, EncodeWav(Synthesize(rc)));
            break;
        case Kind::music:
            written = WriteFile(claim.file, EncodeOggVorbis(Compose(rc), kMarker));
            break;
        case Kind::voice: {
            Speech speech = Speak(rc);
            out.spoken = speech.spoken;
            written = WriteFile(claim.file, EncodeWav(speech.pcm));
            break;
        }
        case Kind::video: {
            VideoFormat format;
            // FormVideo comes first because it receives the format to fill in; the sound track and
            // the encoder then use the same one.
            FrameDraw draw = FormVideo(rc, format);
            const Pcm sound = FormVideoSound(rc, format);
            written = EncodeVideo(claim.file, format, draw, std::string(kMarker), &sound);
            break;
        }
    }
    out.status = written ? Outcome::written : Outcome::unchanged;
    return out;
}

}  // namespace

Report Generate(const RecipeBook& book, const fs::path& folder, int jobs) {
    std::vector<Job> work;
    for (const Recipe& r : book.videos) work.push_back({Kind::video, &r});  // the longest first
    for (const Recipe& r : book.music) work.push_back({Kind::music, &r});
    for (const Recipe& r : book.voices) work.push_back({Kind::voice, &r});
    for (const Recipe& r : book.images) work.push_back({Kind::image, &r});
    for (const Recipe& r : book.sounds) work.push_back({Kind::sound, &r});

    // Sized before the threads start and never resized, so each worker writes its own element
    // without a lock.
    std::vector<Outcome> outcomes(work.size());
    // Pictures and videos share one set of paths, and sounds, voices and music another. An image
    // and a sound may therefore both use "Doll", but an image and a video may not; there the video
    // wins, being earlier in the list.
    std::map<std::pair<bool, std::string>, size_t> seen;  // (is audio, path) -> first job
    std::vector<bool> duplicate(work.size(), false);
    for (size_t i = 0; i < work.size(); ++i) {
        bool audio = work[i].kind == Kind::sound || work[i].kind == Kind::voice || work[i].kind == Kind::music;
        if (!seen.emplace(std::make_pair(audio, work[i].recipe->path()), i).second) {
            duplicate[i] = true;
            outcomes[i].note = work[i].recipe->path() + ": made by two recipes; the first one is used";
        }
    }

    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The increment hands each index to one worker only. The index ends up past the list's
        // size, once for each worker that finds nothing left.
        for (size_t i; (i = next++) < work.size();) {
            if (duplicate[i]) continue;
            try {
                outcomes[i] = Run(work[i], folder);
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the whole program; caught here, it costs
                // one asset and the other jobs go on.
                outcomes[i].note = work[i].recipe->path() + ": " + e.what();
            }
        }
    };
    // The processor count may be reported as 0, which the clamp raises to 1. A positive count from
    // the caller is used as given.
    if (jobs <= 0) jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works too: 4 jobs mean three new threads.
    for (int t = 1; t < jobs; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();

    Report report;
    for (size_t i = 0; i < work.size(); ++i) {
        const Outcome& o = outcomes[i];
        if (o.status == Outcome::written) ++report.written;
        if (o.status == Outcome::unchanged) ++report.unchanged;
        if (o.status == Outcome::kept) ++report.kept;
        if (o.status == Outcome::failed) ++report.failed;
        // Kept and failed voice lines count as neither spoken nor toned.
        if (work[i].kind == Kind::voice && (o.status == Outcome::written || o.status == Outcome::unchanged))
            ++(o.spoken ? report.spoken : report.toned);
        if (!o.note.empty()) report.notes.push_back(o.note);
    }
    return report;
}

}  // namespace assetgen
