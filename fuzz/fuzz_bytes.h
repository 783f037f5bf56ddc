// The fuzz input as a stream of choices: read front to back, and past its end every read answers zero, so any
// input, however short, decodes to a whole case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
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

// A number a file or peer might hold: mostly a fraction within (-span, span) / scale, else one of the target's own
// thresholds or a value every reader must survive (signed zero and infinities, not a number, huge and tiny).
inline double edge_number(Bytes& in, int32_t span, double scale, std::initializer_list<double> thresholds) {
    static constexpr double EDGES[] = {0.0,
                                       -0.0,
                                       1e30,
                                       -1e30,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min()};
    if (in.byte() < 200) {
        return (static_cast<int32_t>(in.word()) % span) / scale;
    }
    const size_t k = in.byte() % (thresholds.size() + std::size(EDGES));
    return k < thresholds.size() ? *(thresholds.begin() + k) : EDGES[k - thresholds.size()];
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

// A point as a peer might send one: three coordinates, or zero to four values of any kind.
template <typename Coordinate> engine::Variant wire_point(Bytes& in, Coordinate coordinate) {
    if (in.byte() % 2 == 0) {
        return engine::Variant::array({coordinate(in), coordinate(in), coordinate(in)});
    }
    engine::Variant point = engine::Variant::array();
    const int n = in.byte() % 5;
    for (int i = 0; i < n; ++i) {
        point.push_back(malformed(in, coordinate));
    }
    return point;
}

} // namespace fuzz_support
