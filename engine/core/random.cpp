// PCG32 and the draws built on it.
#include "engine/core/random.h"

#include <utility>

namespace engine {

namespace {
// Doubling shifts copy the highest set bit into every lower position, so 5 (binary 101) becomes 7,
// while 0 stays 0.
uint64_t mask_covering(uint64_t max_value) {
    uint64_t mask = max_value;
    for (int shift = 1; shift < 64; shift *= 2) {
        mask |= mask >> shift;
    }
    return mask;
}
} // namespace

void Rng::seed(uint64_t initstate, uint64_t initseq) {
    state_ = 0;
    inc_ = (initseq << 1U) | 1U;
    next_u32();
    state_ += initstate;
    next_u32();
}

uint32_t Rng::next_u32() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<uint32_t>(old >> 59U);
    // Masking the left shift with 31 covers rot 0, where shifting a 32-bit value by 32 would be
    // undefined.
    return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

uint64_t Rng::next_u64() {
    // Drawn in its own statement because the operands of | have no fixed evaluation order.
    const uint64_t high = next_u32();
    return (high << 32U) | next_u32();
}

double Rng::next_float() {
    return static_cast<double>(next_u32() >> 8U) * (1.0 / 16777216.0);
}

int64_t Rng::range_int(int64_t lo, int64_t hi) {
    if (lo > hi) {
        std::swap(lo, hi);
    }
    // Unsigned arithmetic keeps the span defined for the full int64 range.
    const uint64_t max_offset = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    const uint64_t mask = mask_covering(max_offset);
    uint64_t offset = 0;
    do {
        // For 1 to 6, max_offset is 5 and the mask 7, so 6 and 7 are drawn again. Equal bounds
        // still use up one draw.
        offset = (max_offset <= 0xFFFFFFFFULL ? next_u32() : next_u64()) & mask;
    } while (offset > max_offset);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + offset);
}

double Rng::range_float(double lo, double hi) {
    return lo + (hi - lo) * next_float();
}

} // namespace engine
