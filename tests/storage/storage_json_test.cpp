// The service's reader of large bodies gives what the engine's bounded parser gives, and refuses the same
// inputs plus repeated keys.
#include "services/storage/storage_json.h"

#include <gtest/gtest.h>

#include "engine/core/json.h"

using engine::Variant;

namespace {

// Feeds the same texts to the storage service's large-body parser and to the engine's parser and
// expects equal values, then feeds it texts it must refuse. Each call passes a length limit of 1
// << 20 bytes and a depth limit of 8. The result comes back through an output argument, which must
// be null after a refusal.
TEST(StorageJson, ReadsWhatTheEngineParserReads) {
    std::string many = "{";
    // The keys run from k199 down to k0, so a reader that sorts them would fail the ordered
    // comparison.
    for (int i = 0; i < 200; ++i) {
        many += (i > 0 ? ",\"k" : "\"k") + std::to_string(199 - i) + "\":" + std::to_string(i);
    }
    many += "}";
    const std::string texts[] = {
        R"({"b":1,"a":[true,false,null,-3,18446744073709551615,2.5e-3,"Ștefan \u2713"],"c":{"z":{},"y":[]}})",
        R"([])",
        R"("text")",
        R"(7)",
        many,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        Variant expected;
        ASSERT_TRUE(engine::parse_json(text, expected));
        Variant read;
        ASSERT_TRUE(storage::parse_large_json(text, read, 1 << 20, 8));
        // Ordered comparison: the keys keep the text's order.
        EXPECT_EQ(read, expected);
    }
}

TEST(StorageJson, RefusesWhatIsNotOneBoundedJsonValue) {
    // The repeat of k3 comes after 100 different keys, so comparing neighbours would not find it.
    std::string repeated_late = "{";
    for (int i = 0; i < 100; ++i) {
        repeated_late += "\"k" + std::to_string(i) + "\":0,";
    }
    repeated_late += "\"k3\":1}";
    struct Case {
        const char* name;
        std::string text;
    };
    // The two limit cases go just past depth 8 with nine brackets, and well past the length with 2
    // << 20 spaces.
    const Case cases[] = {
        {"empty", ""},
        {"malformed", R"({"a":)"},
        {"trailing text", R"({"a":1} x)"},
        {"invalid UTF-8", "{\"a\":\"\xC3\x28\"}"},
        {"overlong UTF-8", "{\"a\":\"\xC0\xAF\"}"},
        {"lone surrogate escape", R"({"a":"\ud800"})"},
        {"repeated key", R"({"a":1,"a":2})"},
        {"repeated key in a large object", repeated_late},
        {"deeper than allowed", "[[[[[[[[[1]]]]]]]]]"},
        {"too long", std::string(2 << 20, ' ') + "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a number, so null afterwards shows that the refusal cleared it.
        Variant read = 5;
        EXPECT_FALSE(storage::parse_large_json(c.text, read, 1 << 20, 8));
        EXPECT_TRUE(read.is_null());
    }
}

} // namespace
