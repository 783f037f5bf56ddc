// Over a ledger of many accounts, a login, a disconnect, a checkpoint and the autosave write only the accounts
// they touched: one journal entry on the test server (its snapshot stays as it was), one save of rows in production,
// and a write that fails turns the login away with everything put back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/net/multiplayer.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"
#include "tests/game_online/auth_host.h"
#include "tests/support/fake_storage.h"

using engine::Variant;
using testing_env::device_token;

namespace {

// Enough accounts that a whole-ledger write could not pass for a write of one account. The loop
// index becomes an account's coins, so the count has to stay above 3 for the "seeded 3" check
// further down.
constexpr int SEEDED = 300;
constexpr int PEER = 2;

// A missing file reads as empty text, so a journal not yet created serves as a valid "before"
// state.
std::string read_bytes(const std::filesystem::path& file) {
    std::string bytes;
    if (engine::file_exists(file)) {
        engine::read_file(file, bytes);
    }
    return bytes;
}

// Anything that is not an object gives an empty set, so a save without account rows fails the set
// comparison instead of needing a check of its own.
std::set<std::string> keys_of(const Variant& table) {
    std::set<std::string> out;
    if (table.is_object()) {
        for (const auto& [key, value] : table.items()) {
            out.insert(key);
        }
    }
    return out;
}

class RowsWriteTest : public testing_env::AuthTest {
protected:
    // Created for both modes, but only a live seed attaches it to the world. In the file cases its
    // ledger must simply stay as it was.
    const std::shared_ptr<testing_env::FakeStorage> storage = std::make_shared<testing_env::FakeStorage>();

    // Many played accounts besides the one under test, all in the snapshot (or the storage) before it starts.
    void seed(bool live) {
        for (int i = 0; i < SEEDED; ++i) {
            world->accounts[engine::sha256_hex("seeded " + std::to_string(i))] =
                Variant{{"coins", i}, {"seq", 0}, {"era", 0}};
        }
        // Token 1 is the known account. Token 2 is left out on purpose, which is what makes a
        // login with it a first login.
        world->accounts[id(1)] = world->new_account();
        world->accounts[id(1)]["coins"] = 7;
        if (live) {
            storage->attach(*production);
        }
        // This whole save is the baseline the later writes are measured against, and with live set
        // it must come after attach to land in the storage. A failed ASSERT only leaves seed, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(world->persist()) << "the session's whole save";
        // Without this the baseline save would be read by written_accounts as one of the step's
        // own writes.
        storage->clear_calls();
    }
    static std::string id(int token) { return engine::sha256_hex(device_token(token)); }
    // The accounts the writes since `journal_before` or the storage's last clear stored.
    std::set<std::string> written_accounts(bool live, const std::string& journal_before) const {
        if (live) {
            std::set<std::string> out;
            // The account ids of all saves are merged. That there was just one save is checked
            // through the persists counter.
            for (const auto& save : storage->calls("/save")) {
                EXPECT_FALSE(save.body.contains("data")) << "no whole save";
                const auto ids = keys_of(engine::field(engine::field(save.body["changes"], "rows"), "accounts"));
                out.insert(ids.begin(), ids.end());
            }
            return out;
        }
        const std::string journal = read_bytes(V9World::journal_path());
        EXPECT_EQ(journal.compare(0, journal_before.size(), journal_before), 0) << "appended, never rewritten";
        // The entry is replayed into an empty ledger, so the accounts found afterwards are those
        // the entry itself carries.
        Variant appended{{"accounts", Variant::object()}};
        const auto replayed = v9_journal::replay(std::string_view(journal).substr(journal_before.size()), appended);
        EXPECT_EQ(replayed.stopped, "");
        EXPECT_EQ(replayed.applied, 1) << "one entry";
        return keys_of(appended["accounts"]);
    }
    // What a restart finds for an account.
    Variant stored(bool live, const std::string& account) const {
        // The snapshot's bytes must not change in a step, so in file mode the new value can be
        // found here only by way of the journal.
        return live ? storage->ledger()["accounts"][account] : on_disk(main_file())["accounts"][account];
    }
};

// The two logins run the same code and differ only in the token: 2 is unknown to the ledger, 1 was
// seeded.
enum class Step { FirstLogin, ReturningLogin, Disconnect, Autosave, Checkpoint };

struct MovedPath {
    const char* name;
    bool live;
    Step step;
    // The account it must write, and a field of it the step set.
    int token;
    const char* field;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const MovedPath& c, std::ostream* out) {
    *out << c.name;
}

class RowsWrite : public RowsWriteTest, public ::testing::WithParamInterface<MovedPath> {
protected:
    // Drives one step through the entry point the server itself uses: a login, the disconnect
    // signal, a network packet or passing frames. None of them calls persist directly.
    void run(Step step) {
        switch (step) {
        case Step::FirstLogin:
        case Step::ReturningLogin:
            arrive(PEER);
            login(PEER, device_token(step == Step::FirstLogin ? 2 : 1));
            break;
        case Step::Disconnect:
            arrive(PEER);
            // Binding the peer by hand skips the login, whose own write would break the count of
            // one.
            world->peer_accounts[PEER] = id(1);
            // Differs from the seeded 7, so the stored value shows whether this change was
            // written.
            world->accounts[id(1)]["coins"] = 99;
            network->multiplayer.peer_disconnected.emit(PEER);
            break;
        case Step::Checkpoint: {
            arrive(PEER);
            world->peer_accounts[PEER] = id(1);
            world->accounts[id(1)]["position"] = Variant::array({6, 1, 6});
            // The call is encoded and delivered as a packet from the peer, so it passes through
            // the network's dispatch rather than straight into the method.
            const auto packet = engine::net::encode_call("V9World", "_checkpoint", Variant::array());
            network->multiplayer.deliver(PEER, 0, packet.data(), packet.size());
            break;
        }
        case Step::Autosave:
            arrive(PEER);
            world->peer_accounts[PEER] = id(1);
            world->accounts[id(1)]["position"] = Variant::array({5, 1, 5});
            // The clock moves before each one-second frame. The ten seconds together must produce
            // exactly one write: a second autosave in that span would fail the test too.
            for (int second = 0; second < 10; ++second) {
                clock->advance_usec(1'000'000);
                tree->step(1.0);
            }
            break;
        }
    }
};

TEST_P(RowsWrite, WritesOnlyTheAccountsItTouched) {
    const MovedPath& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(seed(c.live));
    const std::string snapshot = read_bytes(main_file());
    const std::string journal = read_bytes(V9World::journal_path());
    const int writes = world->persists;

    run(c.step);

    // The counter was read after seeding, so the difference belongs to the step alone, arrival of
    // the peer included.
    EXPECT_EQ(world->persists, writes + 1) << "one durable write";
    EXPECT_EQ(written_accounts(c.live, journal), std::set<std::string>{id(c.token)});
    EXPECT_EQ(read_bytes(main_file()), snapshot) << "the snapshot is not rewritten";
    // Compared with the account in memory because some fields, such as a new account's secret,
    // have no value known beforehand. For the disconnect case both sides are 99.
    EXPECT_EQ(stored(c.live, id(c.token))[c.field], world->accounts[id(c.token)][c.field]);
    EXPECT_EQ(stored(c.live, engine::sha256_hex("seeded 3"))["coins"], 3) << "the others stay stored";
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ledger, RowsWrite,
    ::testing::Values(MovedPath{"test_first_login", false, Step::FirstLogin, 2, "v42_resume_secret"},
                      MovedPath{"test_returning_login", false, Step::ReturningLogin, 1, "position"},
                      MovedPath{"test_disconnect", false, Step::Disconnect, 1, "coins"},
                      MovedPath{"test_autosave", false, Step::Autosave, 1, "position"},
                      MovedPath{"test_checkpoint", false, Step::Checkpoint, 1, "position"},
                      MovedPath{"production_first_login", true, Step::FirstLogin, 2, "v42_resume_secret"},
                      MovedPath{"production_returning_login", true, Step::ReturningLogin, 1, "position"},
                      MovedPath{"production_autosave", true, Step::Autosave, 1, "position"},
                      MovedPath{"production_checkpoint", true, Step::Checkpoint, 1, "position"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedLogin {
    const char* name;
    bool live;
    int token;
};
void PrintTo(const FailedLogin& c, std::ostream* out) {
    *out << c.name;
}

class FailedRowsWrite : public RowsWriteTest, public ::testing::WithParamInterface<FailedLogin> {};

// A login whose write fails is turned away with its account and the market as they were, and nothing stored.
TEST_P(FailedRowsWrite, StopsTheLoginAndUndoesIt) {
    const FailedLogin& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(seed(c.live));
    const Variant accounts_before = world->accounts;
    const Variant market_before = world->v38_market;
    const std::string journal = read_bytes(V9World::journal_path());
    const Variant storage_before = storage->ledger();
    if (c.live) {
        // The next save is answered with status 500 and an empty body.
        storage->queue("/save", 500, "");
    } else {
        // Refusing at whatever step asks first makes the verified file write fail without touching
        // the disk's permissions.
        world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    }
    arrive(PEER);
    login(PEER, device_token(c.token));
    // Cleared before the checks so that the fault covers the login and nothing after it.
    world->persist_faults.at_step = nullptr;

    EXPECT_EQ(last_refusal(PEER), "Autentificare oprită. Salvarea serverului nu este disponibilă.");
    EXPECT_FALSE(bound(PEER));
    // For token 2 this means the new account is gone again. For token 1 it means every field the
    // login changed has its old value.
    EXPECT_EQ(world->accounts, accounts_before);
    EXPECT_EQ(world->v38_market, market_before);
    EXPECT_EQ(read_bytes(V9World::journal_path()), journal);
    EXPECT_EQ(storage->ledger(), storage_before);
    // The profile may go out only after the write has succeeded, or the client would hold a state
    // the server has dropped.
    EXPECT_TRUE(world->profiles_sent.empty());
}

INSTANTIATE_TEST_SUITE_P(Ledger, FailedRowsWrite,
                         ::testing::Values(FailedLogin{"test_new_account", false, 2},
                                           FailedLogin{"test_returning", false, 1},
                                           FailedLogin{"production_new_account", true, 2},
                                           FailedLogin{"production_returning", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
