// The numbers of a peer's requests: only the next one is applied and only the account's last one is answered
// again; any other number (an older one, a negative one, 0 before any request, one past the largest) goes
// without an answer, so no request is ever told the outcome of another.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "engine/core/variant.h"
#include "game/online/v9_world.h"
#include "tests/game_online/request_host.h"

using engine::Variant;

namespace {

using testing_env::BOB;
constexpr int64_t LARGEST = std::numeric_limits<int64_t>::max();

class RequestNumbers : public testing_env::RequestHostTest {
protected:
    // The account's last request; number 0 is a new account's, whose stored outcome is its creation's.
    void last_request(int64_t seq) {
        Variant& bob = account(BOB);
        bob["seq"] = seq;
        bob["last_ok"] = true;
        bob["last_message"] = seq > 0 ? V9World::CONFIRMED : V9World::PROFILE_READY;
    }
};

struct SequenceCase {
    const char* name;
    int64_t last;
    int64_t sent;
    bool applied;
    bool answered;
};
void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << c.name;
}

class SequenceTest : public RequestNumbers, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, OnlyTheNextNumberIsAppliedAndOnlyTheLastOneAnsweredAgain) {
    const SequenceCase& c = GetParam();
    int applications = 0;
    world->mutate_hook = [&](int, const std::string&, Variant&, const std::string&, const Variant&) {
        ++applications;
        return std::string();
    };
    last_request(c.last);
    send(REMOTE, c.sent, "v46_cosmetic", Variant::object());

    EXPECT_EQ(applications, c.applied ? 1 : 0);
    EXPECT_EQ(seq_of(BOB), c.applied ? c.sent : c.last);
    const auto answers = replies_to(REMOTE);
    if (!c.answered) {
        EXPECT_TRUE(answers.empty()) << answers.front().seq << " " << answers.front().message;
        return;
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].seq, c.sent);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].message, V9World::CONFIRMED);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SequenceTest,
    ::testing::Values(SequenceCase{"the_next_one", 4, 5, true, true}, SequenceCase{"the_first_one", 0, 1, true, true},
                      SequenceCase{"the_last_one_again", 4, 4, false, true},
                      SequenceCase{"an_older_one", 4, 3, false, false},
                      SequenceCase{"a_negative_one", 4, -1, false, false},
                      SequenceCase{"zero_before_any_request", 0, 0, false, false},
                      SequenceCase{"one_past_the_largest", LARGEST, std::numeric_limits<int64_t>::min(), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestNumbers, AClaimUnderAnOlderNumberIsLoggedAndGoesUnanswered) {
    last_request(4);
    send(REMOTE, 2, "v36_quest_claim", Variant{{"id", "q"}});
    EXPECT_EQ(logged("duplicate_reward_attempt").size(), 1u);
    EXPECT_TRUE(replies_to(REMOTE).empty()) << "request 2's outcome is not request 4's";
    EXPECT_EQ(seq_of(BOB), 4);
}

} // namespace
