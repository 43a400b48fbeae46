/*
 * Keeps typed settings in a map in memory and stores them as one JSON file. The constructor loads
 * the file, the setters change the map and mark it dirty, and the destructor saves. Save writes on
 * the calling thread, while SaveInBackground hands the finished text to a Writer thread, whose
 * results are collected by TakeBackgroundOutcome on the store's own side, once a frame when
 * Install set it up. Only the Writer's fields are shared between threads; the map and dirty_ have
 * no lock. A non-empty blocked_ means the file on disk must not be replaced, and both ways of
 * saving heed it.
 */
#include "content/Preferences.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <utility>

#include "content/AtomicWrite.h"
#include "core/Stage.h"
#include "runtime/Log.h"
#include "runtime/Threads.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace ts {
namespace {

// Text writes this number. Load moves a file with a lower one aside and leaves a file with a
// higher one where it is.
constexpr int kFormat = 1;
constexpr size_t kMaxBytes = 1 << 20;  // far beyond a few settings; more is not a preferences file

// Reads the open file to its end, or one byte beyond kMaxBytes; a problem in words, or empty.
std::string ReadAll(int fd, std::string& text) {
    char buffer[4096];
    // Goes on while the text is exactly at the limit, so a file of kMaxBytes ends normally and a
    // larger one ends above it, by at most one buffer. Load tells the two apart by that size.
    while (text.size() <= kMaxBytes) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before it read anything; it is no error of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
        if (n == 0) break;
        text.append(buffer, size_t(n));
    }
    return {};
}

// One hook for all stores of the process; setting another replaces it. A static inside a function
// exists from its first use, whatever order other globals are built in.
std::function<void()>& SavedHook() {
    static std::function<void()> hook;
    return hook;
}

// The entry's JSON form, {"float": 0.7}, {"int": 1} or {"string": "..."}; false when it is none.
template <class Entry>
bool ReadEntry(const Json& j, Entry& out) {
    // Exactly one key is allowed, so an entry with both "int" and "float" is refused and begin()
    // below has something to point at.
    if (!j.is_object() || j.size() != 1) return false;
    const std::string& type = j.begin().key();
    const Json& v = j.begin().value();
    // Takes whole numbers too: {"float": 1} is a valid float.
    if (type == "float" && v.is_number()) {
        double d = v.get<double>();
        // Tested as a double, before the conversion: 1e39 is finite but beyond the largest float.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = float(d);
    } else if (type == "int" && v.is_number_integer()) {
        // Read in 64 bits and compared before narrowing, so 3000000000 is refused and does not
        // turn into a negative int.
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = int(i);
    } else if (type == "string" && v.is_string()) {
        out = v.get<std::string>();
    } else {
        return false;
    }
    return true;
}

// Local time to the second, without characters that are awkward in a file name. Two calls within a
// second give the same text, which is why MoveAside may add a number.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

// The store's writing thread. At most one text waits for it, the newest.
struct Preferences::Writer {
    Writer(fs::path to, unsigned mode) : file(std::move(to)), mode(mode), thread([this] { Run(); }) {}
    // Only the write is certain here, as its outcome is taken by nobody. The store's destructor
    // has called Save before this runs, which collects earlier results.
    ~Writer() {  // what waits is written first
        {
            std::lock_guard lock(m);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Hand(std::string text) {
        {
            std::lock_guard lock(m);
            // Replaces a text that has not been started. Nothing is lost, since each text is the
            // whole store: of three saves made during one long write, only the last is written
            // after it.
            waiting = std::move(text);
        }
        wake.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m);
        idle.wait(lock, [this] { return !waiting && !writing; });
    }
    // Values not known to be on disk: waiting, being written, or written in vain.
    bool holding() const {
        // A failed write counts until its outcome is taken; from then on dirty_, set again by
        // Failed, stands for the same values.
        std::lock_guard lock(m);
        return waiting || writing || (outcome && !outcome->empty());
    }
    // How the last write since the last call ended: empty when it reached the file; none when
    // no write has ended since.
    std::optional<std::string> TakeOutcome() {
        std::lock_guard lock(m);
        // Cleared under the same lock as the outcome, so a write that ends just after this raises
        // the flag anew.
        ended = false;
        return std::exchange(outcome, std::nullopt);
    }

    const fs::path file;
    const unsigned mode;
    std::atomic<bool> ended{false};  // looked at every frame, without the lock

private:
    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [this] { return waiting || stop; });
            // The wait ended with no text, so stop is set. Testing the text first is what gets the
            // last one written before the thread ends.
            if (!waiting) return;
            std::string text = std::move(*waiting);
            // Clearing the text and setting writing happen under one lock, so Wait cannot see a
            // moment with neither and return too early.
            waiting.reset();
            writing = true;
            // Written without the lock, so Hand and TakeOutcome do not wait for the disk. file and
            // mode are const and need none.
            lock.unlock();
            std::string error;
            const bool ok = WriteAtomically(file, text, error, mode);
            lock.lock();
            writing = false;
            // Replaces an outcome not yet taken. The newest is enough: a success after a failure
            // has stored the whole map.
            outcome = ok ? std::string() : error.empty() ? "not written" : error;  // empty says it was
            ended = true;
            idle.notify_all();
        }
    }

    mutable std::mutex m;
    std::condition_variable wake, idle;
    std::optional<std::string> waiting;
    bool writing = false, stop = false;
    std::optional<std::string> outcome;
    std::thread thread;  // last: it starts once the rest is ready
};

Preferences::Preferences(fs::path file) : file_(std::move(file)) { Load(); }

// Waits for the background write and, if that failed, tries once more on this thread, while
// writer_ still exists.
Preferences::~Preferences() { Save(); }

// A variable that is unset or not an absolute path is passed over. When neither serves, the path
// is empty and the store lives in memory only: Load reads nothing, and Save reports success
// without writing.
fs::path Preferences::DefaultFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    if (xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (home && fs::path(home).is_absolute())
        base = fs::path(home) / ".config";
    else
        return {};
    return base / "toystage" / "preferences.json";
}

Preferences* Preferences::Of(const Stage& stage) { return stage.service<Preferences>(); }

Preferences& Preferences::Install(Stage& stage, fs::path file) {
    // Whichever store the stage has then, each frame tells how its saves in the background ended.
    if (!Of(stage))
        stage.OnPhase(FramePhase::input, [&stage] {
            // Looked up in each frame and not captured, since a later Install gives the stage
            // another store and adds no second callback.
            if (Preferences* p = Of(stage)) p->TakeBackgroundOutcome();
        });
    return stage.SetService(std::make_unique<Preferences>(std::move(file)));
}

// Ends in one of four ways. No file: defaults, and saving is allowed. A file that cannot be read:
// defaults, and saving is blocked. Broken content: the file is moved aside, and a later save
// starts a new one. A newer format: the values understood are used, and saving is blocked.
void Preferences::Load() {
    if (file_.empty()) return;
    RemoveStaleTemporaries();
    // Not blocking: a FIFO put there would otherwise hold the start until someone writes to it.
    int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) Refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
        return;  // no file: the first run
    }
    std::string text;
    struct stat st {};
    std::string problem;
    // Asks about the open descriptor, not the path, so the type and mode belong to the very file
    // that is read.
    if (::fstat(fd, &st) != 0)
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    else if (!S_ISREG(st.st_mode))
        problem = "is not a regular file";
    else
        problem = ReadAll(fd, text);
    ::close(fd);
    if (!problem.empty()) {
        Refuse(problem);
        return;
    }
    mode_ = unsigned(st.st_mode & 07777);  // a save keeps what the user gave the file
    if (!(st.st_mode & S_IWUSR)) {
        // Made read-only by its owner: read, but never replaced (a rename would go over it).
        blocked_ = "it is read-only";
        // The warning below has told the user already, so Failed stays quiet when later saves are
        // turned down.
        failureReported_ = true;
        Log::Warning(file_.string() + ": is read-only; its settings apply, and nothing of this run is saved over it");
    }
    if (text.size() > kMaxBytes) {
        MoveAside("is larger than any preferences file (" + std::to_string(text.size()) + " bytes or more)");
        return;
    }
    // The last argument turns exceptions off; broken text gives a discarded value instead.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        MoveAside("is not valid JSON");
        return;
    }
    // contains comes first because [] on an object that is not const would add a missing key.
    const Json* format = j.is_object() && j.contains("format") ? &j["format"] : nullptr;
    if (!format || !format->is_number_integer() || format->get<int64_t>() < 1) {
        MoveAside("has no \"format\" number");
        return;
    }
    if (format->get<int64_t>() > kFormat) {
        // A later version's file: what this one understands of it applies, and it stays as it is.
        blocked_ = "it is of a newer format";
        Log::Warning(file_.string() + ": written in a newer format (" + std::to_string(format->get<int64_t>()) +
                     "); kept as it is, and nothing of this run is saved over it");
        // Entries of a kind not known here are skipped one by one, unlike below, where a single
        // bad entry rejects the file.
        if (j.contains("values") && j["values"].is_object())
            for (auto it = j["values"].begin(); it != j["values"].end(); ++it)
                if (Entry e; ReadEntry(it.value(), e)) values_.emplace(it.key(), std::move(e));
        return;
    }
    if (!j.contains("values") || !j["values"].is_object()) {
        MoveAside("has no \"values\" object");
        return;
    }
    const Json& values = j["values"];
    for (auto it = values.begin(); it != values.end(); ++it) {
        Entry e;
        // All or nothing: the values already taken are dropped too, so the defaults apply
        // throughout and not to half of the settings.
        if (!ReadEntry(it.value(), e)) {
            values_.clear();
            MoveAside("has a value under \"" + it.key() + "\" that is not a float, int or string");
            return;
        }
        values_.emplace(it.key(), std::move(e));
    }
}

void Preferences::RemoveStaleTemporaries() {
    // Saves killed midway leave "<file>.tmp-<pid>"; one whose process is gone is nobody's.
    const std::string prefix = file_.filename().string() + ".tmp-";
    std::error_code ec;
    // A folder that is missing or cannot be listed sets ec and ends the loop without an exception.
    for (fs::directory_iterator it(file_.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits at most, so stol cannot throw and the number fits a 32-bit pid.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = pid_t(std::stol(digits));
        // Signal 0 sends nothing and only asks whether the process exists. A refusal for lack of
        // permission means that it does, so only ESRCH counts as gone. This process's own number
        // also counts: Load runs before this store's first write, so the file was left by an
        // earlier process with the same pid.
        const bool gone = pid == getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
        std::error_code e;
        // symlink_status does not follow links, so a link or folder with such a name stays.
        if (gone && it->symlink_status(e).type() == fs::file_type::regular) fs::remove(it->path(), e);
    }
}

void Preferences::Refuse(const std::string& problem) {
    blocked_ = "it could not be read";
    Log::Error(file_.string() + ": " + problem +
               "; left as it is: the defaults apply and nothing will be saved over it");
}

void Preferences::MoveAside(const std::string& problem) {
    fs::path aside = file_;
    aside += ".corrupt-" + Timestamp();
    std::error_code ec;
    // Looks for a free name, since rename would replace a file already there. The first try has no
    // number, the next ones end in "-2", "-3" and so on.
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = file_;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    // When this succeeds blocked_ is left alone, so the next save may create a new file under the
    // old name.
    fs::rename(file_, aside, ec);
    if (!ec) {
        Log::Error(file_.string() + ": " + problem + "; moved aside to " + aside.string() + "; the defaults apply");
        return;
    }
    blocked_ = "the file there could not be moved aside";
    Log::Error(file_.string() + ": " + problem + " and cannot be moved aside (" + ec.message() +
               "); the defaults apply and nothing will be saved over it");
}

template <class T>
T Preferences::Get(std::string_view key, T fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // No conversion between types: after SetInt("volume", 1), GetFloat("volume", 0.5f) returns
    // 0.5.
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const { return Get(key, fallback); }
int Preferences::GetInt(std::string_view key, int fallback) const { return Get(key, fallback); }
std::string Preferences::GetString(std::string_view key, std::string fallback) const {
    return Get(key, std::move(fallback));
}

// Storing an equal value leaves dirty_ as it is, so setting the same thing every frame causes no
// writes. The comparison includes the type: a float 1 over an int 1 is a change.
void Preferences::Put(std::string_view key, Entry value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        return;
    }
    dirty_ = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
    // JSON has no form for infinity or NaN. It would be written as null, which ReadEntry refuses,
    // and the next Load would move the whole file aside.
    if (!std::isfinite(value)) {
        Log::Warning("preference '" + std::string(key) + "' not stored: " + std::to_string(value) + " is not a number");
        return;
    }
    Put(key, value);
}
void Preferences::SetInt(std::string_view key, int value) { Put(key, value); }
void Preferences::SetString(std::string_view key, std::string value) { Put(key, std::move(value)); }

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Preferences::OnSaved(std::function<void()> hook) { SavedHook() = std::move(hook); }

std::string Preferences::Text() const {
    Json values = Json::object();
    // Each value is wrapped in an object of one pair that names its type, so a float 1 does not
    // come back as an int. A float is widened to double for writing and reads back as the same
    // float.
    for (const auto& [key, entry] : values_) {
        if (auto* f = std::get_if<float>(&entry))
            values[key] = {{"float", *f}};
        else if (auto* i = std::get_if<int>(&entry))
            values[key] = {{"int", *i}};
        else
            values[key] = {{"string", std::get<std::string>(entry)}};
    }
    Json j = {{"format", kFormat}, {"values", values}};
    // Keys and strings that are not UTF-8 are written with replacement characters.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void Preferences::Saved() {
    // Arms the error message again, so the first failure after a success is logged.
    failureReported_ = false;
    if (SavedHook()) SavedHook()();
}

// Logs only the first of a row of failures; otherwise a full disk would bring a message at every
// save.
void Preferences::Failed(const std::string& error) {
    dirty_ = true;  // the next save tries again
    if (!failureReported_) Log::Error(file_.string() + ": preferences not saved: " + error);
    failureReported_ = true;
}

void Preferences::TakeBackgroundOutcome() {
    // Runs every frame, so it looks at the atomic flag first and takes the lock only when a write
    // has ended. There is no writer before the first background save.
    if (!writer_ || !writer_->ended) return;
    std::optional<std::string> outcome = writer_->TakeOutcome();
    if (!outcome) return;
    if (outcome->empty())
        Saved();
    else
        Failed(*outcome);
}

// dirty_ is cleared when a text is handed over, not when it is written, so the writer has to be
// asked as well.
bool Preferences::unsaved() const { return !file_.empty() && (dirty_ || (writer_ && writer_->holding())); }

void Preferences::WaitForSaves() {
    if (!writer_) return;
    writer_->Wait();
    TakeBackgroundOutcome();
}

bool Preferences::Save() {
    if (file_.empty()) return true;
    // Comes before the test of dirty_ for two reasons: an older text still being written could
    // otherwise replace the newer file, and a failed background write sets dirty_ again, so it is
    // retried here.
    WaitForSaves();
    if (!dirty_) return true;
    // Starts as the reason for the block, so Failed has words for it when the condition stops
    // before writing.
    std::string error = blocked_;
    if (blocked_.empty() && WriteAtomically(file_, Text(), error, mode_)) {
        dirty_ = false;
        Saved();
        return true;
    }
    Failed(error);
    return false;
}

void Preferences::SaveInBackground() {
    // A blocked store goes through Save as well, which writes nothing but reports the reason at
    // once.
    if (!kThreads || file_.empty() || !blocked_.empty()) {
        Save();
        return;
    }
    // Taken first, because a failed earlier write sets dirty_ and its values are then handed over
    // again.
    TakeBackgroundOutcome();
    if (!dirty_) return;
    if (!writer_) writer_ = std::make_unique<Writer>(file_, mode_);
    // The writer gets a finished copy, so the map may change while it is written; such a change
    // sets dirty_ again for the next save.
    writer_->Hand(Text());
    dirty_ = false;
}

}  // namespace ts
