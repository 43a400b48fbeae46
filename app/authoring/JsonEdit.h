#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ts {

// Changes written into a JSON text where the values stand, so that everything else in it
// (key order, spacing, number forms, fields nobody here understands) stays byte for byte.
// Places are JSON pointers ("/objects/2/components/0/radius"). The text must be valid JSON.
class JsonEdit {
public:
    explicit JsonEdit(std::string text);

    const std::string& text() const { return text_; }
    bool Has(const std::string& pointer) const { return nodes_.count(pointer) != 0; }
    bool IsObject(const std::string& pointer) const;
    bool IsArray(const std::string& pointer) const;
    size_t Size(const std::string& pointer) const;  // elements or members; 0 for anything else

    // The value at `pointer` becomes `value` (JSON text).
    void Replace(const std::string& pointer, std::string value);
    // A new last member of the object at `pointer`, spaced like its other members.
    void AddMember(const std::string& pointer, const std::string& key, std::string value);
    // The member `key` of the object at `pointer` goes, with the comma and the spacing before it.
    void RemoveMember(const std::string& pointer, const std::string& key);
    // The array at `pointer` becomes: its elements that `keep` says, in their order and with
    // their own text (and the edits inside them), with the new elements `insert[i]` before
    // kept element i, and `insert[kept count]` after the last; spaced like its elements.
    void Rearrange(const std::string& pointer, const std::vector<bool>& keep,
                   const std::vector<std::vector<std::string>>& insert);

    // A new list for a member of the object at `owner`: one element a line when its members are.
    std::string NewList(const std::string& owner, const std::vector<std::string>& elements) const;

    // The text with every edit made. The edits must not overlap, except edits inside elements
    // that Rearrange keeps.
    std::string Apply() const;

    // A value as new text: on one line, ", " and ": " between parts, a number that a 32-bit
    // float holds exactly in its shortest form (0.9, not 0.8999999761581421).
    static std::string Compact(const nlohmann::ordered_json& value);
    static std::string PointerStep(std::string_view key);  // "/" and the key, "~" and "/" escaped

private:
    struct Node {
        size_t begin = 0, end = 0;  // the value's bytes
        char kind = 0;              // '{', '[' or 0 for a scalar
        std::vector<size_t> parts;  // objects: where each member's key begins; arrays: each element's value
        std::vector<size_t> partEnds;  // where each member's or element's value ends
    };
    struct Edit {
        size_t begin, end;
        std::string text;
        size_t order;  // edits at one place go in the order they were made
    };

    size_t Scan(size_t at, const std::string& pointer);  // returns where the value ends
    size_t SkipSpace(size_t at) const;
    size_t StringEnd(size_t at) const;  // `at` is the opening quote
    const Node* Find(const std::string& pointer) const;
    // The spacing between the separator before a part and the part, e.g. "\n    ".
    std::string SpaceBefore(const Node& n, size_t part) const;
    std::string SpaceAfterComma(const Node& n) const;  // what goes between a new part's comma and it
    void Add(size_t begin, size_t end, std::string text);

    std::string text_;
    std::unordered_map<std::string, Node> nodes_;
    std::vector<Edit> edits_;
};

}  // namespace ts
