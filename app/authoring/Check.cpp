#include "authoring/Check.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "backends/sdl/FfmpegReaders.h"
#include "backends/sdl/FileSprite.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/QuietStderr.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SoundStream.h"
#include "content/FileCheck.h"
#include "content/Resources.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "reflect/JsonText.h"
#include "video/VideoClip.h"

namespace ts {
namespace {

// Load messages read "file: place: message"; a file that cannot be decoded reads
// "file: message".
Problem Split(const LogEntry& e) {
    Problem p;
    p.level = e.level == LogLevel::warning ? "warning" : "error";
    const std::string& m = e.message;
    const size_t fileEnd = m.find(": ");
    if (fileEnd == std::string::npos) {
        p.message = m;
        return p;
    }
    p.file = m.substr(0, fileEnd);
    size_t rest = fileEnd + 2;
    if (m.compare(rest, 1, "/") == 0) {
        size_t length = 0;
        p.pointer = PointerOfPlace(std::string_view(m).substr(rest), length);
        if (m.compare(rest + length, 2, ": ") == 0) {
            p.place = m.substr(rest, length);
            rest += length + 2;
        } else {
            p.pointer.clear();
        }
    }
    p.message = m.substr(rest);
    return p;
}

// Where the stage file names each string it holds, for the assets it loads by those paths.
void StringPlaces(const nlohmann::json& j, const std::string& where,
                  std::unordered_map<std::string, std::vector<std::string>>& into) {
    if (j.is_string()) {
        into[j.get<std::string>()].push_back(where);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) StringPlaces(j[i], where + "/" + std::to_string(i), into);
    } else if (j.is_object()) {
        for (auto& [key, value] : j.items()) StringPlaces(value, where + PointerStep(key), into);
    }
}

// Why `asset` does not decode as far as its first frame: a picture whole (pictures are held to
// their size limits), a video's first picture, a sound's first frame. Empty when it does, or for what a load reads whole.
std::string FirstFrameProblem(const Asset& asset) {
    if (const auto* sprite = dynamic_cast<const FileSprite*>(&asset)) {
        const std::unique_ptr<PicturePixels> pixels = sprite->Decode();
        return pixels->surface ? std::string() : pixels->error.empty() ? "no picture" : pixels->error;
    }
    if (const auto* video = dynamic_cast<const VideoClip*>(&asset)) {
        PictureReader reader;
        std::string error;
        if (!reader.Open(video->file, 1, error)) return error;
        Picture first;
        return reader.Next(first) ? std::string() : "its first picture cannot be decoded";
    }
    std::filesystem::path file;
    if (const auto* pcm = dynamic_cast<const PcmClip*>(&asset)) file = pcm->file();
    if (const auto* stream = dynamic_cast<const StreamClip*>(&asset)) file = stream->file;
    if (file.empty()) return {};
    SoundReader reader;
    std::string error;
    if (!reader.Open(file, error)) return error;
    std::vector<int16_t> samples;
    reader.Decode(1, samples);
    return samples.empty() ? "its first frame holds no sound" : std::string();
}

// Each asset the stage loaded decoded as far as its first frame, where a load reads headers
// only: a file broken past its header is named with the places of the stage file that use it.
void DecodeFirstFrames(const Stage& stage, const std::filesystem::path& stageFile) {
    const Resources* resources = Resources::Of(stage);
    if (!resources) return;
    std::string text;
    nlohmann::json root;
    std::string error;
    std::unordered_map<std::string, std::vector<std::string>> places;
    if (ReadWholeFile(stageFile, text).empty() && ParseJson(text, root, error)) StringPlaces(root, "", places);
    QuietStderr quiet;  // the picture and sound libraries' own words: the reason is in each message
    resources->ForEachLoaded([&](const Asset& asset) {
        const std::string problem = FirstFrameProblem(asset);
        if (problem.empty()) return;
        const std::string_view kind = dynamic_cast<const Sprite*>(&asset)      ? Sprite::kKind
                                      : dynamic_cast<const VideoClip*>(&asset) ? VideoClip::kKind
                                                                               : AudioClip::kKind;
        const std::string what =
            std::string(kind) + " '" + Excerpt(asset.resourcePath) + "' cannot be decoded: " + problem;
        const auto used = places.find(asset.resourcePath);
        if (used == places.end()) {
            Log::Error(stageFile.parent_path().string() + "/" + asset.resourcePath + ": " + problem);
            return;
        }
        for (const std::string& where : used->second)
            Log::Error(stageFile.string() + ": " + NamedPlace(root, where) + ": " + what);
    });
}

size_t Errors(const std::vector<Problem>& problems) {
    size_t n = 0;
    for (const Problem& p : problems) n += p.level == "error";
    return n;
}

}  // namespace

std::vector<Problem> ProblemsOf(const std::vector<LogEntry>& entries) {
    std::vector<Problem> problems;
    for (const LogEntry& e : entries)
        if (e.level != LogLevel::info) problems.push_back(Split(e));
    return problems;
}

std::string ProblemLine(const Problem& p) {
    std::string line = p.file.empty() ? std::string() : p.file + ": ";
    if (!p.place.empty()) line += p.place + ": ";
    if (p.level == "warning") line += "warning: ";
    return line + p.message;
}

std::string ProblemCount(const std::vector<Problem>& problems) {
    const size_t errors = Errors(problems), warnings = problems.size() - errors;
    return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning" : " warnings");
}

std::string LoadReport(const std::vector<LogEntry>& entries, const std::string& stageDir) {
    std::string text;
    for (const LogEntry& e : entries)
        if (e.level != LogLevel::info)
            text += ProblemLine(Split(e)) + "\n";
        else
            text += ConsoleLine(e) + "\n";
    const std::vector<Problem> problems = ProblemsOf(entries);
    if (!problems.empty()) text += ProblemCount(problems) + " in " + stageDir + "\n";
    return text;
}

bool CheckStage(const Options& o, std::vector<Problem>& problems, std::string& error) {
    // Everything the backend and the loader log while the stage loads is what a run would
    // show; the console stays quiet so that each problem is printed once, by the caller.
    LogCapture capture;
    Stage stage;
    SdlOptions so;
    so.headless = true;
    so.width = o.width;
    so.height = o.height;
    so.threads = o.threads;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, so, error);
    if (!backend) return false;
    if (LoadStage(stage, o.stageDir).loaded) DecodeFirstFrames(stage, std::filesystem::path(o.stageDir) / "stage.json");
    backend.reset();
    problems = ProblemsOf(capture.entries());
    return true;
}

int Check(const Options& o) {
    std::vector<Problem> problems;
    std::string error;
    if (!CheckStage(o, problems, error)) {
        std::fprintf(stderr, "toystage: %s\n", error.c_str());
        return kExitFailed;
    }
    if (o.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Problem& p : problems)
            list.push_back({{"file", p.file},
                            {"pointer", p.pointer},
                            {"place", p.place},
                            {"level", p.level},
                            {"message", p.message}});
        // A stage's bytes reach the messages as they are: one that is not UTF-8 is written as
        // U+FFFD rather than failing the whole list.
        std::printf("%s\n", list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    } else {
        for (const Problem& p : problems) std::printf("%s\n", ProblemLine(p).c_str());
        std::printf("%s\n", ProblemCount(problems).c_str());
    }
    const bool warnings = problems.size() > Errors(problems);
    return Errors(problems) || (o.strict && warnings) ? kExitFailed : kExitOk;
}

}  // namespace ts
