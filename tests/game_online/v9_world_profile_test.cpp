// The profile push: what the server puts into an account's profile and to whom it goes, the client's checks
// before it takes one and what it copies into the online save state, and the dispatcher of deferred profiles.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/config_file.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_profile_standin.h"
#include "game/arena/v68_arena_standin.h"
#include "game/arena/v68_arena_weapons_standin.h"
#include "game/courses/v23_obby_standin.h"
#include "game/districts/v33_content_standin.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_items.h"
#include "game/items/v61_gear.h"
#include "game/online/v71_durable.h"
#include "game/online/v7_network_rules.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/game_online/profile_host.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::BOB;
using testing_env::ProfileHostTest;

// A profile of ALICE's session on this host, as the client checks it.
Variant well_shaped(const std::string& epoch, int64_t serial, int64_t seq) {
    // Ids, shapes, epoch and serial here are ones the client accepts, so a test changes one field
    // at a time and knows that field decided the outcome. The owner is named by the first eight
    // characters of the account id, both at the top and inside the session record.
    return Variant{{"player_id", ALICE.substr(0, 8)},
                   {"v64_session", {{"peer_id", 1}, {"player_id", ALICE.substr(0, 8)}}},
                   {"inventory", {{"wood", 1}}},
                   {"gear", Variant::object()},
                   {"equipped", Variant::object()},
                   {"weapons", Variant::array({"sword"})},
                   {"seq", seq},
                   {"coins", 1},
                   {"v42_server_epoch", epoch},
                   {"v42_profile_serial", serial}};
}

// ------------------------------------------------------------------------------------------- the record

TEST_F(ProfileHostTest, TheProfileDropsPrivateHistoryAndCarriesTheServerFacts) {
    // Each key is planted in the account first; without that, its absence from the profile would
    // pass even if nothing were removed.
    for (const std::string_view key : V9World::PROFILE_REMOVED) {
        account()[std::string(key)] = Variant{{"kept", 1}};
    }
    // Mana is set on the network row alone. Finding 42.5 in the profile and also in the account
    // shows that sending copies the row's value into both.
    network->players[OWN]["mana"] = 42.5;
    world->_send_profile(OWN);
    ASSERT_TRUE(world->profile_ready);
    const Variant& p = world->profile;
    // Removal must work on a copy: the keys go from the profile, while the ledger's account keeps
    // its history.
    for (const std::string_view key : V9World::PROFILE_REMOVED) {
        EXPECT_FALSE(engine::has_field(p, key)) << key;
        EXPECT_TRUE(engine::has_field(account(), key)) << key << " stays in the account";
    }
    EXPECT_EQ(p["v42_server_epoch"], world->server_epoch);
    EXPECT_EQ(world->server_epoch.size(), 32u);
    // The serial is raised before it is stamped, so the first profile carries 1. That leaves 0
    // free to mean that no serial was given, as the receipt cases below use it.
    EXPECT_EQ(p["v42_profile_serial"], 1);
    EXPECT_EQ(p["mana"], 42.5);
    EXPECT_EQ(account()["mana"], 42.5) << "the account takes the row's mana too";
    EXPECT_EQ(p["v53_campaign_mode"], "personal");
    EXPECT_EQ(p["server_capacity"], 100);
    EXPECT_EQ(p["v64_session"]["peer_id"], OWN);
    EXPECT_EQ(p["v64_session"]["player_id"], ALICE.substr(0, 8));
    EXPECT_EQ(p["v64_session"]["session_id"], tree->service<V64Sessions>().slots[OWN].session_id);
    EXPECT_EQ(world->profiles_sent, std::vector<int>{OWN});
}

// The serial belongs to the server world, not to a peer: it goes 1 for OWN, 2 for peer 7, 3 for
// OWN. A client may therefore see gaps, and may only ask that the number rises.
TEST_F(ProfileHostTest, OneSerialCountsEveryProfileOfTheProcess) {
    bind(7, BOB);
    world->_send_profile(OWN);
    world->_send_profile(7); // built, but peer 7 is not connected, so nothing goes out
    world->_send_profile(OWN);
    // The profile held here is OWN's last one. The send to peer 7 used up serial 2 without
    // replacing it.
    EXPECT_EQ(world->profile["v42_profile_serial"], 3);
    EXPECT_EQ(world->profiles_sent, (std::vector<int>{OWN, 7, OWN}));
}

// Two reasons for sending nothing are told apart: an account with a commit still waiting is
// remembered and served later, while a peer without an account is dropped.
TEST_F(ProfileHostTest, BlockedAndUnboundPeersGetNoProfile) {
    auto* durable = tree->find<V71Durable>();
    // An entry queued for ALICE holds back her profile until it is confirmed, so that she is not
    // told of changes that are not stored yet.
    ASSERT_TRUE(durable->enqueue({ALICE}, [] {}));
    world->_send_profile(OWN);
    world->_send_profile(9);
    EXPECT_FALSE(world->profile_ready);
    // A refused send takes no serial and leaves no entry in the sent list; the check for blocked
    // peers comes before any building.
    EXPECT_EQ(world->profile_serial, 0);
    EXPECT_TRUE(world->profiles_sent.empty());
    EXPECT_EQ(battle->combat_profiles, std::set<int>{OWN}) << "only the blocked peer is owed one";

    // Confirming up to the watermark covers the one entry queued above, which lifts the block on
    // ALICE. The send itself waits for the next dispatch.
    durable->confirm(durable->watermark());
    world->dispatch_deferred_profiles();
    EXPECT_TRUE(world->profile_ready) << "the deferred profile goes out once the commit is stored";
    EXPECT_TRUE(battle->combat_profiles.empty());
}

// The account holds wood but no copper, and copper is a listed material, so the profile fills it
// in as 0. The held special weapon becomes the current weapon and is appended to the owned ones.
TEST_F(ProfileHostTest, TheInventoryListsEveryPresentMaterialAndAHeldSpecialWeaponLeads) {
    QNV33Content::ITEMS = {"copper", "wood"};
    QNV68ArenaWeapons::IDS = {"v68_railgun"};
    V68Arena::active_weapon = "v68_railgun";
    account()["v49_battle"] = Variant{{"v68_held", "v68_railgun"}};
    const Variant p = world->build_profile(OWN, account());
    // These lists and the active weapon are statics shared by the whole process, so they are
    // emptied as soon as the profile is built; left filled, they would change what later tests
    // see.
    QNV33Content::ITEMS.clear();
    QNV68ArenaWeapons::IDS.clear();
    V68Arena::active_weapon.clear();
    EXPECT_EQ(p["inventory"], (Variant{{"wood", 80}, {"copper", 0}}));
    EXPECT_EQ(p["weapon"], "v68_railgun");
    EXPECT_EQ(p["weapons"], Variant::array({"sword", "bow", "v68_railgun"}));
    // The special weapon is added to the profile's list only. If the account's list grew too, a
    // weapon held for a while would turn into one that is owned.
    EXPECT_EQ(account()["weapons"], Variant::array({"sword", "bow"}));
}

// Each secret is one digit repeated 64 times, so a plain text search of the whole profile finds it
// at any depth, the roster rows included.
TEST_F(ProfileHostTest, AResumeSecretTravelsOnlyInItsOwnersProfile) {
    account()["v42_resume_secret"] = std::string(64, '7');
    bind(7, BOB);
    account(BOB)["v42_resume_secret"] = std::string(64, '9');
    // Both on the lava course, so each shows in the other's roster.
    for (const std::string& id : {ALICE, BOB}) {
        // These six fields put an account into the current course form, the one from which roster
        // rows are read directly.
        account(id).update(Variant{{"v23_run", {{"version", 24}, {"status", "running"}}},
                                   {"v23_best", 0},
                                   {"v24_course_schema", 24},
                                   {"v25_sky_run", Variant::object()},
                                   {"v25_sky_best", 0},
                                   {"v24_return", {{"id", "obby"}}}});
    }
    const std::string bobs = engine::to_json(world->build_profile(7, account(BOB)));
    EXPECT_EQ(bobs.find(std::string(64, '7')), std::string::npos);
    // BOB's own secret must be found by the same search; this shows that the search works and that
    // the miss on ALICE's is a real one.
    EXPECT_NE(bobs.find(std::string(64, '9')), std::string::npos);
    // Two rows prove that ALICE's account was read for BOB's roster. Without this, her secret
    // could be missing merely because she was not listed.
    EXPECT_EQ(world->build_profile(7, account(BOB))["v24_roster"].size(), 2u);
}

// Three outcomes are possible: a row made from the account, an empty roster when the run's status
// is not one of the course's, or the course's own roster when a field is not in the current form.
TEST_F(ProfileHostTest, RostersComeFromTheAccountsUnlessOneHoldsAnOlderRun) {
    auto* obby = tree->add_autoload(std::make_unique<V23Obby>());
    // The course's roster is a marker row that no account could produce, so the expected value
    // tells which of the two sources was used.
    obby->roster = Variant::array({Variant{{"from", "course"}}});
    network->players[OWN]["display_name"] = "Ana";
    // Baseline for every case: a change replaces one top-level field of it, and a null erases that
    // field.
    const Variant current{{"v23_run", {{"version", 24}, {"status", "boss"}, {"checkpoint", 3}}},
                          {"v23_best", 10},
                          {"v24_course_schema", 24},
                          {"v25_sky_run", Variant::object()},
                          {"v25_sky_best", 0},
                          {"v24_return", {{"id", "obby"}}}};
    struct Case {
        const char* name;
        Variant changes;
        Variant expected;
    };
    // The name comes from the network row and the checkpoint from the run. The run has neither
    // lives nor ready, so 5 and false are the values filled in.
    const Variant own_row = Variant::array({Variant{
        {"peer", OWN}, {"name", "Ana"}, {"checkpoint", 3}, {"lives", 5}, {"status", "boss"}, {"ready", false}}});
    const Variant from_course = Variant::array({Variant{{"from", "course"}}});
    const std::vector<Case> cases{
        {"current form", Variant::object(), own_row},
        {"a status outside the course's", {{"v23_run", {{"version", 24}, {"status", "left"}}}}, Variant::array()},
        {"no best time", {{"v23_best", nullptr}}, from_course},
        {"an older schema", {{"v24_course_schema", 23}}, from_course},
        {"a lava run of another version", {{"v23_run", {{"version", 23}, {"status", "boss"}}}}, from_course},
        {"a return ticket that is no record", {{"v24_return", "obby"}}, from_course},
        {"a sky run without lives", {{"v25_sky_run", {{"checkpoint", 1}}}}, from_course},
        {"an escape run without ready",
         {{"v30_escape_run", {{"status", "run"}, {"checkpoint", 0}, {"lives", 1}}}},
         from_course},
    };
    // The account written by one case is the start of the next. Laying the baseline over it
    // restores its six fields, even an erased one, but a field outside them would stay; the escape
    // run is such a field, and its case comes last.
    for (const Case& c : cases) {
        Variant a = account();
        a.update(current);
        for (const auto& [key, value] : c.changes.items()) {
            if (value.is_null()) {
                a.erase(key);
            } else {
                a[key] = value;
            }
        }
        world->accounts[ALICE] = a;
        EXPECT_EQ(world->build_profile(OWN, account())["v24_roster"], c.expected) << c.name;
    }
}

// ------------------------------------------------------------------------------------------- the receipt

TEST_F(ProfileHostTest, OnlyAWellShapedNewerProfileOfThisSessionIsTaken) {
    struct Case {
        const char* name;
        Variant changes;
        bool taken;
    };
    // The profile already held has epoch f1, serial 5 and seq 3. Serial 6 passes, 5 and 4 do not;
    // under epoch f2 counting starts anew, so 1 passes; without a serial, the seq decides and an
    // equal one is enough. The shape and identity cases carry serial 6, which would pass by
    // itself, so only the changed field can cause the refusal.
    const std::vector<Case> cases{
        {"a higher serial", {{"v42_profile_serial", 6}}, true},
        {"an equal serial", Variant::object(), false},
        {"a lower serial", {{"v42_profile_serial", 4}}, false},
        {"a new epoch with serial 1", {{"v42_server_epoch", "f2"}, {"v42_profile_serial", 1}}, true},
        {"a higher serial with a lower seq", {{"v42_profile_serial", 6}, {"seq", 2}}, false},
        {"no serial and the same seq", {{"v42_profile_serial", 0}}, true},
        {"an inventory list", {{"v42_profile_serial", 6}, {"inventory", Variant::array()}}, false},
        {"no gear", {{"v42_profile_serial", 6}, {"gear", nullptr}}, false},
        {"equipped as text", {{"v42_profile_serial", 6}, {"equipped", "x"}}, false},
        {"weapons as a record", {{"v42_profile_serial", 6}, {"weapons", Variant::object()}}, false},
        {"a seq as text", {{"v42_profile_serial", 6}, {"seq", "3"}}, false},
        {"another peer's session", {{"v42_profile_serial", 6}, {"v64_session", {{"peer_id", 2}}}}, false},
        {"another player", {{"v42_profile_serial", 6}, {"player_id", "someone"}}, false},
    };
    for (const Case& c : cases) {
        // Back to a client that holds nothing. After the first case the accepted serial is 6, and
        // the baseline with serial 5 would be refused as stale.
        world->profile_ready = false;
        world->profile_epoch.clear();
        world->accepted_serial = 0;
        world->_profile(well_shaped("f1", 5, 3));
        ASSERT_TRUE(world->profile_ready) << c.name;
        Variant next = well_shaped("f1", 5, 3);
        // Coins mark which profile is held: 1 for the baseline, 2 for the one offered now.
        next["coins"] = 2;
        for (const auto& [key, value] : c.changes.items()) {
            if (value.is_null()) {
                next.erase(key);
            } else {
                next[key] = value;
            }
        }
        int received = 0;
        // Connected after the baseline so that only the offered profile is counted, and
        // disconnected again because the counter ends with this round of the loop. A refused
        // profile must not raise the signal.
        auto connection = world->profile_received.connect([&received] { ++received; });
        world->_profile(next);
        world->profile_received.disconnect(connection);
        EXPECT_EQ(world->profile["coins"], c.taken ? 2 : 1) << c.name;
        EXPECT_EQ(received, c.taken ? 1 : 0) << c.name;
    }
}

// The starting state differs from the profile in every value it shares with it, so each match
// below must come from the push.
TEST_F(ProfileHostTest, TheSessionStateTakesTheConfirmedAccount) {
    game->state = Variant{{"era", 0}, {"weapon", "axe"}, {"inventory", {{"wood", 3}}}};
    game->paused = true;
    Variant p = well_shaped("f1", 1, 0);
    // Two values are made to be corrected on the way in: the hammer is not among the owned
    // weapons, so the state gets the sword, and 40 learned spells end up as 7.
    p.update(Variant{{"era", 4},
                     {"position", Variant::array({1, 2, 3})},
                     {"gear", {{"helmet", 1}}},
                     {"weapons", Variant::array({"bow"})},
                     {"weapon", "hammer"},
                     {"coins", 77},
                     {"xp", 12},
                     {"learned_spells", 40},
                     {"v42_resume_secret", "r1"}});
    world->_profile(p);
    const Variant& s = game->state;
    EXPECT_EQ(s["inventory"], p["inventory"]);
    EXPECT_EQ(s["coins"], 77);
    EXPECT_EQ(s["v15_gear"], p["gear"]);
    EXPECT_EQ(s["weapons"], Variant::array({"bow"}));
    EXPECT_EQ(s["weapon"], "sword") << "a weapon the account does not own";
    EXPECT_EQ(s["learned_spells"], 7);
    EXPECT_EQ(s["era"], 4) << "no world is live, so the profile's place is taken";
    EXPECT_EQ(s["position"], Variant::array({1, 2, 3}));
    EXPECT_EQ(network->connection_status, "Conectat");
    EXPECT_FALSE(game->paused) << "no menu is open as the session comes up";
    EXPECT_EQ(world->held_resume(), "r1");

    // Serial 2 makes this profile acceptable; were it refused as stale, the secret would be kept
    // for the wrong reason.
    Variant later = well_shaped("f1", 2, 0);
    world->_profile(later);
    EXPECT_EQ(world->held_resume(), "r1") << "a profile without a secret keeps the one held";
}

// During a local match the state's weapons and inventory belong to the match, so a profile may
// bring progress but must not overwrite them.
TEST_F(ProfileHostTest, AnArenaMatchTakesLevelAndXpButNotTheEquipment) {
    game->state = Variant{{"inventory", {{"wood", 3}}}, {"weapons", Variant::array({"axe"})}, {"level", 1}};
    tree->find<V10Arena>()->local_active = true;
    Variant p = well_shaped("f1", 1, 0);
    p.update(Variant{{"xp", 5000}, {"level", 9}, {"weapons", Variant::array({"bow"})}, {"coins", 9}});
    world->_profile(p);
    EXPECT_EQ(game->state["xp"], 5000);
    EXPECT_EQ(game->state["level"], 9);
    EXPECT_EQ(game->state["inventory"], (Variant{{"wood", 3}}));
    EXPECT_EQ(game->state["weapons"], Variant::array({"axe"}));
    // The state had no coins before, so the field must still be absent, not merely unequal to 9.
    EXPECT_FALSE(engine::has_field(game->state, "coins"));
}

// The name is written to a text file of keys and values. A line break kept in it would start a new
// line there, and "role=admin" would be read back as a key of its own.
TEST_F(ProfileHostTest, AServerNameIsCleanedIntoOneProfileValue) {
    Variant p = well_shaped("f1", 1, 0);
    p["display_name"] = "Ana\nrole=admin";
    world->_profile(p);
    EXPECT_EQ(game->player_name, "Anarole=admin");
    engine::ConfigFile saved;
    // An empty string is the success result of load; reading the file back tests what was really
    // stored, not just the name in memory.
    ASSERT_EQ(saved.load(engine::user_path(Game::PROFILE)), "");
    EXPECT_EQ(saved.sections(), std::vector<std::string>{"player"});
    EXPECT_EQ(saved.get_value("player", "name"), "Anarole=admin");
    // A split-off line could land in the player section or outside any section, so both places are
    // checked.
    EXPECT_FALSE(saved.has_section_key("player", "role"));
    EXPECT_FALSE(saved.has_section_key("", "role"));
}

// Three pushes, one notice: the first only records event e1, the second repeats e1 and stays
// silent, the third brings e2 and is announced.
TEST_F(ProfileHostTest, ANewDropShowsItsRewardOnceAfterJoining) {
    std::vector<std::string> said;
    game->notice.connect([&said](const std::string& text, const std::string&) { said.push_back(text); });
    Variant p = well_shaped("f1", 1, 0);
    p["v61_last_drop"] = Variant{{"event", "e1"}, {"id", "v61_astral_blade_2"}};
    world->_profile(p); // joining: the drop is old news
    // The same profile with a higher serial, so it is taken and the silence comes from the
    // unchanged event, not from a refusal.
    p["v42_profile_serial"] = 2;
    world->_profile(p);
    p["v42_profile_serial"] = 3;
    p["v61_last_drop"] = Variant{{"event", "e2"}, {"id", "crown"}};
    world->_profile(p);
    EXPECT_EQ(said, std::vector<std::string>{"EVENT REWARD • crown"});
}

TEST_F(ProfileHostTest, TheServersEventDropIsNamedInItsOwnersReceipt) {
    // Without this first push the drop would arrive with the joining profile and be passed over as
    // old.
    world->_send_profile(OWN); // joining
    std::vector<std::string> said;
    game->notice.connect([&said](const std::string& text, const std::string&) { said.push_back(text); });
    account()["level"] = 72;
    // ALICE's score of 99 stands against ten owners with 10 each, all at level 72 and 30 seconds,
    // so she leads the list by a wide margin.
    Variant rows = Variant::array({Variant{{"owner", ALICE}, {"score", 99.0}, {"seconds", 30.0}}});
    for (int i = 0; i < 10; ++i) {
        const std::string owner = "o" + std::to_string(i);
        world->accounts[owner] = Variant{{"level", 72}, {"gear", Variant::object()}, {"weapons", {"sword"}}};
        rows.push_back(Variant{{"owner", owner}, {"score", 10.0}, {"seconds", 30.0}});
    }
    const Variant config{{"v61_event_drop_chance", 1.0}};
    // A chance of 1.0 and a byte source that repeats one value take the luck out of the drop. The
    // context points at the world's own accounts, so the drop is in the ledger when the next
    // profile is built from it.
    const QNV61Gear::DropContext ctx{true, &world->accounts, &config, [](size_t n) { return std::string(n, '\x07'); }};
    const std::string item = engine::text_field(QNV61Gear::event_drop(ctx, "nexus:e1", rows, 1'800'000'000), "item");
    ASSERT_FALSE(item.empty());
    world->_send_profile(OWN);
    // The drop is told by its shown name: a blade's from the weapons, a piece's from the catalogue.
    const std::string name = item.starts_with("v61_astral_blade_")
                                 ? engine::text_field(game->data["weapons"][item], "name")
                                 : engine::text_field(QNV15Equipment::row(item), "name");
    ASSERT_FALSE(name.empty()) << item;
    EXPECT_EQ(said, std::vector<std::string>{"EVENT REWARD • " + name});
}

// The counter is a static that other tests raise too, so only its growth is compared. Serial 5
// counts, its repeat does not, serial 6 does: two in all.
TEST_F(ProfileHostTest, EveryTakenProfileIsReconciledBeforeItIsKept) {
    const int before = V68Arena::reconciled;
    world->_profile(well_shaped("f1", 5, 3));
    world->_profile(well_shaped("f1", 5, 3)); // stale: never reaches the arena
    world->_profile(well_shaped("f1", 6, 3));
    EXPECT_EQ(V68Arena::reconciled - before, 2);
}

TEST_F(ProfileHostTest, GearModeFollowsTheProfileAndIsOnWhenItSaysNothing) {
    // The null stands for a profile without the field, which means on. False comes next, so that
    // on, off and on again each have to be applied.
    const std::vector<std::pair<Variant, bool>> cases{{Variant(), true}, {false, false}, {true, true}};
    // A rising serial keeps each push newer than the last; with a fixed one, the second and third
    // would be ignored.
    int64_t serial = 0;
    for (const auto& [mode, expected] : cases) {
        Variant p = well_shaped("f1", ++serial, 0);
        if (!mode.is_null()) {
            p["v15_gear_mode"] = mode;
        }
        world->_profile(p);
        EXPECT_EQ(game->state["v15_gear_mode"], expected) << engine::to_json(mode);
    }
}

// Two effects are watched apart: item visuals are applied on every accepted push, while the
// costlier cosmetics refresh runs only when the look differs from the previous profile.
TEST_F(ProfileHostTest, TheFigureTakesItemVisualsAndRefreshesWhenItsLookChanged) {
    QNWorld* shown = testing_env::add_idle_world(*tree);
    QNPlayer* player = shown->add_new<QNPlayer>();
    // The world must know the figure as its player, since the push looks for it there.
    shown->player.reset(player);
    game->state["era"] = 0;
    struct Case {
        const char* name;
        Variant changes;
        bool refreshed;
    };
    // Changes pile up in one profile, so each case is compared with the one before it and not with
    // the start. A new case must differ from its predecessor in just the part it names.
    const std::vector<Case> cases{
        {"joining", Variant::object(), true},
        {"the same look", Variant::object(), false},
        {"a worn cosmetic", {{"v46_cosmetic", "neon_veil"}}, true},
        {"a rift skin", {{"v38_skin", true}}, true},
        {"new gear", {{"gear", {{"helmet", 1}}}}, true},
        {"other equipped pieces", {{"equipped", {{"head", "helmet"}}}}, true},
        {"another weapon", {{"weapons", Variant::array({"sword", "bow"})}, {"weapon", "bow"}}, true},
        {"gear mode off", {{"v15_gear_mode", false}}, true},
    };
    // The rift aura is on throughout: hidden by hand before each push, it shows again only when the push
    // applied the item visuals.
    const auto aura = [&]() -> engine::Node3D* {
        // The aura is looked up afresh on each call and may be null, as the rig or the aura need
        // not exist before the first push.
        engine::Node3D* rig = player->model.rig.get();
        return rig != nullptr ? dynamic_cast<engine::Node3D*>(rig->find_child(QNV38Items::AURA_NODE, false)) : nullptr;
    };
    Variant p = well_shaped("f1", 0, 0);
    p["era"] = 0;
    p["v38_cosmetic"] = true;
    for (const Case& c : cases) {
        p.update(c.changes);
        p["v42_profile_serial"] = engine::int_field(p, "v42_profile_serial") + 1;
        // The figure's counter runs on through all cases, so the number before the push is kept
        // and only the difference is checked.
        const int refreshes = player->cosmetics_refreshes;
        if (aura() != nullptr) {
            aura()->set_visible(false);
        }
        world->_profile(p);
        EXPECT_EQ(player->cosmetics_refreshes - refreshes, c.refreshed ? 1 : 0) << c.name;
        ASSERT_NE(aura(), nullptr) << c.name;
        EXPECT_TRUE(aura()->is_visible()) << c.name;
    }
    // The new cosmetic would normally cause a refresh and show the aura again. With the figure
    // queued for freeing, the aura must stay hidden although the profile itself is newer.
    aura()->set_visible(false);
    player->queue_free();
    p["v46_cosmetic"] = "chrono_azure";
    p["v42_profile_serial"] = engine::int_field(p, "v42_profile_serial") + 1;
    world->_profile(p);
    EXPECT_FALSE(aura()->is_visible()) << "a figure being freed is left alone";
}

// ------------------------------------------------------------------------------------------- dispatcher

TEST(ProfileDispatcher, SpreadsPeersOverFramesWithinCountAndTime) {
    // Twelve peers are sent under two limits for each frame: at most four sends, and no further
    // send once the time budget is used up.
    struct Case {
        const char* name;
        int64_t send_us;    // how long each send takes
        int64_t reading_us; // how far the clock moves each time it is read
        std::vector<int> per_frame;
    };
    const std::vector<int> one_each(12, 1);
    // Sends of 10 us meet only the count, so 12 peers take 3 frames. At 1.5 ms a second send still
    // starts, but 3 ms spent bars a third. At 3 ms one send uses up the frame. In the last case
    // the clock readings alone exceed the budget, yet one peer still goes out, so the queue cannot
    // stall.
    const std::vector<Case> cases{
        {"quick sends", 10, 0, {4, 4, 4}},
        {"sends of 1.5 ms", 1500, 0, {2, 2, 2, 2, 2, 2}},
        {"sends slower than the budget", 3000, 0, one_each},
        {"a frame already over its budget", 0, 2500, one_each},
    };
    for (const Case& c : cases) {
        V9World::ProfileDispatcher dispatcher;
        int64_t now = 0;
        std::vector<int> order;
        const std::vector<int> peers{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        ASSERT_TRUE(dispatcher.begin(peers));
        // A second batch is refused while one is running; peer 99 must not show up in the order
        // checked below.
        EXPECT_FALSE(dispatcher.begin({99})) << c.name << ": a batch is running";
        std::vector<int> per_frame;
        // The limit of 20 frames ends the loop if draining ever stops making progress, so the test
        // fails on the comparison instead of hanging.
        while (!dispatcher.empty() && per_frame.size() < 20) {
            per_frame.push_back(dispatcher.drain(
                [&](int peer) {
                    order.push_back(peer);
                    now += c.send_us;
                },
                [&] { return now += c.reading_us; }));
        }
        EXPECT_EQ(per_frame, c.per_frame) << c.name;
        EXPECT_EQ(order, peers) << c.name;
        const Variant metrics = dispatcher.metrics();
        EXPECT_EQ(metrics["delivered"], 12) << c.name;
        EXPECT_EQ(metrics["frames"], static_cast<int64_t>(c.per_frame.size())) << c.name;
        EXPECT_EQ(metrics["queued"], 0) << c.name;
        // Draining an empty queue sends nothing and returns 0.
        EXPECT_EQ(dispatcher.drain([](int) {}, [] { return 0; }), 0) << c.name;
    }
}

// The same limits seen through the world. Peers are counted by the sent list, which also records
// peers that are not connected, so no network is needed.
TEST_F(ProfileHostTest, TwelveDeferredPeersGoOutOverAtLeastThreeFrames) {
    for (int peer = 2; peer < 14; ++peer) {
        // Each peer gets an account of its own: 'c' repeated for peer 2, up to 'n' for peer 13.
        const std::string id(64, static_cast<char>('a' + peer));
        bind(peer, id);
        battle->combat_profiles.insert(peer);
    }
    std::vector<size_t> per_frame;
    for (int frame = 0; frame < 6; ++frame) {
        const size_t before = world->profiles_sent.size();
        world->dispatch_deferred_profiles();
        per_frame.push_back(world->profiles_sent.size() - before);
        // Six frames of 16 ms make 96 ms, far below the half second between batches, so the peer
        // added afterwards has to wait.
        clock->advance_usec(16'000);
    }
    EXPECT_EQ(per_frame, (std::vector<size_t>{4, 4, 4, 0, 0, 0}));
    EXPECT_TRUE(battle->combat_profiles.empty());

    battle->combat_profiles.insert(2);
    world->dispatch_deferred_profiles();
    EXPECT_EQ(world->profiles_sent.size(), 12u) << "a new batch waits 0.5 s after the last";
    // Another 500 ms is past the wait wherever in those six frames it began to count, and peer 2
    // becomes the thirteenth send.
    clock->advance_usec(500'000);
    world->dispatch_deferred_profiles();
    EXPECT_EQ(world->profiles_sent.size(), 13u);
}

// ------------------------------------------------------------------------------------------- on loopback

// A dedicated server and two clients, each a whole game process of its own.
class ProfileWireTest : public ::testing::Test {
protected:
    using Side = testing_env::GameProcess;
    // Declared first, so it is set up before the processes and outlives them: members are
    // destroyed in reverse order, clients, then server, then this directory.
    testing_env::UserDir user_dir;
    std::unique_ptr<Side> server;
    std::vector<std::unique_ptr<Side>> clients;

    void SetUp() override {
        server = std::make_unique<Side>(std::vector<std::string>{"--server"});
        ASSERT_TRUE(testing_env::host_on_free_port(*server->network));
        for (int k = 0; k < 2; ++k) {
            auto& client = *clients.emplace_back(std::make_unique<Side>());
            ASSERT_EQ(client.network->join_game("127.0.0.1:" + std::to_string(server->network->listen_port)),
                      V7Network::OK);
            // The id must be above 1, the server's own, and the server must list the client; only
            // then can an account be tied to that id.
            ASSERT_TRUE(step_until([&] { return client.id() > 1 && server->network->players.contains(client.id()); }));
            const std::string id(64, static_cast<char>('a' + k));
            // The account is bound by hand in place of a login: first the peer's account id, then
            // the record, and last the session, which takes both.
            server->world().peer_accounts[client.id()] = id;
            Variant inventory = Variant::object();
            // Three hundred items make a large profile, so the check on their number also shows
            // that a big one arrives whole.
            for (int item = 0; item < 300; ++item) {
                inventory["item_" + std::to_string(item)] = item;
            }
            server->world().accounts[id] = Variant{{"player_id", "player" + std::to_string(k)},
                                                   {"inventory", inventory},
                                                   {"gear", Variant::object()},
                                                   {"equipped", Variant::object()},
                                                   {"weapons", Variant::array({"sword"})},
                                                   {"v42_resume_secret", "secret" + std::to_string(k)},
                                                   {"seq", 0}};
            ASSERT_TRUE(server->tree.service<V64Sessions>().bind(client.id(), id, server->world().accounts[id]));
        }
    }
    // Steps the server together with the clients created so far, since a message needs both ends
    // to run. During set-up the second client is not yet in the list while the first joins.
    bool step_until(const std::function<bool()>& done) {
        std::vector<engine::SceneTree*> trees{&server->tree};
        for (auto& client : clients) {
            trees.push_back(&client->tree);
        }
        return testing_env::step_trees_until(trees, done);
    }
};

// The game's rules, also counting every profile the transport hands over.
class CountingRules : public V7NetworkRules {
public:
    CountingRules(engine::SceneTree& tree, int& count) : V7NetworkRules(tree), count_(count) {}
    void profile(const Variant& value) override {
        // Counted before the game's own handling, so a profile that the client would then refuse
        // is still noticed.
        ++count_;
        V7NetworkRules::profile(value);
    }

private:
    // A reference to the test's counter, because the network takes ownership of the rules and the
    // test keeps no handle on them.
    int& count_;
};

// The other client is watched at two levels: nothing may arrive at its rules, and its world must
// hold neither a profile nor a secret.
TEST_F(ProfileWireTest, AProfileReachesOnlyItsOwner) {
    Side& owner = *clients[0];
    Side& other = *clients[1];
    int other_heard = 0;
    other.network->set_rules(std::make_unique<CountingRules>(other.tree, other_heard));
    server->world()._send_profile(owner.id());
    ASSERT_TRUE(step_until([&] { return owner.world().profile_ready; }));
    EXPECT_EQ(owner.world().profile["inventory"].size(), 300u);
    EXPECT_EQ(owner.world().held_resume(), "secret0");
    EXPECT_EQ(owner.world().profile_epoch, server->world().server_epoch);
    // The owner having its profile says nothing about a message still under way to the other
    // client, so the server and that client run 30 more frames, half a second of game time, before
    // silence is taken as proof.
    for (int frame = 0; frame < 30; ++frame) {
        server->tree.step(1.0 / 60.0);
        other.tree.step(1.0 / 60.0);
    }
    EXPECT_EQ(other_heard, 0);
    EXPECT_FALSE(other.world().profile_ready);
    EXPECT_TRUE(other.world().held_resume().empty());
}

} // namespace
