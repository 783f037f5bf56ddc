// The texts the Nexus shows (its signs, its attendants' prompts, the era locks, the player board and the crystal
// quest's titles) read in every language the game offers, not only in the source text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "game/core/localization.h"
#include "game/root/singletons.h"
#include "tests/support/test_env.h"

namespace {

TEST(NexusTexts, EveryShownTextReadsInEachLanguage) {
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    singletons::add_all(tree);
    auto* loc = tree.find<Localization>();
    loc->load_catalogue();
    const std::vector<std::string> shown{
        "SAFE ZONE • PARTY 1–10",
        "NEXUS • Party / misiuni / matchmaking",
        "ARHIVAR • CONTRACT CO-OP",
        "Contract comun • recompensă individuală",
        "INTENDENT • SHOP / DAILY",
        "Shop • Daily • Rewards",
        "EPOCĂ BLOCATĂ\nCompletează progresul campaniei",
        "Players Online: 3\nÎn hub: 2 • instanță: 1\nPARTY / QUICK MATCH / REWARDS",
        "Recuperează cristalul de rezonanță",
        "Predă cristalul Arhivarei Lyra",
    };
    // Languages whose every form of these texts differs from the source.
    for (const char* language : {"es", "fr", "de", "ru", "pt", "zh_CN"}) {
        ASSERT_TRUE(loc->load_profile_language(language)) << language;
        for (const std::string& text : shown) {
            EXPECT_NE(loc->t(text), text) << language << ": " << text;
        }
    }
    ASSERT_TRUE(loc->load_profile_language("en"));
    EXPECT_EQ(loc->t("EPOCĂ BLOCATĂ\nCompletează progresul campaniei"), "ERA LOCKED\nComplete the campaign's progress");
    EXPECT_EQ(loc->t("Players Online: 3\nÎn hub: 2 • instanță: 1\nPARTY / QUICK MATCH / REWARDS"),
              "Players Online: 3\nIn the hub: 2 • instance: 1\nPARTY / QUICK MATCH / REWARDS");
    ASSERT_TRUE(loc->load_profile_language("ro"));
    EXPECT_EQ(loc->t("Shop • Daily • Rewards"), "Magazin • Zilnic • Recompense");
    EXPECT_EQ(loc->t("SAVE FAILED — RETRY"), "SALVARE EȘUATĂ — REÎNCEARCĂ");
}

} // namespace
