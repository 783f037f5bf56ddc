// Builds Variants from the parser's events. Insertion-ordered objects look each key up linearly when they are
// filled through operator[]; here keys are appended, and repeats are caught by a hash set once an object is
// large.
#include "services/storage/storage_json.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace storage {

namespace {

using engine::Variant;

// Below this many keys a linear scan for a repeat is cheaper than a set.
constexpr size_t LINEAR_KEYS = 32;

class Builder {
public:
    explicit Builder(int max_depth) : max_depth_(max_depth) {}

    Variant result;

    bool null() { return put(Variant()); }
    bool boolean(bool value) { return put(Variant(value)); }
    bool number_integer(Variant::number_integer_t value) { return put(Variant(value)); }
    bool number_unsigned(Variant::number_unsigned_t value) { return put(Variant(value)); }
    bool number_float(Variant::number_float_t value, const std::string&) { return put(Variant(value)); }
    bool string(std::string& value) { return put(Variant(std::move(value))); }
    bool binary(Variant::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Variant::object()); }
    bool start_array(std::size_t) { return open(Variant::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool key(std::string& name) {
        Frame& frame = frames_.back();
        const auto& entries = frame.value.get_ref<const Variant::object_t&>();
        if (entries.size() < LINEAR_KEYS) {
            for (const auto& entry : entries) {
                if (entry.first == name) {
                    return false;
                }
            }
        } else {
            if (frame.keys.empty()) {
                for (const auto& entry : entries) {
                    frame.keys.insert(entry.first);
                }
            }
            if (!frame.keys.insert(name).second) {
                return false;
            }
        }
        frame.key = std::move(name);
        return true;
    }

private:
    struct Frame {
        Variant value;
        std::string key;
        std::unordered_set<std::string> keys;
    };

    bool open(Variant value) {
        if (static_cast<int>(frames_.size()) >= max_depth_) {
            return false;
        }
        frames_.push_back({std::move(value), {}, {}});
        return true;
    }
    bool close() {
        Variant value = std::move(frames_.back().value);
        frames_.pop_back();
        return put(std::move(value));
    }
    bool put(Variant value) {
        if (frames_.empty()) {
            result = std::move(value);
            return true;
        }
        Frame& frame = frames_.back();
        if (frame.value.is_array()) {
            frame.value.get_ref<Variant::array_t&>().push_back(std::move(value));
        } else {
            // The key was checked as it came; append without the map's own linear lookup.
            auto& entries = static_cast<Variant::object_t::Container&>(frame.value.get_ref<Variant::object_t&>());
            entries.emplace_back(std::move(frame.key), std::move(value));
        }
        return true;
    }

    int max_depth_;
    std::vector<Frame> frames_;
};

} // namespace

bool parse_large_json(std::string_view text, engine::Variant& out, size_t max_bytes, int max_depth) {
    out = nullptr;
    if (text.size() > max_bytes) {
        return false;
    }
    Builder builder(max_depth);
    try {
        if (Variant::sax_parse(text.begin(), text.end(), &builder)) {
            out = std::move(builder.result);
            return true;
        }
    } catch (...) {
        // Parser failures reach parse_error; this only keeps anything else from crossing the service.
    }
    return false;
}

} // namespace storage
