// The event log's rules: categories, redaction of contexts and error texts, rotation, and the error sink's
// bounded queue fed from other threads.
#include "game/server_ops/v45_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "tests/support/test_env.h"

using engine::Variant;

// The failure flag is tested before the name, so a failed player_connect is "error" and not
// "auth". Otherwise the name decides, and a shared beginning is not enough: "arenas_listed" and a
// bare "battle" stay in "server", as does "auth_stage". A new event name that fits none of the
// rules lands in "server".
TEST(EventCategory, FirstMatchWins) {
    struct Case {
        std::string event;
        bool failure;
        std::string category;
    };
    const std::vector<Case> cases = {
        {"battle_match_start", false, "arena"},  {"arena_completed", false, "arena"},
        {"player_connect", false, "auth"},       {"player_disconnect", false, "auth"},
        {"player_authenticated", false, "auth"}, {"reconnect", false, "auth"},
        {"auth_stage", false, "server"},         {"server_start", false, "server"},
        {"arenas_listed", false, "server"},      {"battle", false, "server"},
        {"player_connect", true, "error"},       {"battle_match_start", true, "error"},
        {"save_error", true, "error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v45_events::category(c.event, c.failure), c.category) << c.event << " failure " << c.failure;
    }
}

// Keys are matched without regard to case but not by mere substring: "db_password" goes while
// "my_password" and "tokens" stay. A matching key is removed together with its value, whereas a
// bearer credential inside a text is replaced in place and the words around it survive.
TEST(SafeLogContext, RedactsByTheCases) {
    Variant deep = Variant::object();
    // Indexing creates the missing levels. Counting the root as level 0, the object under "e" sits
    // at level 5 and is replaced by "[bounded]", while the four levels above it keep their shape.
    deep["a"]["b"]["c"]["d"]["e"] = Variant{{"kept", false}};
    Variant forty = Variant::array();
    for (int i = 0; i < 40; ++i) {
        forty.push_back(i);
    }
    // The expected array is the front of the long one: elements 0 to 31 stay in order and 32 to 39
    // are dropped.
    Variant first32 = Variant::array();
    for (int i = 0; i < 32; ++i) {
        first32.push_back(i);
    }
    const std::string long_text(1500, 'x');
    struct Case {
        std::string label;
        Variant in;
        Variant out;
    };
    const std::vector<Case> cases = {
        {"credential keys in any case go, peer stays", Variant{{"Token", "abc"}, {"peer", 3}}, Variant{{"peer", 3}}},
        {"every credential-like key",
         Variant{{"password", 1},
                 {"TOKEN", 2},
                 {"v42_resume_secret", 3},
                 {"Resume_Secret", 4},
                 {"secret", 5},
                 {"credential", 6},
                 {"Authorization", 7},
                 {"nonce", 8},
                 {"private_api_key", 9},
                 {"db_password", 10},
                 {"api_key", 11},
                 {"tokens", 12},
                 {"my_password", 13}},
         Variant{{"tokens", 12}, {"my_password", 13}}},
        {"nested dictionaries are redacted too", Variant{{"user", Variant{{"nonce", "n"}, {"name", "Ana"}}}},
         Variant{{"user", Variant{{"name", "Ana"}}}}},
        {"a bearer value inside a text", Variant{{"header", "sent bearer abc.def-12_x then"}},
         Variant{{"header", "sent Bearer [redacted] then"}}},
        {"any case and several blanks", Variant{{"h", "BeArEr \t  xyz"}}, Variant{{"h", "Bearer [redacted]"}}},
        {"the word alone is no value", Variant{{"h", "bearer"}}, Variant{{"h", "bearer"}}},
        {"texts inside arrays", Variant{{"list", Variant::array({"Bearer q.w"})}},
         Variant{{"list", Variant::array({"Bearer [redacted]"})}}},
        {"an array of 40 keeps 32", Variant{{"rows", forty}}, Variant{{"rows", first32}}},
        {"five levels deep is bounded", deep,
         Variant{{"a", Variant{{"b", Variant{{"c", Variant{{"d", Variant{{"e", "[bounded]"}}}}}}}}}}},
        {"a long text keeps 1024 characters", Variant{{"t", long_text}}, Variant{{"t", long_text.substr(0, 1024)}}},
        {"numbers, booleans and null unchanged", Variant{{"n", 2.5}, {"b", true}, {"z", nullptr}},
         Variant{{"n", 2.5}, {"b", true}, {"z", nullptr}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v45_events::safe_log_context(c.in), c.out) << c.label;
    }
    // The second argument is the depth already reached. At 5 even a plain number is replaced, so
    // the depth test comes before the look at the value's type.
    EXPECT_EQ(v45_events::safe_log_context(Variant(7), 5), Variant("[bounded]"));
}

// A run of at least 64 hex digits is masked whole, so the 66-digit run leaves no "ab" behind,
// while 63 digits are kept. After a secret word the next word is taken as its value up to a blank,
// comma or semicolon. That also swallows harmless prose: "the password was wrong" becomes "the
// [redacted] wrong".
TEST(ErrorText, MasksKeysAndSecrets) {
    const std::string hex64 = "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789";
    // The 63- and 66-digit rows are derived from this literal and would test the wrong boundary if
    // its length changed.
    ASSERT_EQ(hex64.size(), 64u);
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"key " + hex64 + " refused", "key [redacted] refused"},
        {"key " + hex64 + "ab refused", "key [redacted] refused"},
        {"short " + hex64.substr(0, 63) + " kept", "short " + hex64.substr(0, 63) + " kept"},
        {"login password=hunter2 failed", "login [redacted] failed"},
        {"Password: hunter2, again", "[redacted], again"},
        {"token=abc;next", "[redacted];next"},
        {"SECRET  s3; bearer xyz", "[redacted]; [redacted]"},
        {"the password was wrong", "the [redacted] wrong"},
        {"passwords differ", "passwords differ"},
        {"plain failure", "plain failure"},
        {std::string(2000, 'y'), std::string(1024, 'y')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v45_events::redact_error_text(c.in), c.out) << c.in;
    }
}

TEST(EventLine, UtcStampWithoutZone) {
    // The argument is in milliseconds since the Unix epoch. The stamp stops at whole seconds and
    // carries no zone suffix, so readers have to know it is UTC.
    EXPECT_EQ(v45_events::utc_stamp(1'772'352'309'000), "2026-03-01T08:05:09");
    EXPECT_EQ(v45_events::utc_stamp(0), "1970-01-01T00:00:00");
}

namespace {

// A missing file counts as size 0, because the error_code overload reports failure without
// throwing.
uintmax_t size_of(const std::filesystem::path& file) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// The read's result is not checked, so a failed read surfaces only in the caller's comparison.
std::string read_all(const std::filesystem::path& file) {
    std::string text;
    engine::read_file(file, text);
    return text;
}

} // namespace

// Rotation is decided from the size before the write, and only a file above the limit rotates. The
// first append adds "one" and a newline, 4 bytes, which takes the file past the limit. The second
// therefore moves server.log.1 to .2 and server.log to .1, then starts a new file. The seeds
// "older" and "oldest" make each move visible.
TEST(EventRotation, ExactlyTheLimitIsAppendedToAndTheNextWriteRotates) {
    testing_env::TempDir dir;
    const auto file = dir.path() / "server.log";
    const auto first = dir.path() / "server.log.1";
    const auto second = dir.path() / "server.log.2";
    // Binary mode keeps the byte count exact, and the temporary stream closes at the end of the
    // statement, so the full size is on disk before append_line looks at it.
    std::ofstream(file, std::ios::binary) << std::string(v45_events::ROTATE_BYTES, 'a');
    std::ofstream(first, std::ios::binary) << "older";
    std::ofstream(second, std::ios::binary) << "oldest";

    ASSERT_TRUE(v45_events::append_line(file, "one"));
    EXPECT_EQ(size_of(file), v45_events::ROTATE_BYTES + 4) << "a file of exactly the limit is appended to";
    EXPECT_EQ(read_all(first), "older");
    EXPECT_EQ(read_all(second), "oldest");

    ASSERT_TRUE(v45_events::append_line(file, "two"));
    EXPECT_EQ(read_all(file), "two\n");
    EXPECT_EQ(size_of(first), v45_events::ROTATE_BYTES + 4);
    EXPECT_EQ(read_all(second), "older") << "the old second generation is discarded";
}

// A missing first generation must not stop the rotation, nor produce an empty second one.
TEST(EventRotation, WithoutOlderGenerationsTheFileBecomesTheFirst) {
    testing_env::TempDir dir;
    const auto file = dir.path() / "auth.log";
    std::ofstream(file, std::ios::binary) << std::string(v45_events::ROTATE_BYTES + 1, 'b');
    ASSERT_TRUE(v45_events::append_line(file, "{}"));
    EXPECT_EQ(read_all(file), "{}\n");
    EXPECT_EQ(size_of(dir.path() / "auth.log.1"), v45_events::ROTATE_BYTES + 1);
    EXPECT_FALSE(engine::file_exists(dir.path() / "auth.log.2"));
}

TEST(EventRotation, AFolderThatCannotTakeTheLineLosesItQuietly) {
    testing_env::TempDir dir;
    // append_line does not create the missing folder; it returns false, and the caller goes on
    // without the line.
    EXPECT_FALSE(v45_events::append_line(dir.path() / "missing" / "server.log", "x"));
}

TEST(ErrorSink, ReportsCarryWhereAndWhatAndWarningsAreTypeOne) {
    v45_events::ErrorSink sink;
    // One report exercises each trimming rule: the secret is masked, the 300-character function
    // name is cut to 160 and the path is reduced to its file name.
    sink.add(engine::LogLevel::Error, "bad token=abc", std::string(300, 'f'), "/src/engine/core/files.cpp", 42);
    sink.add(engine::LogLevel::Warning, "", "g", "h.cpp", 7);
    sink.add(engine::LogLevel::Info, "only on standard error", "i", "i.cpp", 1);
    const auto reports = sink.take();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (Variant{{"function", std::string(160, 'f')},
                                   {"file", "files.cpp"},
                                   {"line", 42},
                                   {"error", "bad [redacted]"},
                                   {"type", 0}}));
    EXPECT_EQ(engine::int_field(reports[1], "type"), 1);
    // An empty message is replaced by the level's name, so the report still says something.
    EXPECT_EQ(engine::text_field(reports[1], "error"), "WARNING");
    EXPECT_TRUE(sink.take().empty()) << "taking empties the queue";
}

// Four threads with 30 reports each offer 120, more than the queue takes. Which reports are lost
// depends on scheduling, so only the number kept is checked.
TEST(ErrorSink, TheHundredAndFirstReportBeforeATakeIsLost) {
    v45_events::ErrorSink sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop goes on changing it. The sink is
        // captured by reference, which holds because the threads are joined before it goes out of
        // scope.
        threads.emplace_back([&sink, t] {
            for (int i = 0; i < 30; ++i) {
                sink.add(engine::LogLevel::Error, "thread " + std::to_string(t), "f", "f.cpp", i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(sink.take().size(), v45_events::ErrorSink::QUEUE_LIMIT);
    sink.add(engine::LogLevel::Error, "after the take", "f", "f.cpp", 1);
    EXPECT_EQ(sink.take().size(), 1u) << "a take makes room again";
}

// The installed sink is shared by the whole process, so the test has to remove its own before it
// ends. The worker is joined at once so that its report is queued before take(). The file name
// checked is that of the log_error call, not of the logging code.
TEST(ErrorSink, InstalledItHearsTheEngineLogFromAnyThread) {
    auto sink = std::make_shared<v45_events::ErrorSink>();
    v45_events::install(sink);
    std::thread([] { engine::log_error("from a worker"); }).join();
    engine::log_info("not an error");
    const auto reports = sink->take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(engine::text_field(reports[0], "error"), "from a worker");
    EXPECT_EQ(engine::text_field(reports[0], "file"), "v45_events_test.cpp");
    EXPECT_GT(engine::int_field(reports[0], "line"), 0);

    auto other = std::make_shared<v45_events::ErrorSink>();
    // remove() compares the sink itself, so a holder that is no longer installed cannot silence
    // the current one.
    v45_events::remove(other); // not the installed one: nothing changes
    engine::log_warning("still heard");
    EXPECT_EQ(sink->take().size(), 1u);
    v45_events::remove(sink);
    engine::log_warning("no longer heard");
    EXPECT_TRUE(sink->take().empty());
}
