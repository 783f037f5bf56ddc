// Reading and writing ".cfg" settings files.
#include "engine/core/config_file.h"

#include <optional>

#include "engine/core/files.h"
#include "engine/core/json.h"

namespace engine {

namespace {

// 4 MiB, the limit that load passes to read_file.
constexpr size_t kMaxFileBytes = size_t{4} << 20;

// Also strips '\r', so files with CRLF line ends read the same. Text that is all blank gives an
// empty view.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == s.npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// True when the reader would get the name back unchanged without quotes. Bytes from 0x80 up pass,
// so UTF-8 names stay readable, and a '"' matters only at the front, where the reader looks for
// it.
bool is_plain_name(std::string_view name) {
    if (name.empty() || trim(name).size() != name.size() || name.find_first_of("\"[;#") == 0) {
        return false;
    }
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '=' || c == '[' || c == ']') {
            return false;
        }
    }
    return true;
}

std::string name_text(std::string_view name) {
    return is_plain_name(name) ? std::string(name) : to_json(Variant(std::string(name)));
}

// Length of the JSON string literal at the start of s (s[0] is '"'), or npos when it does not close.
size_t quoted_length(std::string_view s) {
    // A backslash skips the character after it, so an escaped quote does not close the literal:
    // "a\"b" has length 6.
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::optional<std::string> parse_quoted(std::string_view literal) {
    Variant v;
    if (!parse_json(literal, v) || !v.is_string()) {
        return std::nullopt;
    }
    return v.get<std::string>();
}

// Expects a trimmed line starting with '['. Text after the closing bracket makes the header
// malformed, and [] names the section "".
std::optional<std::string> parse_section_header(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') {
        return std::nullopt;
    }
    const std::string_view inner = trim(line.substr(1, line.size() - 2));
    if (!inner.empty() && inner.front() == '"') {
        return parse_quoted(inner);
    }
    return std::string(inner);
}

struct Entry {
    std::string key;
    Variant value;
};

// Expects a trimmed line that is not empty, since it looks at the first character. Gives nothing
// when the key, the '=' or the JSON value is malformed.
std::optional<Entry> parse_entry(std::string_view line) {
    std::string key;
    std::string_view rest;
    if (line.front() == '"') {
        // The key's closing quote is found before looking for '=', so "a=b"=3 gives the key a=b
        // and the value 3.
        const size_t length = quoted_length(line);
        if (length == std::string_view::npos) {
            return std::nullopt;
        }
        auto quoted = parse_quoted(line.substr(0, length));
        rest = trim(line.substr(length));
        if (!quoted || rest.empty() || rest.front() != '=') {
            return std::nullopt;
        }
        key = std::move(*quoted);
        rest.remove_prefix(1);
    } else {
        // Splits at the first '=', so later ones belong to the value: k="x=y" gives the key k and
        // the text x=y. An empty key is accepted only when written as "".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
            return std::nullopt;
        }
        key = std::string(trim(line.substr(0, eq)));
        rest = line.substr(eq + 1);
    }
    Entry entry{std::move(key), {}};
    if (!parse_json(trim(rest), entry.value)) {
        return std::nullopt;
    }
    return entry;
}

void write_section(std::string& out, const Variant& entries) {
    for (const auto& [key, value] : entries.items()) {
        out += name_text(key);
        out += '=';
        out += to_json(value);
        out += '\n';
    }
}

} // namespace

// The fallback is returned when either the section or the key is absent.
Variant ConfigFile::get_value(std::string_view section, std::string_view key, const Variant& fallback) const {
    return has_section_key(section, key) ? field(field(sections_, section), key) : fallback;
}

void ConfigFile::set_value(std::string_view section, std::string_view key, const Variant& value) {
    sections_[std::string(section)][std::string(key)] = value;
}

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
    return has_field(field(sections_, section), key);
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> names;
    for (const auto& [name, entries] : sections_.items()) {
        names.push_back(name);
    }
    return names;
}

std::string ConfigFile::load(const std::filesystem::path& path) {
    std::string text;
    if (!read_file(path, text, kMaxFileBytes)) {
        return "cannot read " + path.string();
    }
    return parse(text);
}

std::string ConfigFile::save(const std::filesystem::path& path) const {
    return write_verified(path, to_text());
}

// Reads line by line, with current naming the section that entries go into. A repeated header
// continues its section, and a repeated key takes the later value. A malformed header leaves
// current as it was.
std::string ConfigFile::parse(std::string_view text) {
    sections_ = Variant::object();
    std::string current;
    size_t first_bad = 0;
    size_t bad_count = 0;
    size_t line_number = 0;
    // The <= lets a last line without '\n' be handled like the others; start then becomes size + 1
    // and ends the loop. The counter moves in the loop header, so lines left by continue are
    // counted too.
    for (size_t start = 0; start <= text.size(); ++line_number) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (auto name = parse_section_header(line)) {
                current = std::move(*name);
                if (!sections_.contains(current)) {
                    sections_[current] = Variant::object(); // kept even when it holds no keys
                }
                continue;
            }
        } else if (auto entry = parse_entry(line)) {
            sections_[current][entry->key] = std::move(entry->value);
            continue;
        }
        if (bad_count++ == 0) {
            // line_number starts at 0, while the message counts lines from 1.
            first_bad = line_number + 1;
        }
    }
    if (bad_count == 0) {
        return "";
    }
    return "skipped " + std::to_string(bad_count) + " malformed line(s), the first at line " +
           std::to_string(first_bad);
}

std::string ConfigFile::to_text() const {
    std::string out;
    const Variant& unsectioned = field(sections_, "");
    // Entries of the section "" must come first: written after a header, they would be read back
    // as part of that section.
    write_section(out, unsectioned);
    for (const auto& [name, entries] : sections_.items()) {
        if (name.empty()) {
            continue;
        }
        // A blank line separates sections, but none is put at the top of the text.
        if (!out.empty()) {
            out += '\n';
        }
        out += '[' + name_text(name) + "]\n";
        write_section(out, entries);
    }
    return out;
}

} // namespace engine
