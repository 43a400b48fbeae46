// toystage in a browser: the demo stage fetched into the page's file system, one frame of the
// host per animation frame, the settings kept in the browser's storage, and a few read-only
// queries for the page (and its tests) on window.toystage.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <deque>
#include <memory>
#include <string>

#include "host/Options.h"
#include "host/Run.h"
#include "measure/BusyLog.h"
#include "scripting/FieldPath.h"
#include "audio/AudioSystem.h"
#include "backends/null/NullInput.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/web/BrowserDecoders.h"
#include "content/FileArrival.h"
#include "content/PackedStage.h"
#include "content/Preferences.h"
#include "content/Resources.h"
#include "input/BackAction.h"
#include "render/Camera.h"
#include "render/Screen.h"

// In library.js.
extern "C" {
void toystage_mount_storage(const char* folder);
void toystage_store_saved();
void toystage_first_frame_shown();
void toystage_run_ended(int status);
void toystage_await_file(const char* path);
void toystage_keep_awake(int awake);
}

namespace ts {
namespace {

std::unique_ptr<Host> host;
std::string answer;  // the text the last query hands back, alive until the next one
std::deque<std::string> heard;  // the clips started since the page last asked, the latest few
constexpr size_t kHeardKept = 256;

void Tick() {
    static bool first = true;
    if (!host->Frame()) {
        emscripten_cancel_main_loop();
        toystage_run_ended(host->Finish());
        return;
    }
    if (first) toystage_first_frame_shown();
    first = false;
    static bool awake = false;
    if (const bool busy = BusyLog::Busy(host->stage()); busy != awake) toystage_keep_awake(awake = busy);
}

const char* Answer(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

// {"x":…,"y":…} in the drawing's pixels, origin bottom-left, as the stage's screen counts them.
const char* Point(std::optional<Vector2> p) {
    return Answer(p ? nlohmann::json{{"x", p->x}, {"y", p->y}}.dump() : "null");
}

}  // namespace
}  // namespace ts

extern "C" {

// `stage`: a packed stage the page put in the file system, or empty for the demo stage's folder.
EMSCRIPTEN_KEEPALIVE void toystage_start(const char* stage) {
    ts::Options o;
    o.stageDir = *stage ? stage : "/stage";
    o.threads = false;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    o.width = w > 0 ? int(w) : 390;
    o.height = h > 0 ? int(h) : 844;
    int status = ts::kExitOk;
    ts::host = ts::Host::Open(o, status);
    if (!ts::host) {
        toystage_run_ended(status);
        return;
    }
    if (ts::AudioSystem* audio = ts::AudioSystem::Of(ts::host->stage()))
        audio->startObserver = [](const ts::AudioClip& clip, std::string_view) {
            if (ts::heard.size() == ts::kHeardKept) ts::heard.pop_front();
            ts::heard.push_back(clip.resourcePath.empty() ? clip.name : clip.resourcePath);
        };
    const ts::Screen& screen = ts::Screen::Of(ts::host->stage());
    ts::DecodeInBrowser(ts::MemoryBudget::For(screen.width, screen.height).decodeAhead);
    emscripten_set_main_loop(ts::Tick, 0, false);
}

// The clips the stage's audio channels started since the last ask, in order, by resource path
// (as input scripts' `expect heard` reads them): a JSON list.
EMSCRIPTEN_KEEPALIVE const char* toystage_heard() {
    const nlohmann::json list = ts::heard;
    ts::heard.clear();
    return ts::Answer(list.dump());
}

// A field by the path input scripts use: its value as JSON text, or {"error": "..."}.
EMSCRIPTEN_KEEPALIVE const char* toystage_read(const char* path) {
    if (!ts::host) return ts::Answer(R"({"error":"the stage is not running"})");
    nlohmann::json value;
    std::string error;
    if (!ts::ReadField(ts::host->stage(), path, value, error))
        return ts::Answer(nlohmann::json{{"error", error}}.dump());
    return ts::Answer(value.dump());
}

// Where an object (by the path input scripts use) is on the screen; null when it is not there.
EMSCRIPTEN_KEEPALIVE const char* toystage_where(const char* path) {
    if (!ts::host) return ts::Answer("null");
    return ts::Point(ts::NullPointer::Of(ts::host->stage()).ScreenPointOf(path));
}

// Where a world position is on the screen; null without a main camera.
EMSCRIPTEN_KEEPALIVE const char* toystage_where_world(float x, float y) {
    const ts::Camera* camera = ts::host ? ts::Camera::MainOf(ts::host->stage()) : nullptr;
    if (!camera) return ts::Answer("null");
    const ts::Vector3 s = camera->WorldToScreenPoint({x, y, 0});
    return ts::Point(ts::Vector2{s.x, s.y});
}

// The last frames' costs and the heap's high-water mark, as F3 shows them: FrameStats::RecentJson.
EMSCRIPTEN_KEEPALIVE const char* toystage_stats() {
    if (!ts::host) return ts::Answer(R"({"error":"the stage is not running"})");
    return ts::Answer(ts::host->stats().RecentJson().dump());
}

// Whose stage runs and which version, {"name", "author", "version"} from a packed stage's
// manifest; null for a folder.
EMSCRIPTEN_KEEPALIVE const char* toystage_about() {
    const ts::Resources* resources = ts::host ? ts::Resources::Of(ts::host->stage()) : nullptr;
    const ts::ResourceRoot* root = resources ? resources->root() : nullptr;
    if (!root || !root->packed()) return ts::Answer("null");
    const ts::PackManifest& m = root->packed()->manifest();
    return ts::Answer(nlohmann::json{{"name", m.name}, {"author", m.author}, {"version", m.version}}.dump());
}

// The browser's back gesture or button.
EMSCRIPTEN_KEEPALIVE void toystage_back() {
    if (ts::host) ts::BackAction::Install(ts::host->stage()).Request();
}

}  // extern "C"

int main() {
    ts::FileArrival::SetWait([](const std::filesystem::path& file) { toystage_await_file(file.c_str()); });
    ts::Preferences::OnSaved(toystage_store_saved);
    toystage_mount_storage(ts::Preferences::DefaultFile().parent_path().c_str());
    return 0;
}
