// The fuzz input as a stream of choices: read front to back, and past its end every read answers zero, so any
// input, however short, decodes to a whole case.
#pragma once

#include <cstddef>
#include <cstdint>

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

} // namespace fuzz_support
