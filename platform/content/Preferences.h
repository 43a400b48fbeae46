#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace ts {

class Stage;

// Settings that outlive a run: float, int and string values by key, in one JSON file.
//
// - A value read as another type than it was stored as gives the fallback, as a missing key
//   does; storing a value replaces the key's value and type.
// - Save writes a temporary file beside the real one, flushes it to the disk and renames it
//   over the real one, so a crash leaves the old file or the new one, never a torn one. The
//   destructor saves what was not saved yet: the settings survive quitting.
// - A control that saves on every change saves in the background: flushing to the disk can
//   take longer than a frame (far longer on a phone's flash), so a thread of the store's own
//   does it, the same way, while the frame goes on.
// - A file that reads but is not a preferences file is moved aside to
//   "<file>.corrupt-<date>-<time>", reported once with both paths, and the defaults apply.
//   When it cannot even be moved, the store keeps its hands off it: nothing is saved over it.
// - A file that cannot be read (no permission, a FIFO, a folder: anything but a regular
//   file, which is never waited on) is reported once and left alone: the defaults apply and
//   nothing is saved over it. A file of a newer format is kept as it is too, with what this
//   version understands of it in force, and so is one its owner made read-only (one warning
//   says so). A save keeps the file's permissions; a new file is the owner's alone (0600).
// - Temporary files of saves killed midway ("<file>.tmp-<pid>" of a process that is gone)
//   are removed when the store starts.
// - With no file (an empty path) the values live in memory only.
class Preferences {
public:
    explicit Preferences(std::filesystem::path file);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // "toystage/preferences.json" under $XDG_CONFIG_HOME, or else under ~/.config; empty when
    // neither is known (an XDG_CONFIG_HOME that is not absolute does not count).
    static std::filesystem::path DefaultFile();

    // The stage's preferences; null until installed.
    static Preferences* Of(const Stage& stage);
    // Gives the stage the preferences kept in `file` (empty: in memory), replacing (and
    // saving) the ones it had.
    static Preferences& Install(Stage& stage, std::filesystem::path file);

    float GetFloat(std::string_view key, float fallback = 0) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    void SetFloat(std::string_view key, float value);  // a value that is not finite is refused
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Writes now, after any save in the background, and waits for the disk; true when
    // everything is on disk (or there is no file to keep it in).
    bool Save();
    // Hands the values to the store's writing thread and returns at once. Saves reach the file
    // in order, the newest in place of any still waiting. How one ended is told on the frame
    // thread at the next frame: a failure is reported as Save reports it, and leaves the values
    // unsaved. Without threads this is Save.
    void SaveInBackground();
    // Waits until the writing thread has written what it was handed, and tells how that ended.
    void WaitForSaves();
    // Something set since the last save waits for a file to go to, or is on its way there.
    bool unsaved() const;
    // Called on the frame thread after each save that reached the file, for the whole process:
    // the web build copies the file into the browser's storage then.
    static void OnSaved(std::function<void()> hook);
    const std::filesystem::path& file() const { return file_; }

private:
    using Entry = std::variant<float, int, std::string>;
    void Load();
    void MoveAside(const std::string& problem);
    void Refuse(const std::string& problem);
    void RemoveStaleTemporaries();
    template <class T>
    T Get(std::string_view key, T fallback) const;
    void Put(std::string_view key, Entry value);
    std::string Text() const;
    void Saved();
    void Failed(const std::string& error);
    void TakeBackgroundOutcome();

    struct Writer;
    std::filesystem::path file_;
    std::map<std::string, Entry, std::less<>> values_;
    bool dirty_ = false;
    std::string blocked_;             // why the file there is not ours to overwrite; empty: it is
    unsigned mode_ = 0600;            // the file's permissions, which a save keeps
    bool failureReported_ = false;    // until the next save that works
    std::unique_ptr<Writer> writer_;  // started by the first save in the background
};

}  // namespace ts
