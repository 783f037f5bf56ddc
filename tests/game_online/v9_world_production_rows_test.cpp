// A production server's numbered requests reach the storage service as the rows they changed: after the
// session's first whole save, a request sends its own account alone, and the storage then holds the ledger.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/json.h"
#include "tests/game_online/request_host.h"
#include "tests/support/fake_storage.h"

using engine::Variant;

namespace {

using testing_env::BOB;

class ProductionRows : public testing_env::RequestHostTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        storage->attach(*production);
        ASSERT_TRUE(production->storage_ready());
        // The ledger as each save goes out: the profile push after the write may still fill in defaults.
        production->transport = [this, serve = production->transport](const engine::HttpRequest& request) {
            if (request.url.ends_with("/save")) {
                at_save = world->ledger();
            }
            return serve(request);
        };
    }
    // The rows a save of rows carries, over every table.
    static size_t rows_sent(const Variant& body) {
        size_t count = 0;
        for (const auto& [table, rows] : engine::field(engine::field(body, "changes"), "rows").items()) {
            count += rows.size();
        }
        return count;
    }

    const std::shared_ptr<testing_env::FakeStorage> storage = std::make_shared<testing_env::FakeStorage>();
    Variant at_save;
};

} // namespace

TEST_F(ProductionRows, ARequestSendsOnlyTheRowsItChanged) {
    struct Step {
        const char* name;
        const char* cosmetic;
        bool whole;
    };
    const Step steps[] = {
        {"the session's first save goes whole", "neon_veil", true},
        {"then the requester's account alone", "chrono_azure", false},
        {"and again for the next request", "neon_veil", false},
    };
    int64_t seq = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        storage->clear_calls();
        advance_ms(200);
        world->_operate(REMOTE, ++seq, "v46_cosmetic", {{"id", step.cosmetic}});
        ASSERT_EQ(seq_of(BOB), seq);
        ASSERT_EQ(replies_to(REMOTE).size(), static_cast<size_t>(seq));
        EXPECT_TRUE(replies_to(REMOTE).back().ok);
        const auto saves = storage->calls("/save");
        ASSERT_EQ(saves.size(), 1u);
        const Variant& body = saves[0].body;
        EXPECT_EQ(body.contains("data"), step.whole);
        if (!step.whole) {
            EXPECT_EQ(rows_sent(body), 1u);
            EXPECT_EQ(body["changes"]["rows"]["accounts"][BOB], at_save["accounts"][BOB]);
            EXPECT_EQ(body["changes"]["set"]["revision"], world->revision);
        }
        EXPECT_EQ(engine::canonical_json(storage->ledger()), engine::canonical_json(at_save));
    }
}
