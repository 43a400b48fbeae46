/*
 * Loads a JSON recipe file and gives painters checked access to the parameters. ReadRecipeBook
 * fills the palette, then builds five lists of recipes that share it. Each Recipe carries its file
 * name and a JSON pointer, so a failure names the exact spot. The typed getters return the
 * fallback for an absent key but throw on a value of the wrong type. Part and With derive new
 * recipes that go through the same constructor checks.
 */
#include "Recipe.h"

#include <fstream>

namespace assetgen {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    float parts[4] = {0, 0, 0, 1};
    // Each pair of digits makes one channel: "#ff8000" gives 1, 0.502 and 0, and alpha keeps its
    // preset 1 unless a fourth pair follows.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = Hex(s[i]), lo = Hex(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        parts[k] = float(hi * 16 + lo) / 255.0f;
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

}  // namespace

uint64_t Fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    // The cast stops bytes above 127 from being sign-extended where char is signed, which would
    // change the hash between platforms.
    for (char c : text) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

Recipe::Recipe(std::string file, std::string pointer, nlohmann::json params, SharedPalette palette)
    : file_(std::move(file)), pointer_(std::move(pointer)), params_(std::move(params)), palette_(std::move(palette)) {
    // These checks come first because the reads below rely on an object with a string path.
    if (!params_.is_object()) Fail("", "a recipe is a JSON object");
    if (!params_.contains("path") || !params_["path"].is_string()) Fail("/path", "a recipe needs a resource path");
    path_ = params_["path"].get<std::string>();
    kind_ = Text("kind", "");
    // The seed depends on the path alone, so changing other parameters leaves it as it was.
    seed_ = Fnv1a(path_);
}

void Recipe::Fail(const std::string& where, const std::string& message) const {
    // For the fourth image and `where` "/size" the pointer in the message reads /images/3/size.
    throw RecipeError(file_ + ": " + pointer_ + where + ": " + message);
}

float Recipe::Number(const char* key, float fallback) const {
    // The const [] of the JSON library must not be given a missing key, so the getters test
    // contains first.
    if (!params_.contains(key)) return fallback;
    if (!params_[key].is_number()) Fail(std::string("/") + key, "a number is expected");
    return params_[key].get<float>();
}

int Recipe::Integer(const char* key, int fallback) const {
    if (!params_.contains(key)) return fallback;
    // A value written as 3.0 is a float to the JSON library and is refused.
    if (!params_[key].is_number_integer()) Fail(std::string("/") + key, "a whole number is expected");
    return params_[key].get<int>();
}

std::string Recipe::Text(const char* key, const std::string& fallback) const {
    if (!params_.contains(key)) return fallback;
    if (!params_[key].is_string()) Fail(std::string("/") + key, "a string is expected");
    return params_[key].get<std::string>();
}

Rgba Recipe::ParseColour(const nlohmann::json& v, const std::string& where) const {
    if (!v.is_string()) Fail(where, "a colour is \"#rrggbb\", \"#rrggbbaa\" or a palette name");
    std::string s = v.get<std::string>();
    Rgba c;
    // Hex is tried before the palette, so a name that parses as a hex colour can't be reached.
    if (ParseHex(s, c)) return c;
    if (palette_) {
        if (auto it = palette_->find(s); it != palette_->end()) return it->second;
    }
    Fail(where, "'" + s + "' is neither \"#rrggbb\" nor a palette name");
}

Rgba Recipe::Colour(const char* key, Rgba fallback) const {
    return params_.contains(key) ? ParseColour(params_[key], std::string("/") + key) : fallback;
}

std::vector<Rgba> Recipe::Colours(const char* key, std::vector<Rgba> fallback) const {
    if (!params_.contains(key)) return fallback;
    const auto& v = params_[key];
    // A list that is given must hold at least one colour; the fallback is returned unchecked.
    if (!v.is_array() || v.empty()) Fail(std::string("/") + key, "a list of colours is expected");
    std::vector<Rgba> out;
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(ParseColour(v[i], std::string("/") + key + "/" + std::to_string(i)));
    return out;
}

std::vector<float> Recipe::Numbers(const char* key, std::vector<float> fallback) const {
    if (!params_.contains(key)) return fallback;
    const auto& v = params_[key];
    std::vector<float> out;
    if (v.is_array())
        for (const auto& n : v) {
            // Stopping early leaves `out` shorter than the list, which the size comparison below
            // turns into a failure.
            if (!n.is_number()) break;
            out.push_back(n.get<float>());
        }
    if (!v.is_array() || out.size() != v.size() || out.empty())
        Fail(std::string("/") + key, "a list of numbers is expected");
    return out;
}

size_t Recipe::Count(const char* key) const {
    // An absent list counts as empty, so a loop up to Count makes no Part calls.
    if (!params_.contains(key)) return 0;
    if (!params_[key].is_array()) Fail(std::string("/") + key, "a list is expected");
    return params_[key].size();
}

Recipe Recipe::Part(const char* key, size_t index) const {
    // Works on a copy, so adding the path leaves this recipe unchanged. `index` must be below
    // Count(key). A part without its own path takes this one and so the same seed; one that is not
    // an object is rejected by the constructor.
    nlohmann::json part = params_[key][index];
    if (part.is_object() && !part.contains("path")) part["path"] = path_;
    return Recipe(file_, pointer_ + "/" + key + "/" + std::to_string(index), std::move(part), palette_);
}

Recipe Recipe::With(nlohmann::json params) const {
    // Overwrites any path in `params`, so the seed stays the same; the pointer is kept too, so
    // errors still refer to this recipe's place in the file.
    params["path"] = path_;
    return Recipe(file_, pointer_, std::move(params), palette_);
}

RecipeBook ReadRecipeBook(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw RecipeError(file + ": cannot be read");
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line reports with the file name.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw RecipeError(file + ": not a JSON object");

    RecipeBook book;
    // The book and its recipes point to this one map, which is filled through the local handle.
    auto palette = std::make_shared<Palette>();
    book.palette = palette;
    if (doc.contains("palette")) {
        if (!doc["palette"].is_object()) throw RecipeError(file + ": /palette: an object of colours is expected");
        for (auto& [name, value] : doc["palette"].items()) {
            Rgba c;
            // Entries must be hex colours, so one palette name can't refer to another.
            if (!value.is_string() || !ParseHex(value.get<std::string>(), c))
                throw RecipeError(file + ": /palette/" + name + ": a colour is \"#rrggbb\" or \"#rrggbbaa\"");
            (*palette)[name] = c;
        }
    }
    auto read = [&](const char* group, std::vector<Recipe>& out) {
        // A missing group leaves its list empty; one that is present but not an array is an error.
        if (!doc.contains(group)) return;
        if (!doc[group].is_array()) throw RecipeError(file + ": /" + group + ": a list of recipes is expected");
        for (size_t i = 0; i < doc[group].size(); ++i)
            out.emplace_back(file, "/" + std::string(group) + "/" + std::to_string(i), doc[group][i], book.palette);
    };
    read("images", book.images);
    read("sounds", book.sounds);
    read("voices", book.voices);
    read("videos", book.videos);
    read("music", book.music);
    return book;
}

}  // namespace assetgen
