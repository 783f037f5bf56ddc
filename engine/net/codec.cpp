// The argument codec: MessagePack through nlohmann, behind a bounded walk of the bytes so that hostile
// input can neither recurse deeply nor make the parser allocate more than the packet itself holds.
#include <cstring>
#include <exception>
#include <vector>

#include "engine/net/multiplayer.h"
#include "engine/net/wire.h"

namespace engine::net {

namespace {

// Reads a big-endian unsigned integer of n bytes at p.
uint64_t read_be(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

} // namespace

bool wire::valid_utf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if ((c & 0xe0) == 0xc0) {
            extra = 1, cp = c & 0x1f, min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, cp = c & 0x0f, min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

namespace {

// One open array or map of the walk: how many values it still holds, and for a map whether the next one is
// a key (keys must be texts, as the Variant's objects need).
struct Open {
    uint64_t left;
    bool map;
    bool key_next;
};

// True when the bytes are one MessagePack array inside the limits: every declared length fits the bytes
// left, nesting and the total count of entries stay bounded, no binary or extension values, map keys are
// texts, texts are UTF-8, nothing follows the array.
bool well_formed(const uint8_t* data, size_t size, const DecodeLimits& limits) {
    if (size == 0 || size > limits.max_bytes) {
        return false;
    }
    std::vector<Open> open;
    size_t pos = 0;
    uint64_t items = 0;
    bool first = true;
    while (true) {
        // Pop finished containers; the walk ends when the top-level array is done.
        while (!open.empty() && open.back().left == 0) {
            open.pop_back();
        }
        if (!first && open.empty()) {
            break;
        }
        if (pos >= size) {
            return false;
        }
        bool is_key = false;
        if (!open.empty()) {
            Open& top = open.back();
            --top.left;
            if (top.map) {
                is_key = top.key_next;
                top.key_next = !top.key_next;
            }
        }
        const uint8_t b = data[pos++];
        const size_t left = size - pos;
        uint64_t count = 0; // entries of an array or map that starts here
        bool container = false;
        bool map = false;
        uint64_t skip = 0; // payload bytes of a scalar or a text
        bool text = false;
        if (b <= 0x7f || b >= 0xe0 || b == 0xc0 || b == 0xc2 || b == 0xc3) {
            skip = 0;
        } else if (b >= 0x80 && b <= 0x8f) {
            container = map = true, count = b & 0x0f;
        } else if (b >= 0x90 && b <= 0x9f) {
            container = true, count = b & 0x0f;
        } else if (b >= 0xa0 && b <= 0xbf) {
            text = true, skip = b & 0x1f;
        } else {
            switch (b) {
            case 0xca:
                skip = 4;
                break;
            case 0xcb:
                skip = 8;
                break;
            case 0xcc:
            case 0xd0:
                skip = 1;
                break;
            case 0xcd:
            case 0xd1:
                skip = 2;
                break;
            case 0xce:
            case 0xd2:
                skip = 4;
                break;
            case 0xcf:
            case 0xd3:
                skip = 8;
                break;
            case 0xd9:
            case 0xda:
            case 0xdb: {
                const size_t width = b == 0xd9 ? 1 : (b == 0xda ? 2 : 4);
                if (left < width) {
                    return false;
                }
                text = true;
                skip = read_be(data + pos, width);
                pos += width;
                break;
            }
            case 0xdc:
            case 0xdd:
            case 0xde:
            case 0xdf: {
                const size_t width = (b == 0xdc || b == 0xde) ? 2 : 4;
                if (left < width) {
                    return false;
                }
                container = true;
                map = b >= 0xde;
                count = read_be(data + pos, width);
                pos += width;
                break;
            }
            default:
                // 0xc1 (never used), binary 0xc4..0xc6, extensions 0xc7..0xc9 and 0xd4..0xd8.
                return false;
            }
        }
        if (first && (!container || map)) {
            return false;
        }
        first = false;
        if (is_key && !text) {
            return false;
        }
        if (container) {
            // Every entry takes at least one byte (a map entry two), so no declared count may exceed the bytes.
            const uint64_t values = map ? count * 2 : count;
            if (count > size || values > size - pos || open.size() + 1 > static_cast<size_t>(limits.max_depth)) {
                return false;
            }
            items += count;
            if (items > limits.max_items) {
                return false;
            }
            open.push_back({values, map, true});
            continue;
        }
        if (skip > size - pos) {
            return false;
        }
        if (text && !wire::valid_utf8(data + pos, static_cast<size_t>(skip))) {
            return false;
        }
        pos += static_cast<size_t>(skip);
    }
    return pos == size;
}

Variant normalised(const Variant& args) {
    if (args.is_null()) {
        return Variant::array();
    }
    if (!args.is_array()) {
        return Variant::array({args});
    }
    return args;
}

} // namespace

std::vector<uint8_t> encode_args(const Variant& args) {
    if (args.is_array()) {
        return Variant::to_msgpack(args);
    }
    return Variant::to_msgpack(normalised(args));
}

std::optional<Variant> decode_args(const uint8_t* data, size_t size, const DecodeLimits& limits) {
    if (data == nullptr || !well_formed(data, size, limits)) {
        return std::nullopt;
    }
    try {
        Variant v = Variant::from_msgpack(data, data + size, true, false);
        if (v.is_discarded() || !v.is_array()) {
            return std::nullopt;
        }
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<uint8_t> encode_call(const std::string& singleton, const std::string& name, const Variant& args) {
    const std::string key = wire::call_key(singleton, name);
    std::vector<uint8_t> out;
    if (key.size() > wire::MAX_KEY) {
        return out;
    }
    const std::vector<uint8_t> body = encode_args(args);
    out.reserve(2 + key.size() + body.size());
    out.push_back(wire::KIND_CALL);
    out.push_back(static_cast<uint8_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

size_t encoded_size(const std::string& singleton, const std::string& name, const Variant& args) {
    return encode_call(singleton, name, args).size();
}

} // namespace engine::net
