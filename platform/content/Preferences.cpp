#include "content/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Stage.h"
#include "runtime/Log.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace ts {
namespace {

constexpr int kFormat = 1;

// The entry's JSON form, {"float": 0.7}, {"int": 1} or {"string": "..."}; false when it is none.
template <class Entry>
bool ReadEntry(const Json& j, Entry& out) {
    if (!j.is_object() || j.size() != 1) return false;
    const std::string& type = j.begin().key();
    const Json& v = j.begin().value();
    if (type == "float" && v.is_number()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = float(d);
    } else if (type == "int" && v.is_number_integer()) {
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

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Writes `text` to `file` so that a crash at any moment leaves either the old file or the
// new one: a temporary file in the same folder, flushed to the disk, renamed over the old.
bool WriteAtomically(const fs::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make its folder: " + ec.message();
        return false;
    }
    fs::path temp = file;
    temp += ".tmp-" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is flushed too.
    if (int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

Preferences::Preferences(fs::path file) : file_(std::move(file)) { Load(); }

Preferences::~Preferences() { Save(); }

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
    return stage.SetService(std::make_unique<Preferences>(std::move(file)));
}

void Preferences::Load() {
    std::error_code ec;
    if (file_.empty() || (!fs::exists(file_, ec) && !ec)) return;  // the first run
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        MoveAside("cannot be read");
        return;
    }
    Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        MoveAside("is not valid JSON");
        return;
    }
    if (!j.is_object() || !j.contains("values") || !j["values"].is_object()) {
        MoveAside("has no \"values\" object");
        return;
    }
    const Json& values = j["values"];
    for (auto it = values.begin(); it != values.end(); ++it) {
        Entry e;
        if (!ReadEntry(it.value(), e)) {
            values_.clear();
            MoveAside("has a value under \"" + it.key() + "\" that is not a float, int or string");
            return;
        }
        values_.emplace(it.key(), std::move(e));
    }
}

void Preferences::MoveAside(const std::string& problem) {
    fs::path aside = file_;
    aside += ".corrupt-" + Timestamp();
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = file_;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    fs::rename(file_, aside, ec);
    if (!ec) {
        Log::Error(file_.string() + ": " + problem + "; moved aside to " + aside.string() + "; the defaults apply");
        return;
    }
    blocked_ = true;
    Log::Error(file_.string() + ": " + problem + " and cannot be moved aside (" + ec.message() +
               "); the defaults apply and nothing will be saved over it");
}

template <class T>
T Preferences::Get(std::string_view key, T fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const { return Get(key, fallback); }
int Preferences::GetInt(std::string_view key, int fallback) const { return Get(key, fallback); }
std::string Preferences::GetString(std::string_view key, std::string fallback) const {
    return Get(key, std::move(fallback));
}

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

bool Preferences::Save() {
    if (file_.empty() || !dirty_) return true;
    std::string error = "the file there could not be moved aside";
    if (!blocked_) {
        Json values = Json::object();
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
        std::string text = j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        if (WriteAtomically(file_, text, error)) {
            dirty_ = false;
            failureReported_ = false;
            return true;
        }
    }
    if (!failureReported_) Log::Error(file_.string() + ": preferences not saved: " + error);
    failureReported_ = true;
    return false;
}

}  // namespace ts
