// Production saves through the storage service: the generation fence, digests and patches, background and
// critical saves in order, lost answers, refusals, combat saves and the polled requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/json.h"
#include "tests/game_server_ops/production_host.h"
#include "tests/support/event_journal.h"

using engine::Variant;
using testing_env::ProductionHost;

namespace {

// The parentheses matter: they give 64 times the letter, where braces would give a string of just
// two characters.
const std::string ANA(64, 'a');
const std::string BOB(64, 'b');

// The accounts are one part of the ledger; seed and structures belong to the world, which a
// central patch sends separately.
Variant two_accounts() {
    return Variant{{"seed", 9},
                   {"accounts", Variant{{ANA, Variant{{"coins", 1}}}, {BOB, Variant{{"coins", 2}}}}},
                   {"structures", Variant::object()}};
}

// SetUp() starts the service without hosting, so each save here is one the test asked for. The
// storage stub outlives a second start(), which lets a test play a restart against the same stored
// ledger.
class ProductionSaves : public ProductionHost {
protected:
    void SetUp() override { start(); }
    // Loads the stored ledger as the host does, without hosting.
    Variant load(const Variant& stored, int64_t generation = 5) {
        // Stored first and then loaded, so the generation given here becomes the fence of the next
        // save.
        storage->set_ledger(stored, generation);
        return production->load_ledger();
    }
    // Needs at least one recorded /save: back() of an empty list is undefined.
    Variant last_save() const { return storage->calls("/save").back().body; }
};

} // namespace

TEST_F(ProductionSaves, ASaveSendsOnlyWhatChanged) {
    // The change is applied to the freshly loaded ledger. The accounts and world fields are
    // checked only when a patch is expected.
    struct Case {
        const char* name;
        bool central;
        std::function<void(Variant&)> change;
        bool sends;
        bool full;                         // `data` rather than `patch`
        std::vector<std::string> accounts; // patch: the accounts sent
        bool world;                        // patch: the world sent
    };
    // The first save after a load goes out even when nothing changed: whole in plain mode, and in
    // central mode as a patch with no accounts and no world.
    const std::vector<Case> cases = {
        {"first save after a load, plain", false, [](Variant&) {}, true, true, {}, false},
        {"first save after a load, central", true, [](Variant&) {}, true, false, {}, false},
        {"one account changed, central",
         true,
         [](Variant& l) { l["accounts"][BOB]["coins"] = 7; },
         true,
         false,
         {BOB},
         false},
        {"a new account, central",
         true,
         [](Variant& l) { l["accounts"][std::string(64, 'c')] = Variant::object(); },
         true,
         false,
         {std::string(64, 'c')},
         false},
        {"the world changed, central", true, [](Variant& l) { l["seed"] = 10; }, true, false, {}, true},
        // A patch cannot take an account away: the service would keep it.
        {"an account removed, central", true, [](Variant& l) { l["accounts"].erase(ANA); }, true, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage->clear_calls();
        production->config = c.central ? Variant{{"storage_backend", "central"}} : Variant::object();
        // Every row loads again at generation 5, so each starts from the same fence whatever the
        // rows before it saved.
        Variant ledger = load(two_accounts());
        c.change(ledger);
        ASSERT_TRUE(production->persist(ledger));
        ASSERT_EQ(storage->calls("/save").size(), 1u);
        const Variant body = last_save();
        EXPECT_EQ(engine::int_field(body, "generation"), 5) << "the fence is the loaded generation";
        EXPECT_EQ(engine::text_field(body, "commit_id").size(), 32u);
        EXPECT_EQ(body.contains("data"), c.full);
        EXPECT_EQ(body.contains("patch"), !c.full);
        if (!c.full) {
            std::vector<std::string> sent;
            for (const auto& [id, record] : body["patch"]["accounts"].items()) {
                sent.push_back(id);
            }
            EXPECT_EQ(sent, c.accounts);
            EXPECT_EQ(body["patch"].contains("world"), c.world);
        }
        // Compared in canonical form, because a patch may leave the keys in another order than the
        // snapshot.
        EXPECT_EQ(engine::canonical_json(storage->ledger()), engine::canonical_json(ledger))
            << "the service holds exactly the snapshot";
        EXPECT_EQ(production->generation, 6);
    }
}

TEST_F(ProductionSaves, AnIdenticalSnapshotSendsNothingAndKeepsTheGeneration) {
    Variant ledger = load(two_accounts());
    // This one is sent, as nothing has been confirmed since the load. The two after it match what
    // was confirmed and return true without a request.
    ASSERT_TRUE(production->persist(ledger));
    ASSERT_TRUE(production->persist(ledger));
    ASSERT_TRUE(production->persist_background(ledger, 0));
    // Comes before the count, so that a background save started by mistake would have reached the
    // stub.
    settle();
    EXPECT_EQ(storage->calls("/save").size(), 1u);
    EXPECT_EQ(production->generation, 6);
    // A single changed value is enough to make the ledger differ again and bring the second
    // request.
    ledger["accounts"][ANA]["coins"] = 3;
    ASSERT_TRUE(production->persist(ledger));
    EXPECT_EQ(storage->calls("/save").size(), 2u);
}

TEST_F(ProductionSaves, ARemovedAccountStaysGoneAfterARestart) {
    production->config = Variant{{"storage_backend", "central"}};
    Variant ledger = load(two_accounts());
    ASSERT_TRUE(production->persist(ledger));
    // In central mode this forces a whole save, since a patch has no way to name an account that
    // is gone.
    ledger["accounts"].erase(BOB);
    ASSERT_TRUE(production->persist(ledger));
    // The digests now follow the smaller ledger: the next change is a patch again.
    ledger["accounts"][ANA]["coins"] = 4;
    ASSERT_TRUE(production->persist(ledger));
    EXPECT_TRUE(last_save().contains("patch"));

    // A new service has nothing left in memory, so what it loads is what the storage really holds.
    start(Variant{{"storage_backend", "central"}});
    const Variant reloaded = production->load_ledger();
    EXPECT_FALSE(reloaded["accounts"].contains(BOB));
    EXPECT_EQ(reloaded["accounts"][ANA]["coins"], 4);
}

TEST_F(ProductionSaves, ALostAnswerOfACommittedSaveIsConfirmedThroughTheLoad) {
    Variant ledger = load(two_accounts());
    ASSERT_TRUE(durable->enqueue({ANA}, {}));
    ledger["accounts"][ANA]["coins"] = 8;
    // The stub commits the save but its answer is lost, so persist() has to find out from the
    // storage whether the commit went through.
    storage->drop_next_save_answer();
    EXPECT_TRUE(production->persist(ledger));
    // Both sides must agree afterwards, or the next save would be refused for a stale generation.
    EXPECT_EQ(production->generation, storage->generation());
    EXPECT_TRUE(durable->pending.empty()) << "its ticket is confirmed";
    EXPECT_TRUE(production->storage_ready());
}

TEST_F(ProductionSaves, ARefusedSaveEndsTheServerWithTwo) {
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    // The fenced save carries generation 5, so a storage at 40 refuses it. The last row's body
    // would pass on its own; the status 503 makes it count for nothing.
    const std::vector<Case> cases = {
        {"a generation advanced behind its back", [this] { storage->set_ledger(two_accounts(), 40); }},
        {"refused",
         [this] {
             storage->queue("/save", Variant{{"ok", false}});
         }},
        {"ok without a generation",
         [this] {
             storage->queue("/save", Variant{{"ok", true}});
         }},
        {"no answer", [this] { storage->queue("/save", 503, R"({"ok":true,"generation":6})"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before has stopped its service for good, so each row needs a fresh one.
        start();
        // The data folder is shared by all rows; without this the last error could be left over
        // from an earlier row.
        testing_env::clear_logged_events(data_dir.path() / "error.log");
        Variant ledger = load(two_accounts());
        ASSERT_TRUE(durable->enqueue({ANA}, {}));
        ledger["accounts"][ANA]["coins"] = 8;
        // Runs after the load. Earlier, the load would simply pick up generation 40 and the save
        // would succeed.
        c.fault();
        EXPECT_FALSE(production->persist(ledger));
        EXPECT_FALSE(production->storage_ready());
        EXPECT_TRUE(tree->quit_requested());
        EXPECT_EQ(tree->exit_code(), V45Production::EXIT_STORAGE_NOT_READY);
        EXPECT_EQ(durable->pending.size(), 1u) << "the ticket is never confirmed";
        EXPECT_FALSE(durable->enqueue({BOB}, {})) << "and no new one is taken";
        // After a refused save the service takes no background save either, even though the
        // storage could answer again.
        EXPECT_FALSE(production->persist_background(ledger, 0));
        const auto errors = testing_env::logged_events(data_dir.path() / "error.log");
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back().event, "save_error");
        // The generation logged is the one the save was made against, so it is 5 even where the
        // storage had moved on to 40.
        EXPECT_EQ(errors.back().data, (Variant{{"generation", 5}}));
    }
}

TEST_F(ProductionSaves, BackgroundSavesRunOneAtATimeAndACriticalSaveWaitsForIt) {
    Variant ledger = load(two_accounts());
    ASSERT_TRUE(durable->enqueue({ANA}, {}));
    ledger["accounts"][ANA]["coins"] = 8;
    // Holds back the answer, so the background save stays in flight for as long as the test needs.
    storage->hold("/save");
    // The watermark marks the tickets this snapshot covers; Ana's is confirmed once the save
    // succeeds.
    ASSERT_TRUE(production->persist_background(ledger, durable->watermark()));
    Variant later = ledger;
    later["accounts"][BOB]["coins"] = 9;
    // True here does not mean that this snapshot was taken: Bob's 9 is stored only by the critical
    // save further down.
    EXPECT_TRUE(production->persist_background(later, durable->watermark())) << "in flight: nothing new starts";
    EXPECT_TRUE(production->background_save_running());
    // Makes sure the request has reached the stub, so the frame below really runs during a save.
    storage->wait_held();
    tree->step(0.0);
    EXPECT_TRUE(production->background_save_running()) << "a frame does not wait for it";
    EXPECT_EQ(durable->pending.size(), 1u);

    // Has to happen on another thread, because persist() blocks this one until the held save is
    // done. The 50 ms give it time to begin waiting.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        storage->release();
    });
    // Written with the generation the background save got; a stale fence would be refused.
    EXPECT_TRUE(production->persist(later));
    releaser.join();
    EXPECT_FALSE(production->background_save_running());
    EXPECT_TRUE(durable->pending.empty());
    const auto saves = storage->calls("/save");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(engine::int_field(saves[0].body, "generation"), 5);
    // The second save uses the generation returned by the first, which is why it has to wait for
    // it.
    EXPECT_EQ(engine::int_field(saves[1].body, "generation"), 6);
    EXPECT_EQ(storage->ledger(), later);
    // The call made during the flight started nothing and is not counted.
    EXPECT_EQ(production->background_saves, 1);
    EXPECT_EQ(production->critical_saves, 1);
}

TEST_F(ProductionSaves, ABackgroundSaveWorksOnItsOwnCopyAndConfirmsTheTicketsItHolds) {
    Variant ledger = load(two_accounts());
    ASSERT_TRUE(durable->enqueue({ANA}, {}));
    ledger["accounts"][ANA]["coins"] = 8;
    storage->hold("/save");
    ASSERT_TRUE(production->persist_background(ledger, durable->watermark()));
    // Taken after the snapshot: that save does not hold it.
    ASSERT_TRUE(durable->enqueue({BOB}, {}));
    // Changed while the save is held: the storage must end up with 8, not 99, because the save
    // works on its own copy.
    ledger["accounts"][ANA]["coins"] = 99;
    storage->release();
    settle();
    EXPECT_EQ(storage->ledger()["accounts"][ANA]["coins"], 8);
    // Bob's ticket was taken after the watermark was read, so this save must leave it pending.
    ASSERT_EQ(durable->pending.size(), 1u);
    EXPECT_EQ(durable->pending.front().owners, std::vector<std::string>{BOB});
}

TEST_F(ProductionSaves, CombatSavesCoalesceIntoOneAQuarterSecondAfterTheFirst) {
    // An ASSERT inside host() only returns from host(); this wrapper also ends the test.
    ASSERT_NO_FATAL_FAILURE(host());
    settle();
    // Drops whatever hosting saved, so the counts below cover combat saves alone.
    storage->clear_calls();
    world->accounts[ANA] = Variant{{"coins", 1}};
    int64_t first = clock->ticks_msec();
    production->queue_combat_save();
    step_ms(100);
    world->accounts[ANA]["coins"] = 2;
    production->queue_combat_save();
    step_ms(100);
    // At 200 ms. If each call restarted the wait, the save would come at 450 ms; it must come 250
    // ms after the first call.
    production->queue_combat_save();
    step_ms(40);
    // 100 + 100 + 40 make 240 ms. Any save started too early gets the time to arrive before the
    // check.
    settle();
    EXPECT_TRUE(storage->calls("/save").empty()) << "not due before 250 ms";
    step_ms(10);
    EXPECT_EQ(clock->ticks_msec() - first, 250);
    settle();
    ASSERT_EQ(storage->calls("/save").size(), 1u);
    // The save holds the accounts as they are when it falls due, so it has the 2 set after the
    // first call.
    EXPECT_EQ(storage->ledger()["accounts"][ANA]["coins"], 2);
    // The second and third calls must not leave a save of their own behind.
    step_ms(500);
    settle();
    EXPECT_EQ(storage->calls("/save").size(), 1u);
}

TEST_F(ProductionSaves, APollWhoseKeyIsBusyIsDropped) {
    // Keeps the first read unanswered, so its key stays busy while the others are asked.
    storage->hold("/maintenance");
    std::vector<std::string> answered;
    production->read_async("/maintenance", Variant::object(), [&](const Variant&) { answered.push_back("first"); });
    production->read_async("/maintenance", Variant::object(), [&](const Variant&) { answered.push_back("second"); });
    // The last argument is the key: this read goes to another path but shares the busy key, so it
    // is dropped and its callback never runs.
    production->read_async(
        "/status", Variant{{"ok", 1}}, [&](const Variant&) { answered.push_back("keyed"); }, "/maintenance");
    // With no key given the path is the key, so this one runs beside the held read. The callback
    // gets the service's answer, not the body that was sent.
    production->read_async("/status", Variant{{"ok", 1}},
                           [&](const Variant& a) { answered.push_back("status " + engine::to_json(a)); });
    storage->wait_held();
    storage->release();
    // Callbacks are delivered as frames run, hence the step. The limit of 200 rounds of 5 ms makes
    // a stuck read fail after about a second instead of hanging.
    for (int i = 0; i < 200 && (production->async_busy("/maintenance") || production->async_busy("/status")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tree->step(0.0);
    }
    // The two answers may come in either order.
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<std::string>{"first", R"(status {"ok":true})"}));
    production->stop();
    production->read_async("/status", Variant::object(), [&](const Variant&) { answered.push_back("late"); });
    EXPECT_FALSE(production->async_busy("/status")) << "nothing starts after the stop";
}

TEST_F(ProductionSaves, BadStorageAnswersReadAsTheEmptyObject) {
    // Some bodies would pass but for their status, others are valid JSON but no object, and one
    // holds bytes that are not valid UTF-8. All must read the same, so a caller has one failure
    // value to check.
    const std::vector<std::pair<int, std::string>> answers = {
        {500, R"({"ok":true})"},
        {401, R"({"ok":true})"},
        {200, "[1,2]"},
        {200, "\"ok\""},
        {200, "{\"ok\":"},
        {200, "{\"a\":\"\xff\xfe\"}"},
        {200, ""},
        {0, ""},
        {204, ""},
    };
    for (const auto& [status, body] : answers) {
        SCOPED_TRACE(std::to_string(status) + " " + body);
        storage->queue("/maintenance", status, body);
        EXPECT_EQ(production->db("/maintenance"), Variant::object());
    }
    // The rest of the answer is well formed, so the text "7" alone makes the load fail: it is not
    // converted to a number, and the server stops as it does for a refused save.
    storage->queue("/load", Variant{{"generation", "7"}, {"data", Variant::object()}});
    EXPECT_TRUE(production->load_ledger().is_null()) << "a generation that is no number";
    EXPECT_EQ(tree->exit_code(), V45Production::EXIT_STORAGE_NOT_READY);
    EXPECT_FALSE(production->storage_ready());
}
