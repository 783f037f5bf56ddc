// The seeded random generator that clients and the server agree on, draw for draw.
#pragma once

#include <cstdint>

namespace engine {

// PCG32 (O'Neill's pcg32_random_r, XSH-RR output), so any other implementation of the reference reproduces
// the same draws:
//   step:   state = old * 6364136223846793005 + inc           (mod 2^64)
//   output: xorshifted = uint32(((old >> 18) ^ old) >> 27), rot = old >> 59,
//           result = rotr32(xorshifted, rot)                   (computed from the old state)
//   seed(initstate, initseq) as pcg32_srandom_r: state = 0, inc = (initseq << 1) | 1, step,
//           state += initstate, step.
// Derived draws:
//   next_float:       (next_u32() >> 8) * 2^-24, one draw, 24 bits, in [0, 1).
//   range_int(lo,hi): n = hi - lo + 1 values; draws of next_u32() (or, when n > 2^32, 64-bit values made of
//                     two draws, the first as the high half) masked to the smallest 2^k - 1 >= n - 1, drawn
//                     again until below n, then added to lo. No modulo bias.
//   range_float:      lo + (hi - lo) * next_float().
class Rng {
public:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    // The stream used when only a seed is given (the reference demo's sequence).
    static constexpr uint64_t kDefaultSequence = 54;

    explicit Rng(uint64_t initstate = 0, uint64_t initseq = kDefaultSequence) { seed(initstate, initseq); }

    void seed(uint64_t initstate, uint64_t initseq = kDefaultSequence);
    // The generator's position; set_state(state()) later resumes the same draws on the same stream.
    uint64_t state() const { return state_; }
    void set_state(uint64_t state) { state_ = state; }

    uint32_t next_u32();
    double next_float();
    // Inclusive at both ends; the bounds may come in either order.
    int64_t range_int(int64_t lo, int64_t hi);
    double range_float(double lo, double hi);

private:
    uint64_t next_u64();

    uint64_t state_ = 0;
    uint64_t inc_ = 1;
};

} // namespace engine
