// The unified character: snapshot, the server's import (limits, identity, revision check, older accounts,
// clamps and the checks on counts from the device), the fingerprint and the write-back into the solo save.
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/v65_profile.h"
#include "game/core/v78_saves.h"
#include "game/items/v20_progress.h"
#include "game/items/v47_progress.h"
#include "game/online/online.h"
#include "game/server_ops/v43_identity.h"
#include "tests/support/game_tree.h"
#include "tests/support/text_file.h"

using engine::Variant;
using testing_env::read_text;
using testing_env::write_text;

namespace {

// The 64 hex characters stand for the account's identity on the server. An import matches a
// snapshot's device id against the first 32 of them, so DEVICE_ID is cut from this constant. The
// constants below build on one another and are initialised from top to bottom, so their order
// matters.
const std::string IDENTITY = "a1b2c3d4e5f60718293a4b5c6d7e8f90"
                             "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const std::string DEVICE_ID = "vmn_" + IDENTITY.substr(0, 32);
const Variant NONE = Variant::object();

// The catalogue that imports are checked against. Names missing here, such as the item "ufo" or
// the weapon "laser", are the unknown ones in the tests below, so adding them would change what
// those tests prove.
const Variant DATA{
    {"items", {{"wood", {{"name", "Lemn"}}}, {"stone", {{"name", "Piatră"}}}, {"crystal", {{"name", "Cristal"}}}}},
    {"weapons", {{"sword", NONE}, {"bow", NONE}, {"legendary_bow", NONE}}},
    {"armors", {{"explorer", NONE}, {"leather", NONE}}},
    {"skills", Variant::array({{{"id", "damage"}}, {{"id", "parry"}}})},
};
// Two helmets and one pair of boots are enough to tell a known piece that is not held (helm_2)
// from a held piece put in the wrong slot (helm_1 as boots).
const Variant GEAR{
    {"helm_1", {{"slot", "helmet"}}}, {"helm_2", {{"slot", "helmet"}}}, {"boots_1", {{"slot", "boots"}}}};

// The context holds plain pointers to DATA and GEAR, which live as long as the program, so it can
// be copied and returned freely.
QNV65Profile::Context context(const std::string& public_id) {
    QNV65Profile::Context ctx;
    ctx.data = &DATA;
    ctx.equipment = &GEAR;
    ctx.server_id = "EU-07";
    auto counter = std::make_shared<unsigned char>(0);
    // Each draw repeats one byte that goes up by one per call: the first 32 bytes are all 0x01,
    // the next all 0x02. Consecutive draws therefore differ without real randomness. The counter
    // is held by a shared pointer, so a copied context continues the same sequence instead of
    // starting again.
    ctx.random_bytes = [counter](size_t n) { return std::string(n, static_cast<char>(++*counter)); };
    ctx.profile = {.player_name = "Ana", .public_id = public_id};
    return ctx;
}
const QNV65Profile::Context SERVER = context("");
// Snapshots are taken with CLIENT, whose public id replaces a missing player_id in the state.
// Imports and revision stamps use SERVER.
const QNV65Profile::Context CLIENT = context(DEVICE_ID);

// The solo save keeps gear, equipment and bullion under v15_gear, v15_equipped and v8, while an
// account uses gear, equipped and bullion. The 6000 XP is the figure the account tests compare
// with, and the 99 arena wins differ from the account's 3 so that it shows whose statistics
// survive.
Variant solo_state() {
    return Variant{
        {"player_id", DEVICE_ID},
        {"xp", 6000},
        {"v47_progress_schema", 1},
        {"points", 2},
        {"inventory", {{"wood", 5}, {"stone", 1}}},
        {"coins", 50},
        {"weapons", Variant::array({"sword", "bow"})},
        {"weapon", "bow"},
        {"armors", Variant::array({"explorer", "leather"})},
        {"armor", "leather"},
        {"v15_gear", {{"helm_1", 1}}},
        {"v15_equipped", {{"helmet", "helm_1"}}},
        {"v8", {{"bullion", 7}, {"quest_steps", Variant::array({1, 0, 0, 0, 0})}}},
        {"stage", 2},
        {"flags", {{"ancient_step", 1}}},
        {"v47_stats", {{"arena_wins", 99}}},
    };
}

// The default argument is evaluated at each call, so every snapshot starts from a fresh solo state
// and a test may change its own copy.
Variant snapshot_of(const Variant& s = solo_state()) {
    return QNV65Profile::snapshot(s, CLIENT);
}

// An account as the ledger keeps it, already on schema 32.
Variant account(int64_t xp, bool is_unified = false) {
    // These values differ from the solo state's (900 coins against 50, 40 wood against 5), so one
    // look at a field tells which side won. boots_1 is held only here, and helm_1 at 0 is the
    // entry that a snapshot's helm_1 must win over.
    Variant a{{"xp", xp},
              {"v47_progress_schema", 1},
              {"coins", 900},
              {"inventory", {{"wood", 40}}},
              {"gear", {{"boots_1", 2}, {"helm_1", 0}}},
              {"equipped", {{"boots", "boots_1"}}},
              {"v47_stats", {{"arena_wins", 3}}}};
    QNV32Profile::ensure(a, IDENTITY, SERVER.profile);
    // A unified account needs a receipt before wire() stamps a snapshot, since the stamp carries
    // it. The fixed text of 64 letters is easy to tell from one made by an import.
    if (is_unified) {
        a["v65_unified"] = true;
        a["v65_receipt"] = std::string(64, 'e');
    }
    return a;
}

// A snapshot made from the last profile of this account.
Variant synced(Variant snap, const Variant& a) {
    // The stamp records the receipt and fingerprint as they are at this moment. A test that
    // changes the account's coins afterwards thereby makes the snapshot stale, so the order of the
    // two steps decides the outcome.
    snap["sync"] = QNV65Profile::wire(a, SERVER);
    return snap;
}

// The import edits the account in place. A false result does not always mean an untouched account:
// a revision conflict leaves a notice, and a refused production import also unifies the account.
bool import(Variant& a, const Variant& snap, const QNV65Profile::Context& ctx = SERVER) {
    return QNV65Profile::import_campaign(a, snap, IDENTITY, ctx);
}

TEST(Snapshot, CarriesTheCharacterUnderTheAccountsNames) {
    Variant s = solo_state();
    s["v65_sync"] = Variant{{"receipt", "r"}};
    const Variant snap = snapshot_of(s);
    EXPECT_EQ(snap["schema"], 65);
    EXPECT_EQ(snap["device_player_id"], DEVICE_ID);
    EXPECT_EQ(snap["player_id"], DEVICE_ID);
    EXPECT_EQ(snap["gear"], s["v15_gear"]);
    EXPECT_EQ(snap["equipped"], s["v15_equipped"]);
    EXPECT_EQ(snap["bullion"], 7);
    EXPECT_EQ(snap["sync"], s["v65_sync"]);
    EXPECT_EQ(snap["v47_progress_schema"], 1);
    EXPECT_TRUE(QNV20Progress::valid(snap["passport"]));
    // The solo save's own field name must not travel along, or the gear would be present twice
    // under two names.
    EXPECT_FALSE(snap.contains("v15_gear"));

    // A state with nothing but an inventory shows the defaults: empty maps for gear and sync, and
    // 0 for bullion.
    Variant bare{{"inventory", Variant::object()}};
    const Variant minimal = snapshot_of(bare);
    EXPECT_EQ(minimal["player_id"], DEVICE_ID) << "the device's id stands in for a missing one";
    EXPECT_EQ(minimal["gear"], Variant::object());
    EXPECT_EQ(minimal["sync"], Variant::object());
    EXPECT_EQ(minimal["bullion"], 0);
}

// Pads the snapshot so that its canonical JSON text is exactly `length` code points long.
Variant padded(Variant snap, size_t length) {
    // The empty entry goes in before measuring, so that its key, quotes and separator are already
    // part of the base length. After that each added letter lengthens the text by exactly one code
    // point. A snapshot already longer than the wanted length gets no padding.
    snap["flags"]["pad"] = "";
    const size_t base = engine::utf8::length(engine::canonical_json(snap));
    std::string pad;
    for (size_t i = base; i < length; ++i) {
        pad += "ă"; // two bytes, one code point
    }
    snap["flags"]["pad"] = pad;
    return snap;
}

TEST(ImportCampaign, SizeLimitCountsCodePointsOfTheCanonicalText) {
    // The two lengths lie on either side of the limit: exactly MAX_SNAPSHOT passes and one code
    // point more is refused.
    for (const auto& [length, accepted] :
         {std::pair{QNV65Profile::MAX_SNAPSHOT, true}, std::pair{QNV65Profile::MAX_SNAPSHOT + 1, false}}) {
        const Variant snap = padded(snapshot_of(), length);
        ASSERT_EQ(engine::utf8::length(engine::canonical_json(snap)), length);
        // Without this check the test could pass for the wrong reason. Both texts are over the
        // limit in bytes, so the accepted one shows that code points are counted.
        ASSERT_GT(engine::canonical_json(snap).size(), QNV65Profile::MAX_SNAPSHOT + 1) << "bytes exceed the limit";
        // With 0 XP and no unified mark, this account accepts any sound snapshot of 6000 XP, which
        // leaves the size as the only ground for refusal.
        Variant a = account(0);
        EXPECT_EQ(import(a, snap), accepted) << length;
    }
}

TEST(ImportCampaign, MalformedOrForeignSnapshotsLeaveTheAccountAndItsNoticeAlone) {
    const Variant good = snapshot_of();
    struct Case {
        const char* name;
        std::function<void(Variant&)> spoil;
    };
    // Each case spoils one thing in an otherwise good snapshot. The last three show that a
    // negative or textual count in the inventory or gear refuses the whole import, whereas the
    // same values in storage or quest items are only corrected or dropped.
    const Case cases[] = {
        {"not a dictionary", [](Variant& s) { s = Variant::array({1}); }},
        {"other schema", [](Variant& s) { s["schema"] = 64; }},
        {"schema as text", [](Variant& s) { s["schema"] = "65"; }},
        {"device id of another identity", [](Variant& s) { s["device_player_id"] = "vmn_" + std::string(32, 'f'); }},
        {"device id missing", [](Variant& s) { s.erase("device_player_id"); }},
        {"invalid passport",
         [](Variant& s) {
             s["passport"]["medieval"] = Variant::array({0, 0});
         }},
        {"inventory not a dictionary", [](Variant& s) { s["inventory"] = Variant::array(); }},
        {"gear missing", [](Variant& s) { s.erase("gear"); }},
        {"equipped a list", [](Variant& s) { s["equipped"] = Variant::array(); }},
        {"weapons not a list", [](Variant& s) { s["weapons"] = "sword"; }},
        {"armors not a list", [](Variant& s) { s["armors"] = Variant::object(); }},
        {"discovered rifts a number", [](Variant& s) { s["discovered_rifts"] = 3; }},
        {"flags a list", [](Variant& s) { s["flags"] = Variant::array(); }},
        {"storage a number", [](Variant& s) { s["storage"] = 1; }},
        {"quest items null", [](Variant& s) { s["quest_items"] = nullptr; }},
        {"coins as text", [](Variant& s) { s["coins"] = "100"; }},
        {"level a boolean", [](Variant& s) { s["level"] = true; }},
        {"negative count", [](Variant& s) { s["inventory"]["wood"] = -1; }},
        {"count as text", [](Variant& s) { s["inventory"]["wood"] = "5"; }},
        {"negative gear level", [](Variant& s) { s["gear"]["helm_1"] = -2; }},
    };
    for (const auto& c : cases) {
        Variant snap = good;
        c.spoil(snap);
        // The account has less XP than the snapshot's 6000 and is not unified, so a good snapshot
        // would replace its character. Any slip in the checks would therefore show in the
        // comparison with the earlier copy.
        Variant a = account(100);
        // A notice set beforehand proves that these refusals do not write one of their own, unlike
        // a revision conflict.
        a["v65_sync_notice"] = "before";
        const Variant before = a;
        EXPECT_FALSE(import(a, snap)) << c.name;
        EXPECT_EQ(a, before) << c.name;
    }
}

TEST(ImportCampaign, UnifiedAccountRefusesASnapshotOfAnotherCharacter) {
    Variant a = account(100, true);
    // The stamp matches the account and the device id stays correct, so the changed player_id is
    // the only thing left to refuse.
    Variant snap = synced(snapshot_of(), a);
    snap["player_id"] = "vmn_someone_else";
    const Variant before = a;
    EXPECT_FALSE(import(a, snap));
    EXPECT_EQ(a, before);
}

TEST(ImportCampaign, OlderAccountWithMoreExperienceKeepsItsCharacter) {
    Variant a = account(5000);
    Variant snap = snapshot_of();
    snap["xp"] = 4000;
    // True here means that the import was carried out, not that the snapshot's values were taken.
    // With 4000 XP against 5000 the account keeps its coins and inventory, yet it becomes unified
    // and gets a receipt.
    EXPECT_TRUE(import(a, snap));
    EXPECT_EQ(engine::to_int(a["xp"]), 5000);
    EXPECT_EQ(a["coins"], 900);
    EXPECT_EQ(a["inventory"], Variant({{"wood", 40}}));
    EXPECT_TRUE(a["v65_unified"].get<bool>());
    EXPECT_EQ(engine::text_field(a, "v65_receipt").size(), 64u);
    EXPECT_TRUE(a["v20_progress"].is_object()) << "the passport is imported";
    EXPECT_EQ(a["v65_sync_notice"], QNV65Profile::RESTORED_NOTICE);
    EXPECT_EQ(a["v65_legacy_source_id"], DEVICE_ID);
    // The character that was online before is also kept aside, whichever side wins, and here it
    // holds the same 900 coins.
    EXPECT_EQ(a["v65_legacy_online"]["coins"], 900);
}

TEST(ImportCampaign, OlderAccountTakesASnapshotOfEqualExperience) {
    Variant a = account(6000);
    EXPECT_TRUE(import(a, snapshot_of()));
    EXPECT_EQ(a["coins"], 50) << "at least the account's XP is enough";
}

TEST(ImportCampaign, OlderAccountTakesAStrongerSnapshotAndKeepsGearOnlyItHad) {
    Variant a = account(5000);
    EXPECT_TRUE(import(a, snapshot_of()));
    EXPECT_EQ(engine::to_int(a["xp"]), 6000);
    EXPECT_EQ(a["coins"], 50);
    // The gear is merged: helm_1 takes the snapshot's 1 over the account's 0, and boots_1 stays at
    // 2 because the snapshot does not have it. What is worn is not merged, so the boots come off
    // although they are still held.
    EXPECT_EQ(a["gear"], Variant({{"helm_1", 1}, {"boots_1", 2}}));
    EXPECT_EQ(a["equipped"], Variant({{"helmet", "helm_1"}}));
    EXPECT_EQ(a["v47_stats"]["arena_wins"], 3) << "statistics stay the server's";
    EXPECT_EQ(a["bullion"], 7);
    EXPECT_EQ(a["weapon"], "bow");
    EXPECT_EQ(a["armor"], "leather");
}

TEST(ImportCampaign, RevisionCheckOfAUnifiedAccount) {
    struct Case {
        const char* name;
        std::function<void(Variant& account, Variant& snap)> change;
        bool accepted;
    };
    // Once an account is unified, XP no longer decides; the receipt and the baseline do. That is
    // why the first case lets 4000 XP replace 9000. In the case of the second device the receipt
    // still matches, but going from 900 to 901 coins changes the fingerprint and so breaks the
    // baseline.
    const Case cases[] = {
        {"matching receipt and baseline, less experience", [](Variant&, Variant&) {}, true},
        {"stale receipt", [](Variant&, Variant& s) { s["sync"]["receipt"] = std::string(64, '0'); }, false},
        {"account changed since (second device)", [](Variant& a, Variant&) { a["coins"] = 901; }, false},
        {"no revision record", [](Variant&, Variant& s) { s.erase("sync"); }, false},
        {"baseline of another form", [](Variant&, Variant& s) { s["sync"]["baseline"] = 0; }, false},
    };
    for (const auto& c : cases) {
        Variant a = account(9000, true);
        Variant snap = synced(snapshot_of(), a);
        snap["xp"] = 4000;
        c.change(a, snap);
        // The copy is made after the change, because one case alters the account itself and that
        // alteration must not count as the import's doing.
        const Variant before = a;
        EXPECT_EQ(import(a, snap), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(engine::to_int(a["xp"]), 4000) << c.name;
            EXPECT_NE(a["v65_receipt"], before["v65_receipt"]) << "a new receipt at every import";
        } else {
            EXPECT_EQ(a["v65_sync_notice"], QNV65Profile::CONFLICT_NOTICE) << c.name;
            // The notice is the one field a conflict may write. It is put back to its earlier
            // state, or removed if there was none, so that the comparison below covers the whole
            // rest of the account.
            a["v65_sync_notice"] = before.contains("v65_sync_notice") ? before["v65_sync_notice"] : Variant();
            if (!before.contains("v65_sync_notice")) {
                a.erase("v65_sync_notice");
            }
            EXPECT_EQ(a, before) << c.name;
        }
    }
}

TEST(ImportCampaign, ASecondImportOfTheSameSnapshotIsStale) {
    Variant a = account(0, true);
    const Variant snap = synced(snapshot_of(), a);
    EXPECT_TRUE(import(a, snap));
    // The first import gave the account a new receipt, so the stamp inside the unchanged snapshot
    // no longer matches. A snapshot stamped anew from the account is accepted again.
    EXPECT_FALSE(import(a, snap));
    EXPECT_TRUE(import(a, synced(snapshot_of(), a)));
}

TEST(ImportCampaign, ValuesAreClampedToWhatPlayCanMake) {
    Variant snap = snapshot_of();
    // Known items are held to at most 9999, unknown ones are dropped, and a known item that the
    // snapshot leaves out comes back as 0, as stone does here.
    snap["inventory"] = Variant{{"wood", 12000}, {"ufo", 3}, {"crystal", 2.0}};
    snap["coins"] = 200000000;
    snap["bullion"] = 123456;
    snap["points"] = 500;
    snap["learned_spells"] = 9;
    // Gear levels end at 3, so 5 becomes 3. A value of -0.0 is not below zero and so passes as 0,
    // while a real negative in this map would refuse the import. The unknown ring_x is dropped,
    // and boots_1 in the result comes from the account.
    snap["gear"] = Variant{{"helm_1", 5}, {"helm_2", -0.0}, {"ring_x", 1}};
    // This map is more lenient than gear: a level of -1 is raised to 0 instead of refusing the
    // snapshot.
    snap["gear_levels"] = Variant{{"sword", 7}, {"bow", -1}};
    // The excess XP is cut to the threshold of level 99, so XP and level stay in step.
    snap["xp"] = 1e12;
    Variant a = account(0);
    ASSERT_TRUE(import(a, snap));
    EXPECT_EQ(a["inventory"], Variant({{"wood", 9999}, {"stone", 0}, {"crystal", 2}}));
    EXPECT_EQ(a["coins"], 100000000);
    EXPECT_EQ(a["bullion"], 99999);
    EXPECT_EQ(a["points"], 300);
    EXPECT_EQ(a["learned_spells"], 7);
    EXPECT_EQ(a["gear"], Variant({{"helm_1", 3}, {"helm_2", 0}, {"boots_1", 2}}));
    EXPECT_EQ(a["gear_levels"], Variant({{"sword", 3}, {"bow", 0}}));
    EXPECT_EQ(engine::to_int(a["xp"]), QNV47Progress::threshold(99));
    EXPECT_EQ(a["level"], 99);
}

TEST(ImportCampaign, EquipmentWeaponsArmoursFormsAndSkillsKeepOnlyWhatIsKnown) {
    Variant snap = snapshot_of();
    snap["gear"] = Variant{{"helm_1", 1}};
    // Each entry fails for its own reason: helm_2 is known but not held, helm_1 is held but is a
    // helmet, and 4 is not the name of a piece.
    snap["equipped"] = Variant{{"helmet", "helm_2"}, {"boots", "helm_1"}, {"torso", 4}};
    // Neither entry is a known weapon, which would leave the character unarmed, so the sword is
    // put in and wielded. Armour differs: its list may stay empty while "explorer" is worn all the
    // same.
    snap["weapons"] = Variant::array({"laser", 3});
    snap["weapon"] = "laser";
    snap["armors"] = Variant::array({"dragon"});
    snap["v22_forms"] = Variant::array({"bear", "unicorn"});
    // The active form must be among the kept ones. Only "bear" survives, so "unicorn" is cleared
    // rather than replaced by another form.
    snap["v22_form"] = "unicorn";
    snap["v22_spells"] = Variant::array({"v22_meteor", "fire"});
    snap["skills"] = Variant::array({"parry", "flight"});
    Variant a = account(0);
    ASSERT_TRUE(import(a, snap));
    EXPECT_EQ(a["equipped"], Variant::object()) << "unheld gear and gear of another slot stay off";
    EXPECT_EQ(a["weapons"], Variant::array({"sword"}));
    EXPECT_EQ(a["weapon"], "sword");
    EXPECT_EQ(a["armors"], Variant::array());
    EXPECT_EQ(a["armor"], "explorer");
    EXPECT_EQ(a["v22_forms"], Variant::array({"bear"}));
    EXPECT_EQ(a["v22_form"], "");
    EXPECT_EQ(a["v22_spells"], Variant::array({"v22_meteor"}));
    EXPECT_EQ(a["skills"], Variant::array({"parry"}));
}

TEST(ImportCampaign, TheWieldedWeaponIsTheCopysWhenKeptElseTheFirstKept) {
    struct Case {
        const char* name;
        Variant weapons;
        Variant weapon;
        const char* wielded;
    };
    // A missing weapon counts as the sword, which wins even when the bow is listed first. A value
    // that is present but unknown falls back to the first kept weapon instead, so "laser" with bow
    // and sword gives the bow. The order of the list is therefore significant and must be kept.
    const Case cases[] = {
        {"kept", Variant::array({"bow", "sword"}), "sword", "sword"},
        {"none named wields the sword", Variant::array({"bow", "sword"}), nullptr, "sword"},
        {"unknown weapon", Variant::array({"bow", "sword"}), "laser", "bow"},
        {"a number names no weapon", Variant::array({"bow", "sword"}), 7, "bow"},
        {"no sword kept", Variant::array({"bow"}), nullptr, "bow"},
    };
    for (const auto& c : cases) {
        Variant snap = snapshot_of();
        snap["weapons"] = c.weapons;
        // The field is removed first, so a null in the table means that the snapshot has no weapon
        // field at all, not that it holds a null.
        snap.erase("weapon");
        if (!c.weapon.is_null()) {
            snap["weapon"] = c.weapon;
        }
        Variant a = account(0);
        ASSERT_TRUE(import(a, snap)) << c.name;
        EXPECT_EQ(a["weapon"], c.wielded) << c.name;
        EXPECT_EQ(a["weapons"], c.weapons) << c.name;
    }
}

TEST(ImportCampaign, CountsInStorageAndQuestItemsAreKeptSound) {
    Variant snap = snapshot_of();
    // Unlike the inventory, this map is not checked against the catalogue: "herb" stays although
    // DATA does not know it. Negative counts become 0, counts above 9999 are cut, and values that
    // are not numbers are dropped entry by entry without refusing the import.
    snap["personal_storage"] = Variant{{"wood", 12000}, {"stone", -3}, {"metal", "7"}, {"herb", 2}, {"x", nullptr}};
    snap["quest_items"] = Variant{{"relic", 1}, {"seal", Variant::array()}, {"orb", 20000.5}};
    // Counts in boxes may exceed the 9999 of the personal storage, so 25000 stays. A box that is
    // not a map disappears, while an empty box is kept.
    snap["storage"] = Variant{{"box_1", {{"wood", 25000}, {"stone", -4}, {"gold", true}, {"herb", 3}}},
                              {"box_2", "junk"},
                              {"box_3", Variant::object()}};
    Variant a = account(0);
    ASSERT_TRUE(import(a, snap));
    EXPECT_EQ(a["personal_storage"], Variant({{"wood", 9999}, {"stone", 0}, {"herb", 2}}));
    EXPECT_EQ(a["quest_items"], Variant({{"relic", 1}, {"orb", 9999}}));
    EXPECT_EQ(a["storage"], Variant({{"box_1", {{"wood", 25000}, {"stone", 0}, {"herb", 3}}}, {"box_3", NONE}}));
}

// The server trusts nothing of the character a device sends: each field keeps only what play can make.
TEST(ImportCampaign, StagePetLevelsStatsAndFlagsAreBoundedToWhatPlayMakes) {
    // The largest int64 and 1e300 test the conversion as well as the bounds. The double lies far
    // outside int64, where a plain cast is undefined in C++, so it has to be bounded before it
    // becomes an integer.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kCount = records::MAX_COUNTER;
    struct Case {
        const char* name;
        const char* field;
        Variant sent;
        Variant kept;
    };
    // Stages stay within 0 to 9 and pet levels within 1 to 5, with fractions cut off: 4.7 gives 4
    // and 3.6 gives 3. Counters run from 0 to kCount and drop whatever is not a number. Flags are
    // looser, since booleans, texts and fractions such as 12.5 pass unchanged. Numbers among them
    // are still bounded, nulls and maps are dropped, and a list keeps only its texts.
    const Case cases[] = {
        {.name = "a stage of the story", .field = "stage", .sent = 4, .kept = 4},
        {.name = "stage at int64 maximum", .field = "stage", .sent = kMax, .kept = 9},
        {.name = "negative stage", .field = "stage", .sent = -3, .kept = 0},
        {.name = "fractional stage", .field = "stage", .sent = 4.7, .kept = 4},
        {.name = "huge stage", .field = "stage", .sent = 1e300, .kept = 9},
        {.name = "pet levels",
         .field = "v16_pet_levels",
         .sent = {{"dog", 9}, {"robot", 0}, {"raptor", 3.6}, {"dragon", "5"}, {"cat", nullptr}, {"owl", kMax}},
         .kept = {{"dog", 5}, {"robot", 1}, {"raptor", 3}, {"owl", 5}}},
        {.name = "pet levels of no map", .field = "v16_pet_levels", .sent = Variant::array({5}), .kept = NONE},
        {.name = "mentor counters",
         .field = "v15_stats",
         .sent = {{"kills", kMax}, {"crafted", -4}, {"upgrades", "3"}, {"swims", 2.5}, {"x", NONE}},
         .kept = {{"kills", kCount}, {"crafted", 0}, {"swims", 2}}},
        {.name = "combat counters",
         .field = "v16_stats",
         .sent = {{"parries", -1e300}, {"blocks", 7}},
         .kept = {{"parries", 0}, {"blocks", 7}}},
        {.name = "mentor counters of no map", .field = "v15_stats", .sent = "junk", .kept = NONE},
        {.name = "flags",
         .field = "flags",
         .sent = {{"wood", true},
                  {"v7_rebirth", false},
                  {"ancient_step", 4},
                  {"v29_tracking", "q1"},
                  {"pickup_1", 12.5},
                  {"negative", -3},
                  {"huge", 1e300},
                  {"int64", kMax},
                  {"nothing", nullptr},
                  {"map", NONE},
                  {"v30_titanic_surprises", Variant::array({"a", 3, "b"})}},
         .kept = {{"wood", true},
                  {"v7_rebirth", false},
                  {"ancient_step", 4},
                  {"v29_tracking", "q1"},
                  {"pickup_1", 12.5},
                  {"negative", 0},
                  {"huge", static_cast<double>(kCount)},
                  {"int64", kCount},
                  {"v30_titanic_surprises", Variant::array({"a", "b"})}}},
    };
    for (const Case& c : cases) {
        Variant snap = snapshot_of();
        snap[c.field] = c.sent;
        Variant a = account(0);
        ASSERT_TRUE(import(a, snap)) << c.name;
        EXPECT_EQ(a[c.field], c.kept) << c.name;
    }
}

TEST(ImportCampaign, TheAccountsOwnFlagsOfNoMapComeBackEmpty) {
    struct Case {
        const char* name;
        Variant flags;
    };
    const Case cases[] = {
        {"a list", Variant::array({true, 4})},
        {"a number", 5},
        {"a text", "wood"},
    };
    for (const Case& c : cases) {
        Variant snap = snapshot_of();
        // A snapshot without flags is accepted, and the account's own flags are used. They too
        // must end up as a map, even though here it is the account and not the device that holds
        // the odd value.
        snap.erase("flags");
        Variant a = account(0);
        a["flags"] = c.flags;
        ASSERT_TRUE(import(a, snap)) << c.name;
        EXPECT_EQ(a["flags"], NONE) << c.name;
    }
}

TEST(ImportCampaign, ProductionWithoutPermissionUnifiesOnceAndImportsNothing) {
    // The copy shares SERVER's data pointers and byte counter but has its own production switch
    // and settings, so the other tests are not affected.
    QNV65Profile::Context production = SERVER;
    production.production = true;
    Variant a = account(0);
    // The import is refused, yet the account does not stay as it was: it gets the notice, the
    // unified mark and a receipt, while its XP stays at 0.
    EXPECT_FALSE(import(a, snapshot_of(), production));
    EXPECT_EQ(a["v65_sync_notice"], QNV65Profile::PRODUCTION_NOTICE);
    EXPECT_TRUE(a["v65_unified"].get<bool>());
    const Variant receipt = a["v65_receipt"];
    EXPECT_EQ(receipt.get<std::string>().size(), 64u);
    EXPECT_EQ(engine::to_int(a["xp"]), 0);
    // The snapshot is stamped from the account as it is now, so a stale revision cannot be the
    // cause of this refusal.
    EXPECT_FALSE(import(a, synced(snapshot_of(), a), production));
    EXPECT_EQ(a["v65_receipt"], receipt) << "the receipt is made once";

    // With the permission the same account takes the character. It is already unified, so the
    // snapshot still needs a matching stamp.
    production.config = Variant{{"allow_legacy_campaign_import", true}};
    EXPECT_TRUE(import(a, synced(snapshot_of(), a), production));
    EXPECT_EQ(engine::to_int(a["xp"]), 6000);
}

// Every number as a float, as the ledger's JSON reader brings them back.
Variant as_floats(const Variant& v) {
    // Maps and lists are walked to any depth, and booleans, texts and nulls come through
    // unchanged.
    if (v.is_number()) {
        return v.get<double>();
    }
    Variant out = v;
    if (v.is_object() || v.is_array()) {
        for (auto it = out.begin(); it != out.end(); ++it) {
            *it = as_floats(*it);
        }
    }
    return out;
}

TEST(Fingerprint, SurvivesAJsonRoundTripAndIgnoresTheRestOfTheWallet) {
    Variant a = account(1234);
    ASSERT_TRUE(import(a, snapshot_of()));
    Variant reloaded;
    ASSERT_TRUE(engine::parse_json(engine::to_json(a), reloaded));
    const Variant floats = as_floats(reloaded);
    // This makes sure that the numbers really changed type. Otherwise the equal fingerprints below
    // would prove nothing about floats against integers.
    ASSERT_TRUE(floats["coins"].is_number_float());
    EXPECT_EQ(QNV65Profile::fingerprint(floats), QNV65Profile::fingerprint(a));

    Variant wallet = a;
    // Cooldowns lie outside the fingerprint, so a change there does not make a device's snapshot
    // stale. Bullion lies inside it, and going from 7 to 8 is enough.
    wallet["v8"]["cooldowns"] = Variant{{"x", 1}};
    EXPECT_EQ(QNV65Profile::fingerprint(wallet), QNV65Profile::fingerprint(a));
    wallet["bullion"] = 8;
    EXPECT_NE(QNV65Profile::fingerprint(wallet), QNV65Profile::fingerprint(a));
    EXPECT_EQ(QNV65Profile::fingerprint(a).size(), 64u);
    // The stable text sorts the keys and writes 5.0 as 5, so neither the order of insertion nor
    // the number type shows in it.
    EXPECT_EQ(QNV65Profile::stable(Variant{{"b", 1}, {"a", Variant::array({5.0, "x"})}}), R"({"a":[5,"x"],"b":1})");
}

TEST(Wire, StampsTheAccountsRevision) {
    Variant a = account(0, true);
    const Variant w = QNV65Profile::wire(a, SERVER);
    // The whole map is compared, so a field added to the stamp must be added here as well.
    EXPECT_EQ(w, Variant({{"schema", 65},
                          {"receipt", a["v65_receipt"]},
                          {"baseline", QNV65Profile::fingerprint(a)},
                          {"server", "EU-07"}}));
}

TEST(ApplyConfirmed, CopiesTheServersCharacterIntoAState) {
    Variant a = account(700, true);
    a["bullion"] = 12;
    a["display_name"] = "Ion";
    a["v20_progress"] = Variant{{"tier", 2}};
    a["v65_sync"] = QNV65Profile::wire(a, SERVER);
    a["v46_cosmetic"] = "cape";
    // The wallet is deliberately not a map, and it must be replaced by one holding the bullion.
    // The position belongs to the solo world alone and has to survive the copy.
    Variant s{{"v8", "broken"}, {"display_name", "Old"}, {"position", Variant::array({1, 2, 3})}};
    QNV65Profile::apply_confirmed(s, a);
    EXPECT_EQ(s["v15_gear"], a["gear"]);
    EXPECT_EQ(s["v15_equipped"], a["equipped"]);
    EXPECT_EQ(s["v8"], Variant({{"bullion", 12}}));
    EXPECT_EQ(s["coins"], 900);
    EXPECT_EQ(s["v20_progress"], a["v20_progress"]);
    EXPECT_EQ(s["v65_sync"], a["v65_sync"]);
    EXPECT_EQ(s["v65_unified"], true);
    EXPECT_EQ(s["v15_gear_mode"], true);
    EXPECT_EQ(s["player_id"], a["player_id"]);
    EXPECT_EQ(s["display_name"], "Ion");
    EXPECT_EQ(s["v78_character_name"], "Ion");
    EXPECT_EQ(s["v46_cosmetic"], "cape");
    EXPECT_EQ(s["position"], Variant::array({1, 2, 3}));
}

// A client with an offline solo save that goes online.
class Remember : public testing_env::GameTreeTest {
protected:
    QNOnline online;
    std::string offline;

    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function. The wrapper stops
        // here too, before game is used without a finished setup.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        // The 77 coins mark the offline character. The server's profile has 900, so the coins show
        // which one a file or state holds.
        game->state["coins"] = 77;
        ASSERT_TRUE(game->write_solo_record(game->state));
        // The text is read back from disk, so that backups can be compared with the save character
        // by character.
        offline = read_text(save());
        online.saved_state = game->state;
    }
    std::filesystem::path save(const std::string& suffix = "") const {
        return user_dir.file(std::string(Game::SAVE) + suffix);
    }
    Variant saved_state() const { return engine::parse_json_or(read_text(save()), Variant())["state"]; }
    // The count of captures shows whether the solo save was written again, which equal file
    // contents alone could not prove.
    int captures() const { return tree.find<QNV78Saves>()->captures; }
    // Each call builds the same character anew, so two calls with the same notice count as
    // unchanged. Tests that need a second write alter the coins.
    Variant profile(const std::string_view notice = QNV65Profile::RESTORED_NOTICE) const {
        Variant a = account(300, true);
        a["v65_sync_notice"] = notice;
        a["v65_sync"] = QNV65Profile::wire(a, SERVER);
        return a;
    }
};

TEST_F(Remember, BacksUpTheOfflineSaveAndWritesTheServersCharacter) {
    const Variant a = profile(QNV65Profile::CONFLICT_NOTICE);
    QNV65Profile::remember(online, a, *game);
    // The backup's name carries the first 12 hex digits of the player id's SHA-256, which gives
    // each character a file of its own.
    const std::string hash = engine::sha256_hex(a["player_id"].get<std::string>()).substr(0, 12);
    EXPECT_EQ(read_text(save(".v82-before-online-" + hash)), offline);
    EXPECT_EQ(read_text(save(".before_v65")), offline);
    EXPECT_EQ(read_text(save(".v65-conflict")), offline) << "the refused offline progress survives";
    EXPECT_EQ(saved_state()["coins"], 900);
    EXPECT_EQ(saved_state()["v65_unified"], true);
    EXPECT_EQ(online.saved_state["coins"], 900);
}

TEST_F(Remember, EachCharacterIsBackedUpOnceBeforeItsFirstWrite) {
    const auto backup_of = [this](const Variant& a) {
        return save(".v82-before-online-" + engine::sha256_hex(a["player_id"].get<std::string>()).substr(0, 12));
    };
    const Variant first = profile();
    QNV65Profile::remember(online, first, *game);
    Variant changed = first;
    // An unchanged character would not be written again, so the coins must differ for the second
    // call to get as far as a backup could be replaced.
    changed["coins"] = 901;
    QNV65Profile::remember(online, changed, *game);
    EXPECT_EQ(read_text(backup_of(first)), offline) << "made once, never replaced";

    Variant other = profile();
    other["player_id"] = "vmn_" + std::string(32, '9');
    // By now the save holds the first character with 901 coins, and that text, not the original
    // offline one, is what the second character's backup must contain.
    const std::string before_other = read_text(save());
    QNV65Profile::remember(online, other, *game);
    EXPECT_EQ(read_text(backup_of(other)), before_other) << "another character gets a backup of its own";
}

TEST_F(Remember, WritesTheConflictBackupOncePerRun) {
    QNV65Profile::remember(online, profile(QNV65Profile::CONFLICT_NOTICE), *game);
    // The save gets a different text, so a second conflict backup would be noticed: the file would
    // then hold this text instead of the original.
    write_text(save(), "later offline text");
    Variant changed = profile(QNV65Profile::CONFLICT_NOTICE);
    changed["coins"] = 901;
    QNV65Profile::remember(online, changed, *game);
    EXPECT_EQ(read_text(save(".v65-conflict")), offline);
    EXPECT_EQ(read_text(save(".before_v65")), offline) << "made once, never replaced";
}

TEST_F(Remember, AnUnchangedCharacterDoesNotRewriteTheSoloSave) {
    QNV65Profile::remember(online, profile(), *game);
    const int after_first = captures();
    const std::string first = read_text(save());
    // The profile is built anew but has equal content, so the write must be skipped because of
    // what it holds and not because it is the same object.
    QNV65Profile::remember(online, profile(), *game);
    EXPECT_EQ(captures(), after_first);
    EXPECT_EQ(read_text(save()), first);
    EXPECT_FALSE(std::filesystem::exists(save(".v65-conflict")));

    Variant changed = profile();
    changed["coins"] = 901;
    QNV65Profile::remember(online, changed, *game);
    EXPECT_EQ(captures(), after_first + 1);
    EXPECT_EQ(saved_state()["coins"], 901);
}

TEST_F(Remember, AFailedWriteIsTriedAgainWithTheNextProfile) {
    // Returning false at every step makes the verified write fail, and the offline save must come
    // through unharmed.
    game->save_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    QNV65Profile::remember(online, profile(), *game);
    EXPECT_EQ(read_text(save()), offline);
    game->save_faults.at_step = nullptr;
    // The profile equals the one that failed. If a failed write were remembered as done, this call
    // would be skipped as unchanged and the save would keep 77 coins.
    QNV65Profile::remember(online, profile(), *game);
    EXPECT_EQ(saved_state()["coins"], 900);
}

TEST_F(Remember, AProfileThatIsNotUnifiedChangesNothing) {
    Variant a = profile();
    a["v65_unified"] = false;
    QNV65Profile::remember(online, a, *game);
    // The unified mark is checked before anything else takes effect: no write, no backup and no
    // change to the online copy of the state.
    EXPECT_EQ(read_text(save()), offline);
    EXPECT_FALSE(std::filesystem::exists(save(".before_v65")));
    EXPECT_EQ(online.saved_state["coins"], 77);
}

// A game's tree and nothing more.
using ContextOfAGame = testing_env::GameTreeTest;
using GameReset = testing_env::GameTreeTest;

// The alias gives the test a suite name of its own while it runs on the plain game fixture.
TEST_F(ContextOfAGame, ReadsTheGameDataAndTheProductionSettings) {
    game->player_name = "Dora";
    const QNV65Profile::Context ctx = QNV65Profile::context(*game);
    // The addresses are compared, so the context points at the game's own data instead of a copy
    // and must not be used after the game is gone.
    EXPECT_EQ(ctx.data, &game->data);
    EXPECT_FALSE(ctx.production);
    EXPECT_EQ(ctx.profile.player_name, "Dora");
    EXPECT_EQ(ctx.random_bytes(32).size(), 32u);
    EXPECT_FALSE(ctx.equipment->empty());
}

TEST_F(GameReset, TheSoloStateIsOnSchema32) {
    // The name is set before the reset, because the reset is what copies it into the new state.
    game->player_name = "Dora";
    game->reset();
    EXPECT_EQ(game->state["v32_schema"], 32);
    EXPECT_EQ(game->state["display_name"], "Dora");
    EXPECT_EQ(game->state["discovered_rifts"], Variant::array({0}));
    // The player id comes from the credential made in this test's own data folder.
    std::string credential;
    // The file is read after the reset, and the id is then worked out again from it: "vmn_" and
    // the first 32 hex digits of the credential's SHA-256, the same form as DEVICE_ID.
    ASSERT_TRUE(engine::read_file(user_dir.file(QNV43Identity::TOKEN), credential));
    EXPECT_EQ(game->state["player_id"], "vmn_" + engine::sha256_hex(credential).substr(0, 32));
}

} // namespace
