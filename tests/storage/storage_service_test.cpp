// The storage service in-process on a free loopback port: the ledger round trip, the generation fence,
// patches, saves of changed rows, the bearer check and the refusal of bad bodies.
#include "services/storage/storage_service.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

#include "engine/core/json.h"
#include "game/online/v9_world_journal.h"
#include "tests/support/ports.h"
#include "tests/support/storage_service.h"
#include "tests/support/test_env.h"

using engine::Variant;
using testing_env::storage_request;
using testing_env::StorageReply;

namespace {

// Runs the storage service on a thread of the test process and talks to it over HTTP, while a few
// tests call the store or open the database file directly. A save names the generation it was made
// from; when that is the current one the store takes the save and moves up by one, so the tests
// count generations from 0, the empty store. Expected ledgers are built in memory or by the game's
// journal replay and compared with what /load returns, order of keys included. Refused or failed
// saves are followed by a load that must show nothing changed.
constexpr const char* TOKEN = "t0ken-for-tests";

class StorageServiceTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Opens the store, binds a free port and only then starts the thread, so a database or port
    // that fails is reported on the test's own thread. A test may pass a smaller body limit than
    // the default.
    void start(size_t max_body = storage::MAX_BODY_BYTES) {
        // open() returns an error text, empty when it worked.
        ASSERT_EQ(store_.open(database()), "");
        service_ = std::make_unique<storage::StorageService>(store_, TOKEN, max_body);
        port_ = testing_env::free_tcp_port();
        ASSERT_TRUE(service_->bind(port_));
        thread_ = std::thread([this] { service_->serve(); });
    }
    // The order matters: stop() lets serve() return, join() waits until it has, and only then is
    // the service destroyed that the thread was using. A second call finds no service and does
    // nothing, so a test may stop early and TearDown still runs. The store is left alone; start()
    // opens it again.
    void stop() {
        if (service_ != nullptr) {
            service_->stop();
            thread_.join();
            service_.reset();
        }
    }
    void restart_with_cap(size_t max_body) {
        stop();
        start(max_body);
    }

    std::filesystem::path database() const { return dir_.path() / "storage.sqlite3"; }

    StorageReply get(const std::string& path) const {
        return storage_request(port_, std::string("Bearer ") + TOKEN, path);
    }
    StorageReply post(const std::string& path, const std::string& body) const {
        return storage_request(port_, std::string("Bearer ") + TOKEN, path, body);
    }
    static Variant json(const StorageReply& reply) {
        // Sets its own limits instead of the parser's defaults; the replies read here include a
        // ledger of ten thousand accounts.
        return engine::parse_json_or(reply.body, Variant(), {1u << 30, 80});
    }

    Variant load() const { return json(get("/load")); }
    // A save request; the answer as JSON (null when the status is not 200).
    Variant save(const Variant& request) const {
        const StorageReply reply = post("/save", engine::to_json(request));
        // A stale generation is not an error status: it is answered with 200 and ok false, so
        // those answers come through here. Null stands for a body that was refused or a save that
        // failed.
        return reply.status == 200 ? json(reply) : Variant();
    }
    // The three builders make the same envelope around a different key. A request must hold
    // exactly one of data, patch and changes; data is the whole ledger and replaces what is
    // stored.
    static Variant full(int64_t generation, const std::string& commit_id, const Variant& data) {
        return {{"data", data}, {"generation", generation}, {"commit_id", commit_id}};
    }
    // The body may hold accounts, each replacing the record of that id, and a world, which
    // replaces everything but the accounts.
    static Variant patch(int64_t generation, const std::string& commit_id, const Variant& body) {
        return {{"patch", body}, {"generation", generation}, {"commit_id", commit_id}};
    }
    // The changes may hold "rows", grouped by table with null for a row to remove, and "set",
    // which replaces top-level values whole.
    static Variant rows(int64_t generation, const std::string& commit_id, const Variant& changes) {
        return {{"changes", changes}, {"generation", generation}, {"commit_id", commit_id}};
    }

    testing_env::TempDir dir_;
    // Members are destroyed in reverse order: the service goes before the store it was given, and
    // the folder with the database goes last.
    storage::StorageStore store_;
    std::unique_ptr<storage::StorageService> service_;
    std::thread thread_;
    int port_ = 0;
};

// The ledger the game's journal replay makes of a ledger and change records: what a store of rows must load.
Variant replayed(Variant ledger, const std::vector<Variant>& changes) {
    std::string journal;
    for (const Variant& entry : changes) {
        // Records are joined in the order of the saves, which decides where new rows end up.
        journal += v9_journal::encode(entry);
    }
    const v9_journal::Replayed replay = v9_journal::replay(journal, ledger);
    // An entry that the replay skipped would leave the expected ledger short of a change, so the
    // count is checked before the result is relied on.
    EXPECT_EQ(replay.applied, static_cast<int>(changes.size()));
    // The replay changes its argument in place; the parameter is a copy, so the caller's ledger
    // stays as it was.
    return ledger;
}

// Runs SQL on the database beside the service's own connection (a test's trap or an older file's rows).
void run_sql(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before the message is freed; SQLite leaves the pointer null when nothing went wrong.
    const std::string reason = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked after the close, because a failed ASSERT returns at once and would leave the
    // connection open.
    ASSERT_EQ(status, SQLITE_OK) << reason;
}

// A ledger with keys on both sides of its accounts, and values JSON must carry unchanged.
Variant sample_ledger() {
    // "b0b" stands before "a11ce", so a load sorted by id would show. The empty object and array,
    // the fractions, the negative number and the non-ASCII name must all survive the trip through
    // JSON.
    return Variant{{"seed", 123456},
                   {"revision", 4},
                   {"accounts",
                    {{"b0b", {{"coins", 10}, {"pos", {-21.5, 1.0, 15.25}}, {"name", "Ștefan ✓"}}},
                     {"a11ce", {{"coins", 7}, {"inventory", {{"wood", 3}}}, {"hp", 99.125}}}}},
                   {"structures", {{"s1", {{"id", "wall"}, {"hp", 300}}}}},
                   {"claimed", Variant::object()},
                   {"v38_market", {{"serial", 0}, {"listings", Variant::object()}, {"log", Variant::array()}}}};
}

TEST_F(StorageServiceTest, AnEmptyStoreAnswersGenerationZeroAndAnEmptyLedger) {
    EXPECT_EQ(json(get("/health")), (Variant{{"ok", true}}));
    // Before the first save there is still a whole answer: an empty object for the ledger and an
    // empty text for the commit id, not nulls.
    const Variant loaded = load();
    EXPECT_EQ(loaded["generation"], 0);
    EXPECT_EQ(loaded["data"], Variant::object());
    EXPECT_EQ(loaded["commit_id"], "");
    EXPECT_EQ(json(get("/maintenance")), (Variant{{"maintenance", false}}));
}

TEST_F(StorageServiceTest, AFullSaveLoadsBackExactlyWithItsCommitId) {
    const Variant answer = save(full(0, "c0ffee", sample_ledger()));
    EXPECT_EQ(answer, (Variant{{"ok", true}, {"generation", 1}}));
    Variant loaded = load();
    // Ordered comparison: keys, accounts and their order come back as saved.
    EXPECT_EQ(loaded["data"], sample_ledger());
    EXPECT_EQ(loaded["generation"], 1);
    EXPECT_EQ(loaded["commit_id"], "c0ffee");

    // A second full save replaces everything, dropping the accounts it no longer holds.
    Variant smaller = {{"seed", 9}, {"accounts", {{"a11ce", {{"coins", 8}}}}}};
    EXPECT_EQ(save(full(1, "second", smaller))["generation"], 2);
    loaded = load();
    EXPECT_EQ(loaded["data"], smaller);
    EXPECT_EQ(loaded["commit_id"], "second");
}

TEST_F(StorageServiceTest, AStaleGenerationIsRefusedAndChangesNothing) {
    ASSERT_EQ(save(full(0, "first", sample_ledger()))["ok"], true);
    ASSERT_EQ(save(full(1, "second", sample_ledger()))["ok"], true);
    const Variant before = load();
    // The store is at 2, so 0 and 1 are behind it and 3 and 1000 ahead. Only an equal generation
    // is accepted.
    for (const int64_t stale : {0, 1, 3, 1000}) {
        SCOPED_TRACE(stale);
        const Variant answer = save(full(stale, "stale", {{"seed", 1}}));
        EXPECT_EQ(answer["ok"], false);
        // The refusal carries the store's generation and not the one that was sent.
        EXPECT_EQ(answer["generation"], 2);
        const Variant patched = save(patch(stale, "stale-patch", {{"accounts", {{"x", {{"coins", 1}}}}}}));
        EXPECT_EQ(patched["ok"], false);
        // Changes one account, adds another, removes and adds a world row and sets a value, so any
        // part applied in spite of the refusal would show in the load below.
        const Variant changed = save(rows(stale, "stale-rows",
                                          {{"rows",
                                            {{"accounts", {{"b0b", {{"coins", 0}}}, {"x", {{"coins", 1}}}}},
                                             {"structures", {{"s1", nullptr}, {"s2", {{"id", "door"}}}}}}},
                                           {"set", {{"revision", 99}}}}));
        EXPECT_EQ(changed["ok"], false);
        EXPECT_EQ(changed["generation"], 2);
        EXPECT_EQ(load(), before);
    }
    // The refused saves used up no generation: 2 is still current and leads to 3.
    EXPECT_EQ(save(full(2, "third", {{"seed", 1}}))["generation"], 3);
}

TEST_F(StorageServiceTest, APatchMergesAccountsAndReplacesTheWorldOnlyWhenItCarriesOne) {
    ASSERT_EQ(save(full(0, "base", sample_ledger()))["ok"], true);

    // The stored b0b also has a position and a name. The patch replaces the record and does not
    // merge it, so only the coins remain.
    const Variant changed_b0b = {{"coins", 11}};
    const Variant new_c = {{"coins", 1}};
    ASSERT_EQ(save(patch(1, "accounts-only", {{"accounts", {{"b0b", changed_b0b}, {"c", new_c}}}})),
              (Variant{{"ok", true}, {"generation", 2}}));
    Variant expected = sample_ledger();
    expected["accounts"]["b0b"] = changed_b0b;
    // An id that the store did not have goes after the existing accounts.
    expected["accounts"]["c"] = new_c;
    Variant loaded = load();
    EXPECT_EQ(loaded["data"], expected);
    EXPECT_EQ(loaded["commit_id"], "accounts-only");

    // Has no revision, so a world merged into the old one would still show it. The empty accounts
    // object sent with it must remove no account.
    const Variant world = {{"seed", 777}, {"structures", Variant::object()}};
    ASSERT_EQ(save(patch(2, "world", {{"accounts", Variant::object()}, {"world", world}}))["ok"], true);
    loaded = load();
    EXPECT_EQ(loaded["data"]["seed"], 777);
    EXPECT_FALSE(loaded["data"].contains("revision"));
    EXPECT_EQ(loaded["data"]["accounts"], expected["accounts"]);
    EXPECT_EQ(loaded["generation"], 3);
}

TEST_F(StorageServiceTest, SavedRowsLoadBackAsTheJournalReplayOfThemGives) {
    struct Case {
        const char* name;
        std::vector<const char*> changes; // one save each, in order
    };
    // Each text is the changes part of one save. In the case that removes s1 and adds it again,
    // the first save leaves only s2 and the second appends s1, so the order ends as s2, s1 and not
    // as it began.
    const std::vector<Case> cases = {
        {"an account changed keeps its place, a new one goes last",
         {R"({"rows":{"accounts":{"b0b":{"coins":12,"pos":[1.5,0.0,-2.0]},"c4rl":{"coins":1}}}})"}},
        {"an account removed", {R"({"rows":{"accounts":{"a11ce":null}}})"}},
        {"world rows changed, added and removed",
         {R"({"rows":{"structures":{"s1":{"id":"wall","hp":120},"s2":{"id":"door"}}}})",
          R"({"rows":{"structures":{"s1":null},"claimed":{"chest-3":{"by":"b0b"}}}})"}},
        {"a table the ledger lacked goes last",
         {R"({"rows":{"gathered":{"tree-9":1700000000}},"set":{"revision":5}})"}},
        {"values set whole, a table among them, then rows of another table",
         {R"({"set":{"revision":6,"v38_market":{"serial":2,"listings":{"l1":{"price":3}}}}})",
          R"({"rows":{"structures":{"s3":{"id":"door"}}}})"}},
        {"a row removed and added again goes last",
         {R"({"rows":{"structures":{"s1":null,"s2":{"id":"door"}}}})",
          R"({"rows":{"structures":{"s1":{"id":"wall"}}}})"}},
        {"every change of a request in one save",
         {R"({"rows":{"accounts":{"b0b":{"coins":3}},"structures":{"s2":{"id":"door"}},"raids":{"r1":{"boss":1}},
              "v44_rooms":{"room-1":{"owner":"b0b"}}},"set":{"revision":7}})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        // Every case starts from an empty store: start() makes the file anew and the generation is
        // 0 again.
        std::filesystem::remove(database());
        start();
        ASSERT_EQ(save(full(0, "base", sample_ledger()))["ok"], true);
        int64_t generation = 1;
        std::vector<Variant> saved;
        for (const char* text : c.changes) {
            // The same parsed value goes to the service and, later, to the replay, so the two
            // sides cannot differ in their input.
            saved.push_back(engine::parse_json_or(text, Variant()));
            const std::string commit_id = "rows-" + std::to_string(generation);
            ASSERT_EQ(save(rows(generation, commit_id, saved.back())),
                      (Variant{{"ok", true}, {"generation", generation + 1}}));
            // The next save must name the generation this one produced.
            ++generation;
        }
        const Variant loaded = load();
        // Ordered comparison: every table and row where the game's own replay puts it.
        EXPECT_EQ(loaded["data"], replayed(sample_ledger(), saved));
        EXPECT_EQ(loaded["generation"], generation);
        // A whole save after rows replaces them all.
        ASSERT_EQ(save(full(generation, "whole", sample_ledger()))["ok"], true);
        EXPECT_EQ(load()["data"], sample_ledger());
    }
}

TEST_F(StorageServiceTest, AStoreWrittenBeforeRowsWereKeptLoadsAsBeforeAndTakesRows) {
    // What an older service left: the world whole in one text, the accounts as rows, no world rows.
    Variant world = sample_ledger();
    // Copied out before the erase below, because the old layout keeps accounts apart from the
    // world text.
    const Variant accounts = world["accounts"];
    world.erase("accounts");
    // The value 2 in accounts_at is the place of "accounts" among the top-level keys, counted from
    // 0: seed, revision, accounts. The JSON is pasted between single quotes, which works because
    // the sample ledger has none in it.
    std::string sql = "INSERT INTO ledger_meta (id, generation, commit_id, world, accounts_at) VALUES (1, 4, 'old', " +
                      std::string("'") + engine::to_json(world) + "', 2);";
    int position = 0;
    // Numbers the accounts from 0 in ledger order, the order in which the load must return them.
    for (const auto& [id, record] : accounts.items()) {
        sql += "INSERT INTO accounts (id, position, record) VALUES ('" + id + "', " + std::to_string(position++) +
               ", '" + engine::to_json(record) + "');";
    }
    // Written through a second connection while the service runs; the next load must see it
    // without a restart.
    run_sql(database(), sql);
    Variant loaded = load();
    EXPECT_EQ(loaded["data"], sample_ledger());
    EXPECT_EQ(loaded["generation"], 4);

    // Both tables so far exist only inside the world text, so the save has to bring rows together
    // with a table that was stored whole.
    const Variant changes = {{"rows", {{"structures", {{"s2", {{"id", "door"}}}}}, {"claimed", {{"c", true}}}}}};
    ASSERT_EQ(save(rows(4, "rows", changes))["ok"], true);
    Variant expected = replayed(sample_ledger(), {changes});
    EXPECT_EQ(load()["data"], expected);

    // A table set whole is held whole again, and becomes rows once more when rows of it come.
    const Variant whole = {{"x", {{"id", "wall"}}}, {"z", {{"id", "gate"}}}};
    ASSERT_EQ(save(rows(5, "set", {{"set", {{"structures", whole}}}}))["ok"], true);
    ASSERT_EQ(save(rows(6, "rows", {{"rows", {{"structures", {{"y", {{"id", "door"}}}, {"x", nullptr}}}}}}))["ok"],
              true);
    // After the set the table is x, z; the rows then add y at the end and remove x, which leaves
    // z, y.
    expected["structures"] = {{"z", {{"id", "gate"}}}, {"y", {{"id", "door"}}}};
    EXPECT_EQ(load()["data"], expected);
}

TEST_F(StorageServiceTest, ASaveOfRowsThatFailsPartWayKeepsNothingOfIt) {
    struct Case {
        const char* name;
        // The two cases trap different tables, so a failure is met with account writes already
        // made and with world writes already made.
        const char* trap; // the table whose insert of id "boom" fails
        const char* changes;
    };
    const Case cases[] = {
        {"a world row fails after the accounts", "world_rows",
         R"({"rows":{"accounts":{"b0b":{"coins":500},"new":{"coins":1}},"structures":{"s1":null,"boom":{"id":"x"}}},
             "set":{"revision":50}})"},
        {"an account fails after the world rows", "accounts",
         R"({"rows":{"structures":{"s1":null,"s9":{"id":"x"}},"accounts":{"boom":{}}},"set":{"revision":50}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        std::filesystem::remove(database());
        start();
        ASSERT_EQ(save(full(0, "kept", sample_ledger()))["ok"], true);
        // In SQLite, ABORT undoes only the statement that failed and keeps the earlier ones of the
        // transaction. That the rest of the save disappears too is therefore up to the service,
        // which must roll back.
        run_sql(database(), std::string("CREATE TRIGGER trap BEFORE INSERT ON ") + c.trap +
                                " WHEN NEW.id = 'boom' BEGIN SELECT RAISE(ABORT, 'trapped'); END;");
        const Variant before = load();
        const StorageReply reply =
            post("/save", engine::to_json(rows(1, "cut", engine::parse_json_or(c.changes, Variant()))));
        // A failure of the store is 500, unlike the 400 for a body that is refused.
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(load(), before);
        // The store still takes the next save at the same generation.
        EXPECT_EQ(save(rows(1, "next", {{"set", {{"revision", 51}}}}))["generation"], 2);
    }
}

TEST_F(StorageServiceTest, APatchOnAnEmptyStoreMakesALedger) {
    ASSERT_EQ(save(patch(0, "p", {{"accounts", {{"a", {{"coins", 2}}}}}}))["ok"], true);
    // A patch without a world adds no other keys: the ledger is the accounts and nothing more.
    EXPECT_EQ(load()["data"], (Variant{{"accounts", {{"a", {{"coins", 2}}}}}}));
}

TEST_F(StorageServiceTest, IdsAndKeysWithQuotesRoundTrip) {
    // The quote would end an SQL literal if the id were pasted into a statement, so ids, keys,
    // values and commit ids must be bound as parameters.
    const std::string id = "o'brien\"); DROP TABLE accounts; --";
    const Variant ledger = {{"it's", "a \"world\""}, {"accounts", {{id, {{"name", "x'); DELETE FROM settings; --"}}}}}};
    ASSERT_EQ(save(full(0, "q'uote", ledger))["ok"], true);
    // Goes through the patch path as well, which has to find the stored account by the same id in
    // order to replace it.
    ASSERT_EQ(save(patch(1, "p'2", {{"accounts", {{id, {{"coins", 5}}}}}}))["ok"], true);
    Variant expected = ledger;
    expected["accounts"][id] = {{"coins", 5}};
    const Variant loaded = load();
    EXPECT_EQ(loaded["data"], expected);
    EXPECT_EQ(loaded["commit_id"], "p'2");
}

TEST_F(StorageServiceTest, TenThousandAccountsPassSaveAndLoad) {
    Variant ledger = {{"seed", 1}, {"accounts", Variant::object()}};
    for (int i = 0; i < 10000; ++i) {
        // As text, "account-10" sorts before "account-2", so at this size a load ordered by id
        // would not match the ledger's order.
        ledger["accounts"]["account-" + std::to_string(i)] = {{"coins", i}, {"seq", i * 3}, {"era", i % 6}};
    }
    ASSERT_EQ(save(full(0, "big", ledger))["ok"], true);
    EXPECT_EQ(load()["data"], ledger);
}

TEST_F(StorageServiceTest, StatusIsStoredAndReadBack) {
    // Null until a status has been posted.
    EXPECT_EQ(json(get("/status"))["status"], Variant());
    const Variant offline = {{"server", "SERVER OFFLINE"}, {"server_version", 83}};
    EXPECT_EQ(json(post("/status", engine::to_json(offline))), (Variant{{"ok", true}}));
    EXPECT_EQ(json(get("/status"))["status"], offline);
    // A status must be an object. The refused array leaves the stored status in place.
    EXPECT_EQ(post("/status", "[1]").status, 400);
    EXPECT_EQ(json(get("/status"))["status"], offline);
}

TEST_F(StorageServiceTest, MaintenanceFollowsTheStoredSwitch) {
    // Set on the store itself, not over HTTP, so the service must read the switch for each request
    // and not once at its start.
    ASSERT_TRUE(store_.set_maintenance(true));
    EXPECT_EQ(json(get("/maintenance")), (Variant{{"maintenance", true}}));
    ASSERT_TRUE(store_.set_maintenance(false));
    EXPECT_EQ(json(get("/maintenance")), (Variant{{"maintenance", false}}));
}

TEST_F(StorageServiceTest, EveryPathRefusesAMissingOrWrongBearer) {
    ASSERT_EQ(save(full(0, "kept", sample_ledger()))["ok"], true);
    struct Case {
        const char* name;
        std::optional<std::string> authorization;
    };
    const std::string token = TOKEN;
    // The prefix and the longer token catch a comparison that stops at the shorter of the two; the
    // others vary the header's form.
    const Case cases[] = {
        {"no header", std::nullopt},
        {"wrong token", "Bearer not-" + token},
        {"scheme without value", "Bearer"},
        {"scheme and a space", "Bearer "},
        {"token prefix", "Bearer " + token.substr(0, token.size() - 1)},
        {"token with more after it", "Bearer " + token + "x"},
        {"token without the scheme", token},
        {"other scheme", "Basic " + token},
    };
    for (const Case& c : cases) {
        // The unknown path must give 401 as well: the bearer is checked before the path, so a
        // caller without the token cannot learn which paths exist.
        for (const char* path : {"/health", "/load", "/maintenance", "/status", "/no-such-path"}) {
            SCOPED_TRACE(std::string(c.name) + " " + path);
            EXPECT_EQ(storage_request(port_, c.authorization, path).status, 401);
        }
        SCOPED_TRACE(c.name);
        // A well-formed save at the current generation, so the bearer is the only reason left to
        // refuse it.
        const std::string body = engine::to_json(full(1, "intruder", {{"seed", 0}}));
        EXPECT_EQ(storage_request(port_, c.authorization, "/save", body).status, 401);
        EXPECT_EQ(storage_request(port_, c.authorization, "/status", "{}").status, 401);
    }
    // The status codes alone would not show a save that was written and then answered with 401.
    EXPECT_EQ(load()["commit_id"], "kept");
    EXPECT_EQ(load()["data"], sample_ledger());
}

TEST_F(StorageServiceTest, BadSaveBodiesAreRefusedWithoutChangingTheStore) {
    // Brings the store to generation 1, the one that most bodies below name. A flaw that went
    // unnoticed would then be saved, not refused as stale.
    ASSERT_EQ(save(full(0, "kept", sample_ledger()))["ok"], true);
    const Variant before = load();
    std::string deep = R"({"generation":1,"commit_id":"d","data":{"k":)";
    // Eighty arrays inside the two objects that open the text.
    for (int i = 0; i < 80; ++i) {
        deep += "[";
    }
    deep += std::string(80, ']') + "}}";
    std::string many_tables = R"({"generation":1,"commit_id":"c","changes":{"rows":{)";
    // Runs up to and including 64, so there are 65 tables, each empty: the number of tables is
    // refused here, not the number of rows.
    for (int i = 0; i <= 64; ++i) {
        many_tables += (i > 0 ? ",\"t" : "\"t") + std::to_string(i) + "\":{}";
    }
    many_tables += "}}}";
    std::string many_rows = R"({"generation":1,"commit_id":"c","changes":{"rows":{"a":{)";
    // Table a gets 100001 rows and table b 100000, which makes 200001 in one request.
    for (int i = 0; i <= 100000; ++i) {
        many_rows += (i > 0 ? ",\"r" : "\"r") + std::to_string(i) + "\":1";
    }
    many_rows += R"(},"b":{)";
    for (int i = 0; i < 100000; ++i) {
        many_rows += (i > 0 ? ",\"r" : "\"r") + std::to_string(i) + "\":1";
    }
    many_rows += "}}}}";
    struct Case {
        const char* name;
        std::string body;
    };
    // The long names and ids are built at 65, 1025 and 200 characters. Valid JSON of the wrong
    // shape must be refused just as malformed text is, whichever of data, patch or changes holds
    // it.
    const Case cases[] = {
        {"empty", ""},
        {"malformed", R"({"generation":1,"commit_id":"c","data":{)"},
        {"array", R"([1,2])"},
        {"text", R"("save")"},
        {"invalid UTF-8", "{\"generation\":1,\"commit_id\":\"c\",\"data\":{\"k\":\"\xC3\x28\"}}"},
        {"lone surrogate escape", R"({"generation":1,"commit_id":"c","data":{"k":"\ud800"}})"},
        {"generation missing", R"({"commit_id":"c","data":{}})"},
        {"generation as text", R"({"generation":"1","commit_id":"c","data":{}})"},
        {"generation negative", R"({"generation":-1,"commit_id":"c","data":{}})"},
        {"generation fractional", R"({"generation":1.5,"commit_id":"c","data":{}})"},
        {"generation true", R"({"generation":true,"commit_id":"c","data":{}})"},
        {"commit id missing", R"({"generation":1,"data":{}})"},
        {"commit id a number", R"({"generation":1,"commit_id":7,"data":{}})"},
        {"commit id empty", R"({"generation":1,"commit_id":"","data":{}})"},
        {"commit id too long", R"({"generation":1,"commit_id":")" + std::string(200, 'a') + R"(","data":{}})"},
        {"neither data nor patch", R"({"generation":1,"commit_id":"c"})"},
        {"both data and patch", R"({"generation":1,"commit_id":"c","data":{},"patch":{}})"},
        {"data an array", R"({"generation":1,"commit_id":"c","data":[]})"},
        {"data accounts an array", R"({"generation":1,"commit_id":"c","data":{"accounts":[]}})"},
        {"data account not an object", R"({"generation":1,"commit_id":"c","data":{"accounts":{"a":5}}})"},
        {"patch an array", R"({"generation":1,"commit_id":"c","patch":[]})"},
        {"patch account not an object", R"({"generation":1,"commit_id":"c","patch":{"accounts":{"a":"x"}}})"},
        {"patch world an array", R"({"generation":1,"commit_id":"c","patch":{"world":[]}})"},
        {"patch world with accounts", R"({"generation":1,"commit_id":"c","patch":{"world":{"accounts":{}}}})"},
        {"data and changes", R"({"generation":1,"commit_id":"c","data":{},"changes":{}})"},
        {"patch and changes", R"({"generation":1,"commit_id":"c","patch":{},"changes":{}})"},
        {"changes an array", R"({"generation":1,"commit_id":"c","changes":[]})"},
        {"changes with another part", R"({"generation":1,"commit_id":"c","changes":{"rows":{},"drop":{}}})"},
        {"changed rows an array", R"({"generation":1,"commit_id":"c","changes":{"rows":[]}})"},
        {"a table's rows an array", R"({"generation":1,"commit_id":"c","changes":{"rows":{"structures":[]}}})"},
        {"a table without a name", R"({"generation":1,"commit_id":"c","changes":{"rows":{"":{}}}})"},
        {"a table with a long name",
         R"({"generation":1,"commit_id":"c","changes":{"rows":{")" + std::string(65, 't') + R"(":{}}}})"},
        {"a row with a long id", R"({"generation":1,"commit_id":"c","changes":{"rows":{"structures":{")" +
                                     std::string(1025, 'i') + R"(":{}}}}})"},
        {"a changed account not an object",
         R"({"generation":1,"commit_id":"c","changes":{"rows":{"accounts":{"a":5}}}})"},
        {"set an array", R"({"generation":1,"commit_id":"c","changes":{"set":[]}})"},
        {"set the accounts whole", R"({"generation":1,"commit_id":"c","changes":{"set":{"accounts":{}}}})"},
        {"set without a name", R"({"generation":1,"commit_id":"c","changes":{"set":{"":1}}})"},
        {"too many tables", many_tables},
        {"too many rows", many_rows},
        {"too deep", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StorageReply reply = post("/save", c.body);
        EXPECT_EQ(reply.status, 400);
        // A refusal still has a JSON body, so a caller can read ok without looking at the status
        // first.
        EXPECT_EQ(json(reply)["ok"], false);
    }
    // One load after all the cases covers the ledger, the generation and the commit id together.
    EXPECT_EQ(load(), before);
}

TEST_F(StorageServiceTest, BodiesOverTheCapAreRefused) {
    // A limit of 4096 bytes lets a small body go past it; the database is the same as before the
    // restart.
    restart_with_cap(4096);
    const Variant small = full(0, "small", {{"seed", 1}});
    ASSERT_EQ(save(small)["ok"], true);
    // The padding alone is 5000 bytes, and the generation is current, so size is the only thing
    // wrong with it.
    const std::string big = engine::to_json(full(1, "big", {{"pad", std::string(5000, 'x')}}));
    EXPECT_EQ(post("/save", big).status, 413);
    EXPECT_EQ(post("/status", big).status, 413);
    // Called without HTTP: save() must check the size itself and not leave that to the server in
    // front of it.
    EXPECT_EQ(service_->save(big).status, 413);
    EXPECT_EQ(load()["commit_id"], "small");
}

TEST_F(StorageServiceTest, TheDatabaseFilesAreUserOnly) {
    ASSERT_EQ(save(full(0, "c", sample_ledger()))["ok"], true);
    // SQLite keeps recent writes in the -wal file and its index in -shm, so ledger content can sit
    // outside the main file and the same mode has to hold there.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        const std::string file = database().string() + suffix;
        // The side files exist only while SQLite needs them, so one that is absent is passed over.
        if (::stat(file.c_str(), &info) == 0) {
            SCOPED_TRACE(file);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
    }
}

TEST_F(StorageServiceTest, TheDatabaseKeepsItsWriteAheadLog) {
    ASSERT_EQ(save(full(0, "c", sample_ledger()))["ok"], true);
    sqlite3* db = nullptr;
    // A second connection can ask for this because write-ahead mode is recorded in the database
    // file and is not a setting of the service's connection.
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(StorageStore, AnOlderFileOpenToOthersBecomesUserOnly) {
    testing_env::TempDir dir;
    const std::filesystem::path file = dir.path() / "storage.sqlite3";
    {
        // Creates the file and closes it again at the end of the block, so the open below meets an
        // existing database.
        storage::StorageStore store;
        ASSERT_EQ(store.open(file), "");
    }
    // Makes the file readable by everyone; opening it must narrow the mode again, not only
    // creating it.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    storage::StorageStore store;
    ASSERT_EQ(store.open(file), "");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(StorageStore, TheLedgerOutlivesTheConnection) {
    testing_env::TempDir dir;
    const std::filesystem::path file = dir.path() / "storage.sqlite3";
    {
        storage::StorageStore store;
        ASSERT_EQ(store.open(file), "");
        // Saves through the store directly, with no service running, and the store is destroyed
        // right after.
        ASSERT_EQ(store.save_full(0, "c1", sample_ledger()).outcome, storage::StorageStore::Outcome::committed);
    }
    storage::StorageStore store;
    ASSERT_EQ(store.open(file), "");
    const storage::StorageStore::Loaded loaded = store.load();
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.generation, 1);
    // The store hands the ledger out as JSON text, so it is parsed before the comparison.
    EXPECT_EQ(engine::parse_json_or(loaded.data, Variant()), sample_ledger());
}

} // namespace
