// The engine log: one sink that hears level, message and where each line was written, from any thread.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// These tests install a sink, write log lines and compare what the sink heard. The fixture's sink
// stores every line as one of these records, with text copied out of the string views so that it
// outlives the call. Tests outside the fixture set their own sink or none, and the last one reads
// standard error instead. The sink is global to the process, so a test that sets one has to clear
// it before the captured objects go away.
struct Seen {
    LogLevel level;
    std::string message, function, file;
    int line;
};

class LogSinkTest : public ::testing::Test {
protected:
    std::mutex mutex;
    std::vector<Seen> seen;
    void SetUp() override {
        set_log_sink(LogSink([this](LogLevel level, std::string_view message, std::string_view function,
                                    std::string_view file, int line) {
            // Several threads may log at once, and push_back on a shared vector needs them to take
            // turns.
            std::lock_guard lock(mutex);
            seen.push_back({level, std::string(message), std::string(function), std::string(file), line});
        }));
    }
    // The sink captures this fixture, so it must be gone before the fixture is destroyed; a later
    // log line would otherwise write to a dead vector.
    void TearDown() override { set_log_sink({}); }
};

void report_from_here(int& line) {
    // Names the line of the log call below, so the two lines must stay next to each other.
    line = __LINE__ + 1;
    log_error("failed here");
}

} // namespace

TEST_F(LogSinkTest, EveryLineSaysWhereItWasWritten) {
    int line = 0;
    report_from_here(line);
    // The same adjacency holds here: the warning has to follow directly.
    const int warning_line = __LINE__ + 1;
    log_warning("careful");
    log(LogLevel::Info, "plain");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].level, LogLevel::Error);
    EXPECT_EQ(seen[0].message, "failed here");
    EXPECT_NE(seen[0].function.find("report_from_here"), std::string::npos) << seen[0].function;
    EXPECT_TRUE(seen[0].file.ends_with("log_test.cpp")) << seen[0].file;
    EXPECT_EQ(seen[0].line, line);
    EXPECT_EQ(seen[1].level, LogLevel::Warning);
    EXPECT_EQ(seen[1].line, warning_line);
    EXPECT_EQ(seen[1].function, "TestBody") << "the test's own body logged it";
    EXPECT_EQ(seen[2].level, LogLevel::Info);
}

TEST_F(LogSinkTest, LinesFromManyThreadsArriveWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                log_info("thread " + std::to_string(t));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads of 50 lines each. The joins above make it valid to read the vector without the
    // lock.
    ASSERT_EQ(seen.size(), 200u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.message.starts_with("thread ")) << s.message;
    }
}

TEST(LogSink, ATwoArgumentSinkHearsLevelAndMessage) {
    std::vector<std::string> lines;
    set_log_sink([&](LogLevel level, std::string_view message) {
        lines.push_back((level == LogLevel::Error ? "E " : "W ") + std::string(message));
    });
    log_error("one");
    log_warning("two");
    // Clears the sink while the vector it captured by reference is still alive.
    set_log_sink(nullptr);
    log_error("to standard error"); // no sink: nothing captured
    EXPECT_EQ(lines, (std::vector<std::string>{"E one", "W two"}));
}

TEST(LogSink, WithoutASinkLinesGoToStandardError) {
    set_log_sink({});
    testing::internal::CaptureStderr();
    log_warning("on the console");
    write_standard_error(LogLevel::Error, "direct");
    // Both routes give the same shape: level name, colon, message, newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: on the console\nERROR: direct\n");
}
