// Unicode regular expressions over PCRE2.
#include "engine/core/regex.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// These tests compile patterns and check searches, group lists and replacements, mostly on text
// with letters of more than one byte. This helper compiles a pattern that is expected to be valid
// and reports the compiler's message if it is not. A compiled pattern is used through const
// objects, one of them by four threads at once, while match results live in storage shared per
// thread. Several tests therefore run different patterns back to back to show that no result leaks
// into the next.
Regex compiled(std::string_view pattern) {
    std::string error;
    auto re = Regex::compile(pattern, &error);
    EXPECT_TRUE(re.has_value()) << pattern << ": " << error;
    return std::move(*re);
}

TEST(Regex, UnicodeClassesCoverRomanianLetters) {
    const Regex letters = compiled("^\\p{L}+$");
    for (const char* word : {"ăîșțâ", "ĂÎȘȚÂ", "Ştefan", "abc"}) {
        EXPECT_TRUE(letters.search(word)) << word;
    }
    // The empty word fails because + needs one letter. The stray byte 0xFF is no letter, so the
    // match cannot reach the end anchor.
    for (const char* word : {"ab1", "a b", "", "a\xFF"}) {
        EXPECT_FALSE(letters.search(word)) << word;
    }
    EXPECT_TRUE(compiled("^\\w+$").search("țară")) << "\\w follows Unicode";
    // The word is 4 code points but 6 bytes, so a dot that took bytes would fail here.
    EXPECT_TRUE(compiled("^.{4}$").search("țară")) << "a dot takes one code point";
    EXPECT_TRUE(compiled("(?i)^ȘTEFAN$").search("ștefan"));
}

TEST(Regex, MatchGivesTheGroups) {
    const Regex pair = compiled("(\\p{Lu}\\p{Ll}+)(?: (\\d+))?");
    // Element 0 is the whole match and the capture groups follow in order.
    EXPECT_EQ(pair.match("cod: Șoim 42!"), (std::vector<std::string>{"Șoim 42", "Șoim", "42"}));
    // A group that took no part gives an empty string, so the list keeps its length and indexes
    // stay valid.
    EXPECT_EQ(pair.match("doar Țara"), (std::vector<std::string>{"Țara", "Țara", ""}));
    EXPECT_FALSE(pair.match("nimic aici").has_value());
}

TEST(Regex, ReplaceAll) {
    const Regex spaces = compiled("\\s+");
    EXPECT_EQ(spaces.replace_all("a  b\tc\n", " "), "a b c ");
    // $2$1 swaps the groups, and the space between the two matches is copied as it is.
    EXPECT_EQ(compiled("(\\p{L})(\\d)").replace_all("ș1 ț2", "$2$1"), "1ș 2ț");
    EXPECT_EQ(compiled("x").replace_all("none", "y"), "none");
    // Output far longer than the input needs a second pass.
    std::string expected;
    // Four matches, each replaced by ten two-byte letters: 80 bytes of output from 4 bytes of
    // input.
    for (int i = 0; i < 4; ++i) {
        expected += "ăăăăăăăăăă";
    }
    EXPECT_EQ(compiled("a").replace_all("aaaa", "ăăăăăăăăăă"), expected);
    EXPECT_EQ(compiled("a").replace_all("banana", "$9"), "banana") << "an invalid replacement keeps the subject";
}

TEST(Regex, InvalidPatternIsRefused) {
    for (const char* pattern : {"(unclosed", "[z-a]", "\\p{NoSuchClass}", "a{2,1}", "\xFF"}) {
        std::string error;
        EXPECT_FALSE(Regex::compile(pattern, &error).has_value()) << pattern;
        EXPECT_FALSE(error.empty()) << pattern;
    }
    // The error pointer may be left out.
    EXPECT_FALSE(Regex::compile("(").has_value());
}

TEST(Regex, IllFormedSubjectStillMatchesItsValidParts) {
    const Regex re = compiled("b+");
    // The literal is split so that the hex escape does not swallow the b's, which are hex digits.
    EXPECT_TRUE(re.search("a\xFF"
                          "bb"));
    EXPECT_EQ(re.match("\xC3"
                       "bb"),
              (std::vector<std::string>{"bb"}));
}

TEST(Regex, EachMatchGivesOnlyItsOwnGroups) {
    // Matches share one block per thread: a pattern with more groups must leave nothing behind.
    const Regex four = compiled("(x)(y)(z)(w)");
    const Regex optional = compiled("(a)(b)?(c)?");
    ASSERT_TRUE(four.match("xyzw").has_value());
    // Runs right after a match that filled four groups; groups 2 and 3 were not set here and must
    // read as empty, not as "y" and "z".
    EXPECT_EQ(optional.match("a"), (std::vector<std::string>{"a", "a", "", ""}));
    EXPECT_EQ(compiled("a").match("a"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(four.match("-xyzw-"), (std::vector<std::string>{"xyzw", "x", "y", "z", "w"}));
}

TEST(Regex, LongSubjectsMatchBeyondTheCompiledCodesStack) {
    // Each repetition of the group takes backtracking room; compiled code runs out long before the
    // interpreter does, and the answer must not depend on which one ran.
    const std::string subject(100000, 'a');
    const Regex repeated = compiled("^(a|b)*$");
    // A repeated group keeps its last repetition, so group 1 is a single "a".
    EXPECT_EQ(repeated.match(subject), (std::vector<std::string>{subject, "a"}));
    EXPECT_TRUE(repeated.search(subject));
    // The anchors make the whole subject one match, hence one "x".
    EXPECT_EQ(repeated.replace_all(subject, "x"), "x");
}

TEST(Regex, MatchesFromSeveralThreadsKeepTheirOwnResults) {
    const Regex pair = compiled("(\\p{L}+)-(\\d+)");
    std::vector<std::thread> threads;
    // One slot per thread, so no two threads write the same element and no lock is needed; the
    // slots are read after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // The ranges 0..1999, 10000..11999 and so on do not overlap, so a number taken
                // from another thread's match is noticed.
                const std::string number = std::to_string(t * 10000 + i);
                const auto groups = pair.match("ș" + std::string(static_cast<size_t>(t + 1), 'a') + "-" + number);
                // The comparison adds 1 for each missing or foreign result.
                wrong[static_cast<size_t>(t)] += !groups || (*groups)[2] != number;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
} // namespace engine
