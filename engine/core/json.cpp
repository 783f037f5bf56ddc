// JSON writers and the bounded parser.
#include "engine/core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Writes Variants as JSON text and parses outside text within limits. to_json leaves the work to
// the library's dump, while canonical_json walks the value itself through append_canonical,
// sorting keys and sending numbers through append_float, and uses dump_compact only for strings,
// keys and booleans. parse_json checks size and nesting before the parser sees the text and turns
// its exceptions into a false result with a reason.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

std::string dump_compact(const Variant& v) {
    // The replace handler matters: with the default one, dump throws on invalid UTF-8. The -1 asks
    // for no line breaks or indentation.
    return v.dump(-1, ' ', false, Variant::error_handler_t::replace);
}

void append_float(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // Below 2^53 a double holds each integer exactly and the cast to int64_t cannot overflow. 3.0
    // becomes "3" and -0.0 becomes "0"; 0.5 and 1e300 go on to to_chars, which picks the shortest
    // text that reads back to the same double.
    if (d == std::trunc(d) && std::fabs(d) < kExactIntegerLimit) {
        out += std::to_string(static_cast<int64_t>(d));
        return;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof(buf), d);
    out.append(buf, res.ptr);
}

// Recurses once per nesting level, so the depth of the value sets the stack use; parse_json's
// max_depth bounds it for values parsed there.
void append_canonical(std::string& out, const Variant& v) {
    switch (v.type()) {
    case Variant::value_t::object: {
        // Sorts pointers to the entries, so neither keys nor values are copied and v keeps its own
        // order.
        std::vector<const Variant::object_t::value_type*> items;
        items.reserve(v.size());
        for (const auto& item : v.get_ref<const Variant::object_t&>()) {
            items.push_back(&item);
        }
        // std::string compares as unsigned bytes, which is the byte order of UTF-8.
        std::sort(items.begin(), items.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        out += '{';
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            // Keys go through the string writer for their quotes and escapes.
            out += dump_compact(Variant(items[i]->first));
            out += ':';
            append_canonical(out, items[i]->second);
        }
        out += '}';
        break;
    }
    case Variant::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            if (!first) {
                out += ',';
            }
            first = false;
            append_canonical(out, item);
        }
        out += ']';
        break;
    }
    case Variant::value_t::number_integer:
    case Variant::value_t::number_unsigned:
    case Variant::value_t::number_float:
        // Every number by its double value, as a float-only reader would see it after a round trip.
        append_float(out, v.get<double>());
        break;
    case Variant::value_t::string:
    case Variant::value_t::boolean:
        out += dump_compact(v);
        break;
    default: // null, binary, discarded
        out += "null";
        break;
    }
}

// Depth of the deepest array/object nesting, skipping brackets inside strings. Stops early past the limit.
int nesting_depth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) {
                return deepest;
            }
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take the depth below zero; such text is malformed, and
            // the parser stops at the first of them.
            --depth;
        }
    }
    return deepest;
}

void set_error(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

} // namespace

std::string to_json(const Variant& v) {
    return dump_compact(v);
}

std::string canonical_json(const Variant& v) {
    std::string out;
    append_canonical(out, v);
    return out;
}

bool parse_json(std::string_view text, Variant& out, const ParseLimits& limits, std::string* error) {
    out = nullptr;
    if (text.size() > limits.max_bytes) {
        set_error(error, "JSON text too large: " + std::to_string(text.size()) + " bytes, limit " +
                             std::to_string(limits.max_bytes));
        return false;
    }
    // Runs before parsing, so too deep a text is refused without building any values. With a limit
    // of 2, "[[1]]" passes and "[[[1]]]" is stopped at its third bracket.
    if (nesting_depth(text, limits.max_depth) > limits.max_depth) {
        set_error(error, "JSON nested deeper than " + std::to_string(limits.max_depth));
        return false;
    }
    try {
        out = Variant::parse(text.begin(), text.end());
        return true;
    } catch (const std::exception& e) {
        set_error(error, e.what());
    } catch (...) {
        set_error(error, "JSON parse failed");
    }
    // Clears whatever the failed parse may have left in out.
    out = nullptr;
    return false;
}

// The text "null" parses well and so gives null, not the fallback.
Variant parse_json_or(std::string_view text, const Variant& fallback, const ParseLimits& limits) {
    Variant out;
    return parse_json(text, out, limits, nullptr) ? out : fallback;
}

} // namespace engine
