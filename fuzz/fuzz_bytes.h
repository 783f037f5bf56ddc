// The fuzz input as a stream of choices: read front to back, and past its end every read answers zero, so any
// input, however short, decodes to a whole case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/core/variant.h"

namespace fuzz_support {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word() {
        uint32_t w = 0;
        for (int k = 0; k < 4; ++k) {
            w = (w << 8) | byte();
        }
        return w;
    }
    template <typename T, size_t N> const T& pick(const T (&list)[N]) { return list[byte() % N]; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A coordinate as a peer might send one: not a number, infinite, huge, or a whole number within (-span, span).
inline double wire_coordinate(Bytes& in, int32_t span) {
    switch (in.byte() % 6) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return 1e300;
    default:
        return static_cast<double>(static_cast<int32_t>(in.word()) % span);
    }
}

// Any value a malformed record might hold in a field: null, small and huge integers, a number from the target's
// own coordinate reader, texts (one that reads as a number), booleans, a short array, an empty object and the
// integer extremes.
template <typename Coordinate> engine::Variant malformed(Bytes& in, Coordinate coordinate) {
    switch (in.byte() % 11) {
    case 0:
        return nullptr;
    case 1:
        return static_cast<int64_t>(static_cast<int32_t>(in.word()) % 16);
    case 2:
        return static_cast<int64_t>(in.word()) << 32;
    case 3:
        return coordinate(in);
    case 4:
        return in.byte() % 2 == 0 ? "text" : "2";
    case 5:
        return in.byte() % 2 == 0;
    case 6:
        return engine::Variant::array({coordinate(in), coordinate(in)});
    case 7:
        return engine::Variant::object();
    case 8:
        return std::numeric_limits<int64_t>::min();
    case 9:
        return std::numeric_limits<int64_t>::max();
    default:
        return std::numeric_limits<uint64_t>::max();
    }
}

} // namespace fuzz_support
