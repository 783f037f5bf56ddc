// djb2 over code points.
#include "engine/core/hash.h"

#include "engine/core/utf8.h"

namespace engine {

// Folds decoded code points, not bytes, into a wrapping 32-bit value: "a" gives 5381 * 33 + 97 =
// 177670.
uint32_t djb2(std::string_view text) {
    uint32_t h = 5381;
    for (size_t pos = 0; pos < text.size();) {
        const utf8::CodePoint cp = utf8::at(text, pos);
        h = h * 33U + static_cast<uint32_t>(cp.value);
        pos += cp.length;
    }
    return h;
}

} // namespace engine
