#pragma once
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class GameObject;
class Stage;
enum class LogLevel;

// What field loaders need while a stage file is read: where errors go, how object paths
// resolve, and a place to put work that must wait until every object exists.
class LoadContext {
public:
    LoadContext(Stage& stage, std::string file, std::filesystem::path root)
        : stage_(stage), file_(std::move(file)), root_(std::move(root)) {}

    Stage& stage() const { return stage_; }
    const std::string& file() const { return file_; }
    const std::filesystem::path& root() const { return root_; }  // the stage folder

    // The file's parsed text, while it lives: places in messages then name the objects and
    // components they are in (NamedPlace).
    void SetDocument(const nlohmann::json* root) { document_ = root; }

    // The first kProblemsKept problems of a file are logged and kept; the rest only counted,
    // so that a file of millions of mistakes costs no more than its own size.
    static constexpr size_t kProblemsKept = 100;

    // The JSON pointer `where` as messages name it: with the objects and components it passes.
    std::string Place(const std::string& where) const;

    // "file: /json/pointer: message", logged at error level and kept.
    void Error(const std::string& where, const std::string& message);
    const std::vector<std::string>& errors() const { return errors_; }
    // The same at warning level: the stage loads as written, but not quite (a value held to
    // its limits).
    void Warning(const std::string& where, const std::string& message);
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Once the file is read: "file: and N more errors of the same kind" (or warnings), logged and
    // kept, for those beyond kProblemsKept.
    void Finish();

    // Scene paths ("Device/Top") and template paths ("@XDoll/Body").
    GameObject* FindObject(std::string_view path) const;
    // " (did you mean 'Device/Top'?)" for a path that finds nothing but would with one of its
    // names mended; empty otherwise.
    std::string SuggestPath(std::string_view path) const;

    // Runs once every object and component exists (references are resolved here).
    void Defer(std::function<void()> f) { deferred_.push_back(std::move(f)); }
    void RunDeferred();

private:
    void Report(LogLevel level, const std::string& where, const std::string& message, std::vector<std::string>& into);

    Stage& stage_;
    std::string file_;
    std::filesystem::path root_;
    const nlohmann::json* document_ = nullptr;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    struct Hidden {
        size_t count = 0;
        std::string kind;  // the first one's words before any quoted name
        bool oneKind = true;
    };
    Hidden hiddenErrors_, hiddenWarnings_;
    std::vector<std::function<void()>> deferred_;
};

}  // namespace ts
