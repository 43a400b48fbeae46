#pragma once
// What every fuzz target shares: a quiet log and a folder of its own for the files it writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ts::fuzz {

// The target's folder, made on first use, the log's console switched off.
const std::filesystem::path& Scratch();

std::string_view Text(const uint8_t* data, size_t size);

// Writes the input to `name` in the scratch folder and returns its path.
std::filesystem::path WriteInput(const char* name, const uint8_t* data, size_t size);

// Empties the scratch folder, so that the next input meets it as the first did.
void ClearScratch();

}  // namespace ts::fuzz
