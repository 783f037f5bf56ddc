// Test helper: whole files as text, read and written byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace testing_env {

// The file's bytes, or "" when it cannot be read.
std::string read_text(const std::filesystem::path& path);
// Replaces the file's contents with the text.
void write_text(const std::filesystem::path& path, const std::string& text);

} // namespace testing_env
