// djb2 over code points (its ill-formed input is pinned with the decoder's table in utf8_test.cpp).
#include "engine/core/hash.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Djb2, HashesCodePointsNotBytes) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 5381u},
        {"a", 177670u},
        {"abc", 193485963u},
        {"enemy_7", 1785891353u},
        {"ăîșțâ", 450461580u},
        {"țară", 2105953302u},   // over its UTF-8 bytes it would be 3851601954
        {"Ștefan", 4070068587u}, // past 2^31: read as non-negative
    };
    for (const Case& c : cases) {
        EXPECT_EQ(djb2(c.text), c.hash) << c.text;
    }
}

} // namespace
} // namespace engine
