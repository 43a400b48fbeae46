#pragma once
// Where a generated asset goes, and whether it may go there. The generator only ever replaces
// files that carry its own mark: a file a stage author put at the same resource path, under
// any extension the engine reads, is kept, and a generated file that would shadow it is removed.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace assetgen {

inline constexpr std::string_view kMarker = "toystage-demo-assets";

struct Claim {
    std::filesystem::path file;  // where to write; empty: leave this resource path alone
    std::string note;            // why not, when `file` is empty
};

// `extensions` are the engine's for the kind, in its order; the first is the one written.
Claim ClaimResource(const std::filesystem::path& folder, std::string_view resourcePath,
                    std::initializer_list<std::string_view> extensions);

bool IsGenerated(const std::filesystem::path& file);

// A name next to `file` that no other writer uses, for writing before `Commit`.
std::filesystem::path TemporaryFor(const std::filesystem::path& file);
// Moves a finished temporary file over `file` in one step, so that a reader (or a second
// generator running at the same time) sees the old file or the new one, never half of one.
// A `file` that already holds the same bytes is left as it is, with its time, and the
// temporary file goes: false then.
bool Commit(const std::filesystem::path& temporary, const std::filesystem::path& file);
// False when `file` already held `bytes` and was not touched.
bool WriteFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace assetgen
