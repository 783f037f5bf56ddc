// Production saves of changed rows: the first save of a session goes whole, then only the rows a request
// changed; the storage then holds the ledger; a refused or lost save of rows is handled as a whole one is.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "tests/game_server_ops/production_host.h"

using engine::Variant;
using testing_env::ProductionHost;

namespace {

const std::string ANA(64, 'a');
const std::string BOB(64, 'b');

Variant two_accounts() {
    return Variant{{"seed", 9},
                   {"revision", 1},
                   {"accounts", Variant{{ANA, Variant{{"coins", 1}}}, {BOB, Variant{{"coins", 2}}}}},
                   {"structures", Variant{{"s0", Variant{{"id", "wall"}}}}}};
}

class RowSaves : public ProductionHost {
protected:
    void SetUp() override { start(); }
    void load(const Variant& stored, int64_t generation = 5) {
        storage->set_ledger(stored, generation);
        ledger = production->load_ledger();
    }
    // One request's change as the ledger records it: applied to the live ledger, then saved.
    bool save(const Variant& changes) {
        for (const auto& [table, rows] : engine::field(changes, "rows").items()) {
            for (const auto& [id, row] : rows.items()) {
                if (row.is_null()) {
                    ledger[table].erase(id);
                } else {
                    ledger[table][id] = row;
                }
            }
        }
        for (const auto& [name, value] : engine::field(changes, "set").items()) {
            ledger[name] = value;
        }
        return production->persist_changes(changes, [this] {
            ++snapshots;
            return ledger;
        });
    }
    Variant last_save() const { return storage->calls("/save").back().body; }

    Variant ledger;
    int snapshots = 0;
};

Variant account_change(const std::string& id, int coins) {
    return Variant{{"rows", {{"accounts", {{id, {{"coins", coins}}}}}}}, {"set", {{"revision", coins}}}};
}

} // namespace

TEST_F(RowSaves, AfterTheFirstWholeSaveOnlyTheChangedRowsGoAndTheStorageHoldsTheLedger) {
    struct Step {
        const char* name;
        Variant changes;
        bool whole;
    };
    const std::vector<Step> steps = {
        {"the first save of the session goes whole", account_change(BOB, 3), true},
        {"then one changed account alone", account_change(BOB, 4), false},
        {"a world row added, one removed and an account removed",
         Variant{
             {"rows", {{"structures", {{"s1", {{"id", "door"}}}, {"s0", nullptr}}}, {"accounts", {{ANA, nullptr}}}}}},
         false},
        {"a new account and a table the ledger lacked",
         Variant{{"rows", {{"accounts", {{std::string(64, 'c'), Variant::object()}}}, {"claimed", {{"k", true}}}}}},
         false},
    };
    load(two_accounts());
    int64_t generation = 5;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        storage->clear_calls();
        snapshots = 0;
        ASSERT_TRUE(save(step.changes));
        ASSERT_EQ(storage->calls("/save").size(), 1u);
        const Variant body = last_save();
        EXPECT_EQ(body["generation"], generation);
        if (step.whole) {
            EXPECT_EQ(body["data"], ledger);
            EXPECT_FALSE(body.contains("changes"));
        } else {
            // Exactly the record: no other row, and the whole ledger is never even built.
            EXPECT_EQ(body["changes"], step.changes);
            EXPECT_FALSE(body.contains("data"));
            EXPECT_EQ(snapshots, 0);
        }
        EXPECT_EQ(storage->ledger(), ledger);
        EXPECT_EQ(production->generation, ++generation);
    }
}

TEST_F(RowSaves, ARecordBeyondWhatASaveOfRowsMayCarryGoesWhole) {
    Variant many_tables = Variant{{"rows", Variant::object()}};
    for (size_t i = 0; i <= V45Production::MAX_CHANGED_TABLES; ++i) {
        many_tables["rows"]["t" + std::to_string(i)] = Variant{{"r", 1}};
    }
    load(two_accounts());
    ASSERT_TRUE(save(account_change(BOB, 3)));
    storage->clear_calls();
    ASSERT_TRUE(save(many_tables));
    ASSERT_EQ(storage->calls("/save").size(), 1u);
    EXPECT_TRUE(last_save().contains("data"));
    EXPECT_EQ(storage->ledger(), ledger);
}

TEST_F(RowSaves, ARefusedSaveOfRowsEndsTheStorageAndALostAnswerCounts) {
    load(two_accounts());
    ASSERT_TRUE(save(account_change(BOB, 3)));

    // The service committed and lost its answer: /load shows the commit id.
    storage->drop_next_save_answer();
    ASSERT_TRUE(save(account_change(BOB, 4)));
    EXPECT_EQ(production->generation, 7);
    EXPECT_EQ(storage->ledger(), ledger);

    // Another writer moved the generation on: the whole save of rows is refused and nothing of it kept.
    const Variant stored = storage->ledger();
    storage->set_ledger(stored, 20);
    EXPECT_FALSE(save(account_change(BOB, 5)));
    EXPECT_FALSE(production->storage_ready());
    EXPECT_EQ(storage->ledger(), stored);
    EXPECT_EQ(production->generation, 7);
}

TEST_F(RowSaves, AWholeSaveAfterRowsIsComparedWithWhatTheRowsLeftStored) {
    // A row changed and then changed back: the ledger equals the last whole snapshot again, but the storage
    // holds the row's change, so the next whole save (or central patch) must still send it.
    for (const bool central : {false, true}) {
        SCOPED_TRACE(central ? "central" : "plain");
        production->config = central ? Variant{{"storage_backend", "central"}} : Variant::object();
        load(two_accounts());
        ASSERT_TRUE(production->persist(ledger));
        const Variant confirmed = ledger;
        ASSERT_TRUE(save(account_change(BOB, 9)));
        ledger = confirmed;
        storage->clear_calls();
        ASSERT_TRUE(production->persist(ledger));
        ASSERT_EQ(storage->calls("/save").size(), 1u);
        // A central patch puts the accounts after the world: the contents count, not their order.
        EXPECT_EQ(engine::canonical_json(storage->ledger()), engine::canonical_json(ledger));
    }
}

TEST_F(RowSaves, ASaveOfRowsConfirmsNoDurableTicketOfAnotherChange) {
    load(two_accounts());
    ASSERT_TRUE(save(account_change(BOB, 3)));
    // A battle change of Ana's waits for the write that holds it.
    ledger["accounts"][ANA]["coins"] = 40;
    bool confirmed = false;
    ASSERT_TRUE(durable->enqueue({ANA}, [&] { confirmed = true; }));
    ASSERT_TRUE(save(account_change(BOB, 4)));
    EXPECT_TRUE(durable->blocked(ANA)) << "Bob's rows do not hold Ana's change";
    EXPECT_FALSE(confirmed);
    // The whole save that holds it confirms it.
    ASSERT_TRUE(production->persist(ledger));
    EXPECT_FALSE(durable->blocked(ANA));
    EXPECT_EQ(engine::field(storage->ledger(), "accounts")[ANA]["coins"], 40);
}
