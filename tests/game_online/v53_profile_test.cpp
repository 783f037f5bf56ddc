// Nameplates by level and language, the social plate's reading order, the personal host's copy-back into the
// solo save as a session ends, and the server's import of a solo campaign's extras.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/localization.h"
#include "game/online/online.h"
#include "game/online/v53_profile.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// The translator reads its catalogues only in a tree with a display.
class NameplateTest : public ::testing::Test {
protected:
    // Declared before the tree, so it is constructed first and destroyed last, and the tree's
    // whole life falls inside this object's.
    testing_env::UserDir user_dir;
    engine::SceneTree tree{engine::SceneTreeOptions{{}, false, std::make_shared<engine::ManualClock>()}};
    Localization* localization = nullptr;
    engine::Label3D* label = nullptr;
    // The tree owns both nodes, and the fixture keeps borrowed pointers that stay valid only as
    // long as the tree does.
    void SetUp() override {
        localization = tree.add_autoload(std::make_unique<Localization>());
        label = tree.root()->add_new<engine::Label3D>("Plate");
    }
};

// One label serves every row, so a call to nameplate has to overwrite what the previous one left:
// after level 150 the text level must bring the outline back from dc77f3 to ffffff.
TEST_F(NameplateTest, TheLevelIsClampedAndColoursTheOutline) {
    struct Case {
        const char* name;
        Variant level;
        const char* text;
        const char* outline;
    };
    // Levels are held between 1 and 99: 0 shows 1 and 150 shows 99. The pair 29 and 30 pins the
    // edge of the first colour band, while 60 and 80 only show that those levels have their own
    // colours. A level stored as text is not parsed, so "50" counts as no level and shows 1.
    const std::vector<Case> cases{
        {"no level", Variant(), "Player Ana • LEVEL 1", "ffffff"},
        {"level 0", 0, "Player Ana • LEVEL 1", "ffffff"},
        {"level 29", 29, "Player Ana • LEVEL 29", "ffffff"},
        {"level 30", 30, "Player Ana • LEVEL 30", "be93ef"},
        {"level 60", 60, "Player Ana • LEVEL 60", "75baff"},
        {"level 80", 80, "Player Ana • LEVEL 80", "dc77f3"},
        {"level 150", 150, "Player Ana • LEVEL 99", "dc77f3"},
        {"a level that is text", "50", "Player Ana • LEVEL 1", "ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant row{{"display_name", "Ana"}};
        // A null level leaves the key out of the row, so the first case tests a missing field and
        // not a stored null.
        if (!c.level.is_null()) {
            row["level"] = c.level;
        }
        QNV53Profile::nameplate(label, row);
        EXPECT_EQ(label->text, c.text);
        // The level may change only the outline's colour; the text stays white and the outline 9
        // wide in every band.
        EXPECT_EQ(label->outline_modulate, engine::Color::hex(c.outline));
        EXPECT_EQ(label->modulate, engine::Color::white());
        EXPECT_EQ(label->outline_size, 9);
    }
}

TEST_F(NameplateTest, TheSocialPlateReadsInOrderAndOnlyWordsAreTranslated) {
    // The name equals the translatable word in front of it. That way a translator run over the
    // finished string would show up below, because the name would change along with the word.
    const Variant row{{"display_name", "Player"}, {"level", 12}};
    // There is no status here, so the plate has to fall back to "Available".
    const Variant social{{"tag", "KNT"}};
    QNV53Profile::nameplate(label, row, social, true, true);
    EXPECT_EQ(label->text, "Player Player • LEVEL 12 [KNT] ◉\nAvailable");
    // An empty tag drops the brackets together with the space before them, a given status replaces
    // the default, and false as the fourth argument leaves out the ◉.
    QNV53Profile::nameplate(label, row, Variant{{"tag", ""}, {"status", "Busy"}}, false, true);
    EXPECT_EQ(label->text, "Player Player • LEVEL 12\nBusy") << "no empty brackets";
    // A row without display_name takes "Player" as the name, hence the doubled word. The empty
    // social object suppresses the second line although the last argument is still true.
    QNV53Profile::nameplate(label, Variant{{"level", 3}}, Variant::object(), false, true);
    EXPECT_EQ(label->text, "Player Player • LEVEL 3") << "no status line without social data";

    // The full plate is drawn again before the language changes, because nameplate is not called
    // afterwards: the new text has to come from data kept since this call, not from the string on
    // the label.
    QNV53Profile::nameplate(label, row, social, true, true);
    ASSERT_TRUE(localization->load_profile_language("ro"));
    EXPECT_EQ(label->text, "Jucător Player • NIVEL 12 [KNT] ◉\nDisponibil")
        << "a language change re-renders the words and leaves the name as written";
}

// ------------------------------------------------------------------------------------------ campaign sync

class CampaignSyncTest : public testing_env::GameTreeTest {
protected:
    // Level, coins, wood and bullion all differ from those in profile(), so each assertion can
    // tell which side a value came from. The key era exists only here.
    const Variant solo{{"level", 3},
                       {"coins", 10},
                       {"era", 2},
                       {"inventory", {{"wood", 1}}},
                       {"v15_gear", Variant::object()},
                       {"v8", {{"bullion", 1}}}};
    // The online profile uses other keys than the solo save: gear, equipped and a top-level
    // bullion here become v15_gear, v15_equipped and v8.bullion there. The mode string is the only
    // thing that varies between cases.
    Variant profile(const std::string& mode) const {
        return Variant{{"v53_campaign_mode", mode},
                       {"level", 40},
                       {"coins", 900},
                       {"inventory", {{"wood", 50}}},
                       {"weapon", "bow"},
                       {"weapons", Variant::array({"sword", "bow"})},
                       {"gear", {{"gear_0_boots_rare", 2}}},
                       {"equipped", {{"boots", "gear_0_boots_rare"}}},
                       {"bullion", 7}};
    }
};

// Each mode gets its own QNOnline, while the game and the tree are shared. The state is therefore
// set anew in each round before the session ends.
TEST_F(CampaignSyncTest, OnlyAPersonalHostsProgressComesBackWithTheSoloSave) {
    struct Case {
        const char* mode;
        bool copied;
    };
    for (const Case& c : {Case{"personal", true}, Case{"authoritative", false}, Case{"unified", false}}) {
        SCOPED_TRACE(c.mode);
        auto* online = tree.root()->add_new<QNOnline>();
        // The session is set up by hand, with no connection: these two flags and the saved solo
        // state are what _session_ended finds.
        online->in_session = true;
        online->hosted = true;
        online->saved_state = solo;
        // During a session the live state is the online profile and the solo save waits in
        // saved_state, so ending the session must swap them whatever the mode.
        game->state = profile(c.mode);
        // The confirmed profile equals the live state, so the checks below do not show which of
        // the two the copy-back reads.
        QNV53Profile::remember_confirmed(*online, profile(c.mode));
        online->_session_ended(V7Network::LEFT_REASON);
        ASSERT_FALSE(online->in_session);
        if (!c.copied) {
            // The whole state is compared as canonical text, so a single leftover online key, such
            // as weapon or gear, would fail the case.
            EXPECT_EQ(engine::canonical_json(game->state), engine::canonical_json(solo)) << "exactly as set aside";
        } else {
            // The result is the solo save with progress laid over it. Plain fields keep their
            // names, and bullion moves from the top level into v8, where 7 replaces the solo 1.
            EXPECT_EQ(game->state["level"], 40);
            EXPECT_EQ(game->state["coins"], 900);
            EXPECT_EQ(game->state["inventory"]["wood"], 50);
            EXPECT_EQ(game->state["weapon"], "bow");
            EXPECT_EQ(game->state["v15_gear"]["gear_0_boots_rare"], 2);
            EXPECT_EQ(game->state["v15_equipped"]["boots"], "gear_0_boots_rare");
            EXPECT_EQ(game->state["v15_gear_mode"], true);
            EXPECT_EQ(game->state["v8"]["bullion"], 7);
            EXPECT_EQ(game->state["v47_progress_schema"], 1);
            // The profile has no era, so the 2 can only come from the solo save; replacing the
            // whole state with the profile would lose it.
            EXPECT_EQ(game->state["era"], 2) << "the solo place stays";
        }
        // The node leaves through the deletion queue, so a step of zero seconds follows to let the
        // tree process it before the next round adds another QNOnline.
        online->queue_free();
        tree.step(0.0);
    }
}

// campaign_extra works on the account passed to it, with the skill catalogue and the production
// flag as arguments, so no tree or server is needed.
TEST(CampaignExtra, OnlyKnownSkillsAndOwnedWeaponLevelsAreImported) {
    // The catalogue's order decides the imported order: parry, made_up, damage comes out as
    // damage, parry, with the unknown id dropped.
    const Variant data{{"skills", Variant::array({Variant{{"id", "damage"}}, Variant{{"id", "parry"}}})}};
    struct Case {
        const char* name;
        Variant source;
        bool production;
        Variant want; // the account afterwards
    };
    // Only the sword is owned, so the bow's gear level is dropped and the sword's 5 is cut to 3.
    // Points are capped at 200, a negative count becomes 0 and a missing one 1. The shield stays
    // on unless the source holds a real false. An empty campaign is still marked as linked,
    // whereas a production server or a source that is not a dictionary leaves the account as it
    // was.
    const Variant owner{{"weapons", Variant::array({"sword"})}};
    const std::vector<Case> cases{
        {"a full campaign",
         Variant{{"skills", Variant::array({"parry", "made_up", "damage"})},
                 {"gear_levels", {{"sword", 5}, {"bow", 2}}},
                 {"shield", false},
                 {"points", 500}},
         false,
         Variant{{"weapons", Variant::array({"sword"})},
                 {"skills", Variant::array({"damage", "parry"})},
                 {"gear_levels", {{"sword", 3}}},
                 {"shield", false},
                 {"points", 200},
                 {"v53_campaign_linked", true}}},
        {"an empty campaign", Variant::object(), false,
         Variant{{"weapons", Variant::array({"sword"})},
                 {"skills", Variant::array()},
                 {"gear_levels", Variant::object()},
                 {"shield", true},
                 {"points", 1},
                 {"v53_campaign_linked", true}}},
        {"wrong types",
         Variant{{"skills", "damage"}, {"gear_levels", Variant::array({1})}, {"shield", "no"}, {"points", -3}}, false,
         Variant{{"weapons", Variant::array({"sword"})},
                 {"skills", Variant::array()},
                 {"gear_levels", Variant::object()},
                 {"shield", true},
                 {"points", 0},
                 {"v53_campaign_linked", true}}},
        {"a production server", Variant{{"points", 5}}, true, owner},
        {"not a dictionary", Variant::array({1}), false, owner},
    };
    for (const Case& c : cases) {
        // Every case starts from a new copy of the owner, so one import cannot feed the next.
        Variant account = owner;
        QNV53Profile::campaign_extra(account, c.source, data, c.production);
        EXPECT_EQ(engine::canonical_json(account), engine::canonical_json(c.want)) << c.name;
    }
}

} // namespace
