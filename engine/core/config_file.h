// Sectioned key=value settings files (".cfg") whose values are Variants written as JSON.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace engine {

// Text form:
//   [section]
//   key=value
// where value is compact JSON ("text", 3, 2.5, true, [1,2], {...}) on one line. Keys and section names that
// are not plain (empty, edge spaces, '=', brackets, quotes, control characters, a leading ';' or '#') are
// written as JSON strings. Keys before any header belong to the section "". Blank lines and lines starting
// with ';' or '#' are ignored.
class ConfigFile {
public:
    Variant get_value(std::string_view section, std::string_view key, const Variant& fallback = {}) const;
    void set_value(std::string_view section, std::string_view key, const Variant& value);
    bool has_section_key(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;

    // Replaces the contents with the file's. "" or the reason; a file that cannot be read leaves the
    // contents as they were, malformed lines are reported as by parse.
    std::string load(const std::filesystem::path& path);
    // Through write_verified. "" or the reason.
    std::string save(const std::filesystem::path& path) const;

    // Replaces the contents with the text's. Malformed lines are skipped and the rest kept; the result is ""
    // when every line was understood, else a note naming the first malformed line.
    std::string parse(std::string_view text);
    std::string to_text() const;

private:
    Variant sections_ = Variant::object();
};

} // namespace engine
