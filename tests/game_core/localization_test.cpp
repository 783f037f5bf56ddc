// The translator on a small fixture catalogue: merge order, aliases, templates, fragments, the cache, user
// text, the language setting, watched controls, fitting and drawing.
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/config_file.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/image/texture.h"
#include "engine/text/font.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "game/core/localization.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Creates the parent folders, so a test can write below a fresh temp directory at once. Writing
// the same path again replaces the earlier fixture, and the temporary stream is closed at the end
// of its statement, so the file is complete before a later start() reads it.
void write_json(const std::filesystem::path& path, const Variant& value) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << engine::to_json(value);
}

// Rows as the program writes its texts: Romanian sources with English and German translations.
Variant base_catalogue() {
    // The gaps in these rows carry the tests. "Piatră" has no German and so falls back to English,
    // "Lemn" begins "Lemn de stejar" and "cer" begins "cerneală", so the longer key has to win,
    // and "%d / %d" holds no letters.
    return Variant{
        {"Lemn", {{"en", "Wood"}, {"de", "Holz"}}},
        {"Lemn de stejar", {{"en", "Oak wood"}, {"de", "Eichenholz"}}},
        {"Piatră", {{"en", "Stone"}}},
        {"NIVEL %d   •   %d / %d HP", {{"en", "LEVEL %d   •   %d / %d HP"}, {"de", "STUFE %d   •   %d / %d LP"}}},
        {"Ai primit %s", {{"en", "You got %s"}, {"de", "Du hast %s erhalten"}}},
        {"Reducere %d%%", {{"en", "Discount %d%%"}}},
        {"%d / %d", {{"en", "%d of %d"}}},
        {"cer", {{"en", "sky"}}},
        {"cerneală", {{"en", "ink"}}},
        {"Salvează", {{"en", "Save"}, {"de", "Speichern"}}},
        {"Sfat: apasă E", {{"en", "Tip: press E"}, {"de", "Tipp: drücke E"}}},
        {"VELMORN", {{"en", "VELMORN"}}},
    };
}

// SetUp() writes only the base catalogue. A test adds or replaces catalogue files first and then
// calls start(), because the service reads them as it joins the tree.
class LocalizationTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the tree goes before the directories and the
    // clock it was given. The directory also outlives a second start() in one test, which is how a
    // stored language is read back.
    testing_env::UserDir user_dir;
    testing_env::TempDir assets;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    // Owned by the tree and null until start(). A later start() frees the old service, so a
    // pointer or a control kept from before it must not be used.
    Localization* loc = nullptr;

    void SetUp() override { write_json(file("data/localization_v44.json"), base_catalogue()); }

    std::filesystem::path file(const std::string& relative) const { return assets.path() / relative; }

    // May be called again in one test for a fresh start on the same files. data_root has to be set
    // before the service is added, since adding it loads the catalogue.
    void start(bool headless = false) {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, headless, clock});
        auto service = std::make_unique<Localization>();
        service->data_root = assets.path();
        loc = tree->add_autoload(std::move(service));
    }

    // A control made with its text, then added to the tree.
    template <typename T> T* add(const std::string& text = "") {
        // The text is set before the control joins the tree, so the translator meets it as the
        // source: add<Label>("Lemn") comes back showing "Wood". The tree's root owns the control
        // and the caller only borrows it.
        auto node = std::make_unique<T>();
        node->set_text(text);
        return tree->root()->add(std::move(node));
    }
};

TEST_F(LocalizationTest, CatalogueFilesMergeInTheirOrderAndBadFilesAreSkipped) {
    // Whole rows replace each other in the second group, single languages merge in the third, and the
    // fourth replaces whole rows again.
    write_json(file("data/localization_v45_operations.json"), Variant{{"Piatră", {{"de", "Stein"}}}});
    // "Piatră" passes through both kinds of merge. The second file drops its {"en": "Stone"} row
    // for {"de": "Stein"}, then this file adds "en": "Rock" and leaves the German in place.
    write_json(file("data/localization_v57.json"),
               Variant{{"Lemn", {{"fr", "Bois"}}}, {"Nou", {{"en", "New"}}}, {"Piatră", {{"en", "Rock"}}}});
    // This file replaces whole rows, so "Salvează" loses both its English and its German and keeps
    // only the French.
    write_json(file("data/localization_v62.json"), Variant{{"Salvează", {{"fr", "Enregistrer"}}}});
    // Two kinds of bad file: this one is cut off and does not parse, the next parses but holds an
    // array instead of rows. Neither may stop the files read after them.
    std::ofstream(file("data/localization_v46.json")) << "{\"Lemn\": ";
    write_json(file("data/localization_v50.json"), Variant::array({1, 2}));
    start();

    EXPECT_EQ(loc->catalog["Lemn"], (Variant{{"en", "Wood"}, {"de", "Holz"}, {"fr", "Bois"}}));
    EXPECT_EQ(loc->catalog["Piatră"], (Variant{{"de", "Stein"}, {"en", "Rock"}}));
    EXPECT_EQ(loc->catalog["Nou"], (Variant{{"en", "New"}}));
    EXPECT_EQ(loc->catalog["Salvează"], (Variant{{"fr", "Enregistrer"}}));
    EXPECT_EQ(loc->t("Salvează"), "Salvează") << "a row without an English entry shows the source";
}

TEST_F(LocalizationTest, EveryCatalogueFileMergesAfterTheOneBeforeItAndInItsOwnWay) {
    // The reading order, and whether each file after the first merges by language (true) or by whole rows.
    const std::vector<std::pair<std::string, bool>> order = {{"v44", false},          {"v45_operations", false},
                                                             {"v46", false},          {"v50", false},
                                                             {"v49", false},          {"v48", false},
                                                             {"v47", false},          {"v51", false},
                                                             {"v52", false},          {"v55", false},
                                                             {"v56", false},          {"v57", true},
                                                             {"v57_languages", true}, {"v59", true},
                                                             {"v60", true},           {"v61", true},
                                                             {"v62", false},          {"v63", false},
                                                             {"v77", false},          {"v80", false}};
    // Each file writes the row it shares with the file before and the one it shares with the file after.
    for (size_t i = 0; i < order.size(); ++i) {
        // "en" is common to both files of a pair and shows which was read last. The "x" entry is
        // the file's own, so whether the earlier one survives tells a language merge from a
        // whole-row replacement.
        const Variant row{{"en", order[i].first}, {"x" + order[i].first, "1"}};
        Variant rows = Variant::object();
        if (i > 0) {
            rows["pair " + std::to_string(i - 1)] = row;
        }
        // "pair i" is written by file i and file i + 1 alone, so each row tests one neighbouring
        // step of the order. The first file written here replaces the base catalogue from SetUp().
        rows["pair " + std::to_string(i)] = row;
        write_json(file("data/localization_" + order[i].first + ".json"), rows);
    }
    start();
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        const std::string& before = order[i].first;
        const std::string& after = order[i + 1].first;
        // A language merge keeps the earlier entries in place and appends the new one.
        Variant expected{{"en", after}};
        // The later file of the pair decides the kind of merge. For pair 10, v57 merges into v56
        // and both "x" entries remain; for pair 15, v62 replaces the row of v61 and only "xv62" is
        // left.
        if (order[i + 1].second) {
            expected["x" + before] = "1";
        }
        expected["x" + after] = "1";
        EXPECT_EQ(loc->catalog["pair " + std::to_string(i)], expected) << before << " then " << after;
    }
}

TEST_F(LocalizationTest, RowValuesFallBackToEnglishAndEnglishSourcesFindTheirRow) {
    start();
    struct Case {
        const char* locale;
        const char* source;
        const char* shown;
    };
    // "Lemn" in Romanian gives "Wood", because a row without the current language goes to English
    // before its own source. "Oak wood" is no key: it is found as the English form of "Lemn de
    // stejar", and that row gives the German.
    const std::vector<Case> cases = {
        {"en", "Lemn", "Wood"},
        {"de", "Lemn", "Holz"},
        {"ro", "Lemn", "Wood"},
        {"de", "Piatră", "Stone"},
        {"de", "Oak wood", "Eichenholz"},
        {"de", "Fără rând", "Fără rând"},
        {"de", "Tip: press E", "Tipp: drücke E"},
    };
    // "Lemn" is asked for in three languages in a row, so a result cached in one language must not
    // be given back after the switch to the next.
    for (const Case& c : cases) {
        ASSERT_TRUE(loc->load_profile_language(c.locale));
        EXPECT_EQ(loc->t(c.source), c.shown) << c.locale << " " << c.source;
    }
}

TEST_F(LocalizationTest, AnEmptyEnglishEntryIsNoAliasOfTheEmptyText) {
    // This row replaces the base row of "Piatră". Were its empty English form indexed like the
    // others, t("") would find the row and give "Stein", and every control without a tooltip would
    // get one.
    write_json(file("data/localization_v45_operations.json"), Variant{{"Piatră", {{"en", ""}, {"de", "Stein"}}}});
    start();
    ASSERT_TRUE(loc->load_profile_language("de"));
    EXPECT_EQ(loc->t(""), "");
    auto* label = add<engine::Label>("Lemn");
    EXPECT_EQ(label->tooltip_text, "") << "an empty tooltip stays empty";
    EXPECT_EQ(loc->t("Piatră"), "Stein");
}

TEST_F(LocalizationTest, TemplatesKeepTheirNumbersAndTranslateTextCaptures) {
    start();
    ASSERT_TRUE(loc->load_profile_language("de"));
    struct Case {
        const char* source;
        const char* shown;
    };
    // A %d takes a sign and a decimal comma or point and copies the number as written, but takes
    // no letters, so "NIVEL x" does not match. A %s capture is translated in its turn: in "3 x
    // Piatră" the stone becomes the English "Stone", as the row has no German. A trailing newline
    // is enough to prevent a match, since a pattern has to cover the whole text.
    const std::vector<Case> cases = {
        {"NIVEL 7   •   80 / 120 HP", "STUFE 7   •   80 / 120 LP"},
        {"NIVEL -3   •   80,5 / 120.25 HP", "STUFE -3   •   80,5 / 120.25 LP"},
        {"Ai primit Lemn", "Du hast Holz erhalten"},
        {"Ai primit Lemn de stejar", "Du hast Eichenholz erhalten"},
        {"Ai primit 3 x Piatră", "Du hast 3 x Stone erhalten"},
        {"Reducere 15%", "Discount 15%"},
        // No letters outside the placeholders: neither a template nor a fragment.
        {"3 / 4", "3 / 4"},
        {"NIVEL x   •   80 / 120 HP", "NIVEL x   •   80 / 120 HP"},
        {"NIVEL 7   •   80 / 120 HP\n", "NIVEL 7   •   80 / 120 HP\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loc->t(c.source), c.shown) << c.source;
    }
    // The row "%d / %d" is in the catalogue but must not become a template, or every pair of
    // numbers would match it and "3 / 4" would be shown as "3 of 4".
    for (const auto& entry : loc->templates) {
        EXPECT_NE(entry.source, "%d / %d");
    }
}

TEST_F(LocalizationTest, WhenTwoTemplatesMatchTheLongerWins) {
    // The shorter row comes first, and its "%s" would take "3 din 10" whole.
    write_json(file("data/localization_v44.json"),
               Variant{{"Nivel %s", {{"en", "Level %s"}, {"de", "Stufe %s"}}},
                       {"Nivel %s din %s", {{"en", "Level %s of %s"}, {"de", "Stufe %s von %s"}}}});
    // Were the shorter template taken, the first text would come out as "Stufe 3 din 10", with the
    // Romanian "din" left inside the capture.
    start();
    ASSERT_TRUE(loc->load_profile_language("de"));
    EXPECT_EQ(loc->t("Nivel 3 din 10"), "Stufe 3 von 10");
    EXPECT_EQ(loc->t("Nivel 3"), "Stufe 3");
}

// "Ai primit " taken `times` times around "Lemn": each one a template filled inside the one before.
std::string nested_gift(size_t times) {
    // For 2 the result is "Ai primit Ai primit Lemn": the outer template captures "Ai primit
    // Lemn", which matches the same template again and captures "Lemn".
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += "Ai primit ";
    }
    return text + "Lemn";
}

TEST_F(LocalizationTest, TemplatesNestOnlySoDeepAndADeeperTextStaysAsItIs) {
    start();
    ASSERT_TRUE(loc->load_profile_language("de"));
    const size_t deepest = Localization::MAX_NESTED_TEMPLATES;
    std::string shown = "Holz";
    for (size_t i = 0; i < deepest; ++i) {
        // Each layer puts 8 bytes before the inner text and 9 after it. The substr further down
        // takes off one such layer to get the expected text for one level less.
        shown = "Du hast " + shown + " erhalten";
    }
    EXPECT_EQ(loc->t(nested_gift(deepest)), shown);
    // One level past the bound leaves the whole text in the source language. The outer layers are
    // not translated around an untranslated core.
    EXPECT_EQ(loc->t(nested_gift(deepest + 1)), nested_gift(deepest + 1));
    // The inner text alone is within the bound, cached or not.
    EXPECT_EQ(loc->t(nested_gift(deepest - 1)), shown.substr(8, shown.size() - 8 - 9));
    // Asked again after a shorter inner text has been translated. If a cached inner result let the
    // outer text through, what a player sees would depend on which texts were shown before.
    EXPECT_EQ(loc->t(nested_gift(deepest + 1)), nested_gift(deepest + 1));
}

TEST_F(LocalizationTest, ATextLongerThanTheRulesTakeInStaysAsItIs) {
    start();
    ASSERT_TRUE(loc->load_profile_language("de"));
    // A text like this once recursed once per "Ai primit " and overflowed the stack.
    const std::string huge = nested_gift(45'000);
    // "Ai primit " is 10 bytes, so 45,000 repeats and "Lemn" make 450,004. The check keeps the
    // text this large if the helper's wording is ever changed.
    ASSERT_GT(huge.size(), 450'000u);
    EXPECT_EQ(loc->t(huge), huge);

    std::string longest;
    std::string longest_shown;
    // Stops when another five bytes would pass the bound, so "longest" is the longest run of whole
    // "Lemn " pieces that is still translated. The bound counts bytes, not letters, and one more
    // piece goes over it.
    while (longest.size() + 5 <= Localization::MAX_TRANSLATED_BYTES) {
        longest += "Lemn ";
        longest_shown += "Holz ";
    }
    EXPECT_EQ(loc->t(longest), longest_shown) << "fragments translate up to the bound";
    EXPECT_EQ(loc->t(longest + "Lemn "), longest + "Lemn ");
}

TEST_F(LocalizationTest, FragmentsTranslateOnlyWhereTheyStandApart) {
    start();
    struct Case {
        const char* source;
        const char* shown;
    };
    // The neighbours are judged as whole characters: "Ș" is a letter of two bytes and still glues
    // "ȘLemn" together, and digits and underscores glue as well. "Lemn de stejar" becomes "Oak
    // wood" rather than "Wood de stejar", because the longest key at a position is taken.
    const std::vector<Case> cases = {
        {"Ai Lemn acum", "Ai Wood acum"},
        {"Lemn de stejar, Piatră!", "Oak wood, Stone!"},
        {"Lemnos", "Lemnos"},
        {"ȘLemn", "ȘLemn"},
        {"Lemn_2 și 9Lemn", "Lemn_2 și 9Lemn"},
        // The glued "cerneală" is skipped whole: "cer" inside it is not tried again.
        {"acerneală cer", "acerneală sky"},
        {"(cer)", "(sky)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loc->t(c.source), c.shown) << c.source;
    }
}

// The regular-expression form of the fragment rule: the leftmost match of one alternation of every key,
// longest first, resuming after each match.
std::vector<FragmentIndex::Match> regex_form(const std::vector<std::string>& keys, const std::string& text) {
    std::vector<std::string> sorted = keys;
    // An alternation takes the first alternative that matches, so sorting by length is what makes
    // it take the longest key. Keys of equal length need no order among themselves, as two
    // different ones cannot match at the same place.
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return engine::utf8::length(a) > engine::utf8::length(b);
    });
    std::string alternation;
    for (const std::string& key : sorted) {
        // The quoting makes each key literal text, so punctuation in a key has no meaning to the
        // pattern.
        alternation += (alternation.empty() ? "" : "|") + std::string("\\Q") + key + "\\E";
    }
    // The lazy first group makes the match the leftmost one, and its size is the distance from the
    // search start to the key. The s flag lets that group cross line breaks.
    const auto re = engine::Regex::compile("(?s)^(.*?)(" + alternation + ")");
    std::vector<FragmentIndex::Match> found;
    size_t at = 0;
    while (at < text.size()) {
        const auto groups = re->match(std::string_view(text).substr(at));
        if (!groups) {
            break;
        }
        const size_t begin = at + (*groups)[1].size();
        found.push_back({begin, begin + (*groups)[2].size(), false});
        // Going on behind the match means that matches never overlap. In "cabc" the key "cab" is
        // taken at 0 and the search resumes at the last "c", so the "abc" starting at 1 is not
        // reported. No key is empty, so each turn moves forward.
        at = begin + (*groups)[2].size();
    }
    return found;
}

TEST(FragmentIndexTest, FindsWhatTheAlternationFinds) {
    // The keys overlap at both ends and contain one another, and they are added in no order of
    // length, so the index itself has to find the longest.
    const std::vector<std::string> keys = {"ab", "abc", "bc", "cab", "ăș", "șa", "bcab", "ca"};
    FragmentIndex index;
    for (const std::string& key : keys) {
        index.add(key);
    }
    const std::vector<std::string> alphabet = {"a", "b", "c", "ă", "ș", " ", "x"};
    // The fixed seed makes every run try the same texts, so a failure can be repeated. The lengths
    // run from 0 to 13 and the empty text is among them.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        const auto expected = regex_form(keys, text);
        const auto actual = index.scan(text);
        // The sizes have to agree before the loop reads both lists by the same position, so this
        // is an assertion that ends the test.
        ASSERT_EQ(actual.size(), expected.size()) << text;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].begin, expected[i].begin) << text;
            EXPECT_EQ(actual[i].end, expected[i].end) << text;
        }
    }
}

TEST(PrefixIndexTest, GivesEveryPrefixTheTextStartsWithInIdOrder) {
    // "ab" and the empty prefix are each listed twice, and both ids must come back. For the text
    // "ab" the answer is 0, 1, 2, 4, 9; the empty text gives only 1 and 9.
    const std::vector<std::string> prefixes = {"ab", "", "a", "abc", "ab", "ș", "șa", "b", "abcab", ""};
    PrefixIndex index;
    for (size_t id = 0; id < prefixes.size(); ++id) {
        index.add(prefixes[id], id);
    }
    const std::vector<std::string> alphabet = {"a", "b", "c", "ș", " "};
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = static_cast<int>(random() % 7); i > 0; --i) {
            text += alphabet[random() % alphabet.size()];
        }
        // The plain scan collects ids in ascending order and the vectors are compared as they are,
        // so the right ids in another order would also fail.
        std::vector<size_t> expected;
        for (size_t id = 0; id < prefixes.size(); ++id) {
            if (text.starts_with(prefixes[id])) {
                expected.push_back(id);
            }
        }
        EXPECT_EQ(index.starting(text), expected) << text;
    }
}

// Templates whose pieces repeat, overlap, sit side by side or hold "%%" and multi-byte letters. Each row's
// English form is tagged, so that the output tells which row's template won.
Variant template_catalogue() {
    const std::vector<std::string> keys = {"A%sB%sC",
                                           "Ai %d monede și %d cristale",
                                           "%s a intrat în arenă.",
                                           "Reducere %d%%",
                                           "%d%% din %s",
                                           "ab%sab%sab",
                                           "x%d%dy",
                                           "NIVEL %d   •   %d / %d HP",
                                           "Misiune: %s (%d/%d)",
                                           "%s și %s",
                                           "Ai %s",
                                           "Ai %s și %s",
                                           "Aici %d",
                                           "Timp: %d:%02d",
                                           "Viteză %5.2f km/h",
                                           "ă%sș",
                                           "%s%%",
                                           "a%s",
                                           "%sa"};
    Variant rows = Variant::object();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Row 3, for example, gets "[3] Reducere %d%%" as its English form. The closing bracket
        // and the space keep the tag of row 1 from being taken for the start of row 10's.
        rows[keys[i]] = Variant{{"en", "[" + std::to_string(i) + "] " + keys[i]}};
    }
    return rows;
}

// A text made from a template source: each placeholder filled with a filler that may or may not fit it,
// then now and then a byte dropped or a filler put in anywhere, so that near misses come up as often as
// matches.
std::string near_text(const std::string& source, std::mt19937& random) {
    // The fillers mix values a %d takes with ones it must refuse, and add the empty text, a
    // newline, a percent sign, a digit outside ASCII and pieces of the templates themselves, which
    // make a template's literal parts turn up in unexpected places.
    static const std::vector<std::string> fillers = {"",    "7",  "-3", "80,5", "1.25", "\u0663", "Lemn",
                                                     "a b", "\n", "%",  "A",    "B",    "ab",     "și",
                                                     "x",   "ș",  "  ", "+4",   ":",    "(2/5)",  "ă"};
    std::string text;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '%' || i + 1 >= source.size()) {
            text += source[i];
            continue;
        }
        // An escaped percent sign stands for one in the text. One time in four it is left out,
        // which gives a text that lacks a literal piece of its template.
        if (source[i + 1] == '%') {
            text += random() % 4 == 0 ? "" : "%";
            ++i;
            continue;
        }
        // A placeholder ends at its s, d or f, so "%02d" and "%5.2f" are replaced whole. A
        // template with any other conversion letter needs that letter added to this search.
        const size_t end = source.find_first_of("sdf", i + 1);
        text += fillers[random() % fillers.size()];
        i = end;
    }
    const unsigned change = random() % 4;
    if (change == 0 && !text.empty()) {
        // A single byte is removed, not a letter, so the text may end up with a broken multi-byte
        // character. The patterns and the fast path have to agree on such texts too.
        text.erase(random() % text.size(), 1);
    } else if (change == 1) {
        text.insert(random() % (text.size() + 1), fillers[random() % fillers.size()]);
    }
    return text;
}

TEST_F(LocalizationTest, TheTemplateThatWinsIsTheFirstWhosePatternMatches) {
    // The fast path skips templates by their literal pieces; it has to pick what trying every pattern in
    // index order picks.
    write_json(file("data/localization_v44.json"), template_catalogue());
    start();
    ASSERT_FALSE(loc->templates.empty());
    std::mt19937 random(5);
    int matched = 0;
    int unmatched = 0;
    for (int round = 0; round < 3000; ++round) {
        const auto& from = loc->templates[random() % loc->templates.size()];
        const std::string text = near_text(from.source, random);
        const Localization::Template* winner = nullptr;
        for (const auto& entry : loc->templates) {
            const bool matches = entry.re.search(text);
            // The quick check may only err in one direction. Letting through a text the pattern
            // then refuses costs time, but turning away a text the pattern matches would change
            // which template wins.
            EXPECT_TRUE(!matches || entry.may_match(text)) << entry.source << " skipped for " << text;
            if (matches && winner == nullptr) {
                winner = &entry;
            }
        }
        // The same text can come up in several rounds. With the cache emptied, each one goes
        // through the choice of a template again.
        loc->cache.clear();
        const std::string shown = loc->t(text);
        if (winner == nullptr) {
            ++unmatched;
            // Each row of this catalogue holds a placeholder, so there is no plain word to
            // translate as a fragment, and a text without a template must come back unchanged.
            EXPECT_EQ(shown, text);
            continue;
        }
        ++matched;
        // The winner is a key or the English alias of one; either way its row's tag leads the output.
        const auto alias = loc->aliases.find(winner->source);
        const std::string& key = alias != loc->aliases.end() ? alias->second : winner->source;
        const std::string english = engine::text_field(loc->catalog.at(key), "en");
        const std::string tag = english.substr(0, english.find(' ') + 1);
        // Only the start is compared, because a captured text may itself match a template and be
        // rewritten further along in the output.
        EXPECT_TRUE(shown.starts_with(tag)) << text << " -> " << shown << ", expected " << winner->source;
    }
    // Without these two counts a change to the fillers could leave nearly every text on one side,
    // and the test would still pass while checking little.
    EXPECT_GT(matched, 300);
    EXPECT_GT(unmatched, 300);
}

TEST_F(LocalizationTest, PlayerNamesAreNeverTranslatedNorCached) {
    start();
    auto* network = tree->add_autoload(std::make_unique<V7Network>());
    network->players[4] = Variant{{"display_name", "Piatră"}};
    EXPECT_EQ(loc->t("Piatră"), "Piatră");
    // Whether a text is a player's name changes as players come and go. A cached "Piatră" would
    // still be shown untranslated once the player is gone, which the last check rules out.
    EXPECT_FALSE(loc->cache.contains("Piatră"));
    network->players.clear();
    EXPECT_EQ(loc->t("Piatră"), "Stone");
}

TEST_F(LocalizationTest, TheCacheIsEmptiedOnceItHoldsMoreThanItsLimit) {
    start();
    // The loop includes the limit, so it stores one text more than CACHE_LIMIT, and texts without
    // a translation are stored too. The size is looked at before a new text is added: the next new
    // one finds the cache over its limit, empties it and is then alone in it.
    for (size_t i = 0; i <= Localization::CACHE_LIMIT; ++i) {
        loc->t("text " + std::to_string(i));
    }
    EXPECT_EQ(loc->cache.size(), Localization::CACHE_LIMIT + 1);
    EXPECT_EQ(loc->t("text 5"), "text 5");
    EXPECT_EQ(loc->cache.size(), Localization::CACHE_LIMIT + 1) << "a cached text adds nothing";
    loc->t("one more");
    EXPECT_EQ(loc->cache.size(), 1u);
}

TEST_F(LocalizationTest, UserTextIsNeverTranslated) {
    start();
    auto* chat = add<engine::Label>();
    // The mark has to be on the label before its text is set, since set_text looks at it when it
    // renders.
    chat->set_meta("v40_user_text", true);
    loc->set_text(chat, "Lemn");
    EXPECT_EQ(chat->get_text(), "Lemn");
    EXPECT_EQ(loc->source_text(chat), "Lemn");

    auto* invite = add<engine::Label>();
    // The segments are joined without a separator, so the space before "Piatră" is the segment's
    // own and is kept. Only the "text" segments are translated, and the "user" one stays "Lemn"
    // although the catalogue has a row for it.
    loc->user_text(invite, Variant::array({Variant{{"text", "Salvează"}}, Variant{{"user", "Lemn"}},
                                           Variant{{"text", " Piatră"}}}));
    EXPECT_EQ(invite->get_text(), "SaveLemn Stone");
    ASSERT_TRUE(loc->set_locale("de"));
    EXPECT_EQ(invite->get_text(), "SpeichernLemn Stone");
    EXPECT_EQ(chat->get_text(), "Lemn");
}

TEST_F(LocalizationTest, SetLocaleRefusesUnknownCodesAndWritesOnlyAChange) {
    start();
    auto* label = add<engine::Label>("Lemn");
    EXPECT_EQ(label->get_text(), "Wood") << "added controls are watched through the tree";
    int changes = 0;
    loc->language_changed.connect([&] { ++changes; });
    const auto config = user_dir.file(Localization::CONFIG);

    EXPECT_FALSE(loc->set_locale("it"));
    // Choosing the current language succeeds but changes nothing: no file is written and no signal
    // is sent.
    EXPECT_TRUE(loc->set_locale("en"));
    EXPECT_FALSE(std::filesystem::exists(config));
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(loc->set_locale("de"));
    EXPECT_EQ(loc->locale, "de");
    EXPECT_EQ(label->get_text(), "Holz");
    EXPECT_EQ(changes, 1);
    // The saved setting must not leave a temporary copy beside it.
    EXPECT_FALSE(std::filesystem::exists(user_dir.file("language.cfg.tmp")));
    engine::ConfigFile saved;
    ASSERT_EQ(saved.load(config), "");
    EXPECT_EQ(saved.get_value("language", "locale"), "de");

    // The next start applies the stored language.
    start();
    EXPECT_EQ(loc->locale, "de");
    EXPECT_EQ(add<engine::Label>("Lemn")->get_text(), "Holz");
}

TEST_F(LocalizationTest, AFailedSettingWriteKeepsTheLanguage) {
    start();
    // A directory with something in it stands where the setting file belongs, so it can neither be
    // written to as a file nor be replaced by one.
    std::filesystem::create_directories(user_dir.file(Localization::CONFIG) / "blocked");
    EXPECT_FALSE(loc->set_locale("fr"));
    // The language in memory follows a successful write only. Otherwise the player would see
    // French now and the old language after the next start.
    EXPECT_EQ(loc->locale, "en");
}

TEST_F(LocalizationTest, TheServerLoadsNoCatalogueAndShowsSources) {
    start(true);
    EXPECT_TRUE(loc->catalog.empty());
    EXPECT_TRUE(loc->templates.empty());
    auto* label = add<engine::Label>();
    loc->set_text(label, "Lemn");
    EXPECT_EQ(label->get_text(), "Lemn");
    EXPECT_EQ(loc->t("NIVEL 7   •   80 / 120 HP"), "NIVEL 7   •   80 / 120 HP");
    // The label was added to the tree, but a headless service does not watch controls and so does
    // no work for them.
    EXPECT_TRUE(loc->watched.empty());
}

TEST_F(LocalizationTest, SetFieldRendersOncePerSourceAndLanguage) {
    start();
    auto* label = add<engine::Label>();
    loc->set_text(label, "Lemn");
    EXPECT_EQ(label->get_text(), "Wood");
    label->set_text("changed elsewhere");
    loc->set_text(label, "Lemn");
    EXPECT_EQ(label->get_text(), "changed elsewhere") << "same source, same language: nothing to do";
    // A language change renders again from the remembered source "Lemn" and so overwrites the text
    // that was set on the label directly.
    ASSERT_TRUE(loc->set_locale("de"));
    EXPECT_EQ(label->get_text(), "Holz");
    loc->set_field(label, "tooltip_text", "Piatră");
    EXPECT_EQ(label->tooltip_text, "Stone");
}

TEST_F(LocalizationTest, LineEditsKeepTheirTextAndTranslateThePlaceholder) {
    start();
    auto* field = tree->root()->add_new<engine::LineEdit>();
    loc->set_text(field, "Lemn");
    loc->set_field(field, "placeholder_text", "Piatră");
    // The text of an input field is what the player types, so it is left alone even where it
    // equals a catalogue key. Only the placeholder is the game's own.
    EXPECT_EQ(field->get_text(), "Lemn");
    EXPECT_EQ(field->placeholder_text, "Stone");
}

TEST_F(LocalizationTest, OptionListsKeepTheirSourcesAndFollowTheLanguage) {
    start();
    auto* list = tree->root()->add_new<engine::OptionButton>();
    loc->add_option(list, "Lemn");
    loc->add_option(list, "Salvează");
    EXPECT_EQ(list->get_item_text(0), "Wood");
    // option_value gives the source whatever language is shown, so code can compare a chosen
    // option with its Romanian text.
    EXPECT_EQ(loc->option_value(list, 1), "Salvează");
    ASSERT_TRUE(loc->set_locale("de"));
    EXPECT_EQ(list->get_item_text(0), "Holz");
    EXPECT_EQ(list->get_item_text(1), "Speichern");
    EXPECT_EQ(loc->option_value(list, 0), "Lemn");
}

TEST_F(LocalizationTest, WatchingFollowsTheTree) {
    start();
    auto* label = add<engine::Label>("Piatră");
    EXPECT_TRUE(loc->watched.contains(label));
    EXPECT_TRUE(engine::to_bool(label->get_meta("v59_watched")));
    // The returned owner has to be held: the label must still exist when its mark is checked
    // below. Leaving the tree has to end the watching, because a removed control may be freed at
    // any time.
    auto removed = tree->root()->remove_child(label);
    EXPECT_FALSE(loc->watched.contains(label));
    EXPECT_FALSE(label->has_meta("v59_watched"));
}

TEST_F(LocalizationTest, ButtonsShrinkToTheLargestSizeThatFitsButNotBelowTwelve) {
    start();
    if (!engine::default_font()) {
        GTEST_SKIP() << "no system font";
    }
    const auto font = engine::default_font();
    auto* button = add<engine::Button>();
    // A clipped caption leaves the width to the layout, so the text has to fit into it.
    button->set_clip_text(true);
    button->add_theme_font_size_override("font_size", 20);
    const float margins = button->get_theme_stylebox("normal")->get_minimum_size().x;
    // Exactly as wide as the translation at size 16 needs.
    const float width = font->get_string_size("Tip: press E", 16).x + margins;
    button->set_size({width, 40.0f});
    loc->set_text(button, "Sfat: apasă E");
    EXPECT_EQ(button->get_text(), "Tip: press E");
    EXPECT_EQ(button->get_theme_font_size("font_size"), 16);

    // Four pixels are too few for the caption at any usable size, so the search stops at its lower
    // limit of 12 and leaves the rest to clipping.
    button->set_size({margins + 4.0f, 40.0f});
    loc->fit_text(button);
    EXPECT_EQ(button->get_theme_font_size("font_size"), 12);

    button->set_size({width + 1000.0f, 40.0f});
    // The size is 12 at this point. It can return to 20 only because the translator remembers the
    // size it started from and does not fit from the shrunken one.
    loc->fit_text(button);
    EXPECT_EQ(button->get_theme_font_size("font_size"), 20) << "never above the base size";
}

TEST_F(LocalizationTest, LabelsShrinkOnlyWhenTheyClipWithoutWrapping) {
    start();
    if (!engine::default_font()) {
        GTEST_SKIP() << "no system font";
    }
    struct Case {
        bool clip;
        engine::AutowrapMode wrap;
        int shown;
    };
    // Only the first label has to squeeze one line into a fixed width. Without clipping the label
    // can grow with its text, and with wrapping the text goes on to a further line, so both keep
    // 20.
    const std::vector<Case> cases = {
        {true, engine::AutowrapMode::Off, 16},
        {false, engine::AutowrapMode::Off, 20},
        {true, engine::AutowrapMode::WordSmart, 20},
    };
    for (const Case& c : cases) {
        auto* label = add<engine::Label>();
        label->set_clip_text(c.clip);
        label->set_autowrap_mode(c.wrap);
        label->add_theme_font_size_override("font_size", 20);
        // A label keeps 2 pixels of margin.
        label->set_size({engine::default_font()->get_string_size("Tip: press E", 16).x + 2.0f, 30.0f});
        loc->set_text(label, "Sfat: apasă E");
        EXPECT_EQ(label->get_theme_font_size("font_size"), c.shown) << c.clip << " " << static_cast<int>(c.wrap);
    }
}

TEST_F(LocalizationTest, AnIconTakesItsRoomAndASizeSetElsewhereIsTheNewBase) {
    start();
    if (!engine::default_font()) {
        GTEST_SKIP() << "no system font";
    }
    auto* button = add<engine::Button>();
    button->set_clip_text(true);
    button->set_icon(engine::Texture2D::from_image(engine::Image::filled(8, 8, engine::Color::white()), false));
    button->add_theme_font_size_override("font_size", 20);
    const float margins = button->get_theme_stylebox("normal")->get_minimum_size().x;
    // The button is 26 pixels wider than the caption and its margins need at 16, and 16 is still
    // the result. A fit that ignored the icon would spend that room on larger letters.
    const float width = engine::default_font()->get_string_size("Tip: press E", 16).x + margins + 26.0f;
    button->set_size({width, 40.0f});
    loc->set_text(button, "Sfat: apasă E");
    EXPECT_EQ(button->get_theme_font_size("font_size"), 16);

    button->add_theme_font_size_override("font_size", 18);
    // With this much room the result is simply the remembered base: 20 would mean that the old one
    // had been kept.
    button->set_size({width + 1000.0f, 40.0f});
    loc->fit_text(button);
    EXPECT_EQ(button->get_theme_font_size("font_size"), 18) << "the size someone else set is the new base";
}

TEST_F(LocalizationTest, DrawShowsTheTranslationInTheDisplayFont) {
    start();
    if (!loc->display_font) {
        GTEST_SKIP() << "no system font";
    }
    engine::Canvas canvas;
    // No font is passed, so the translator has to use its own display font, which the check on the
    // command's font confirms.
    loc->draw(canvas, nullptr, {10.0f, 30.0f}, "Lemn", engine::HorizontalAlignment::Left, -1.0f, 18);
    ASSERT_EQ(canvas.commands().size(), 1u);
    const engine::CanvasCommand& text = canvas.commands().front();
    EXPECT_EQ(text.kind, engine::CanvasCommand::Kind::Text);
    EXPECT_EQ(text.font, loc->display_font);
    EXPECT_EQ(text.shaped.glyphs.size(), loc->display_font->shape("Wood", 18).glyphs.size());
}

} // namespace

namespace {

// The packaged catalogues: JSON objects of rows with an English entry each, covering the screens' texts.
TEST(PackagedCatalogues, EveryRowHasAnEnglishFormAndTheScreensTextsHaveRows) {
    // No data_root is set here, so the service reads the catalogues the game ships. The tree has a
    // display because a headless one would load none.
    engine::SceneTree tree(engine::SceneTreeOptions{{}, false, std::make_shared<engine::ManualClock>()});
    testing_env::UserDir user_dir;
    auto* loc = tree.add_autoload(std::make_unique<Localization>());
    ASSERT_FALSE(loc->catalog.empty());
    for (const auto& [key, row] : loc->catalog.items()) {
        // English is what a row without the current language falls back to, so an empty English
        // entry would show players the source text instead.
        EXPECT_FALSE(engine::text_field(row, "en").empty()) << key;
    }
    for (const char* text : {"VELMORN", "Loading era…", "Connection timed out. Please try again.", "SAVE SLOTS",
                             "LOAD / CONTINUE", "PLAY ONLINE", "All 3 save slots are occupied.", "Progres salvat.",
                             "Saved portrait will update when you are still.", "Preparing visual resources…",
                             "Preparing Colosseum…", "Preparing Temporal Prison…"}) {
        // These are exact keys, down to the single "…" character. A caption reworded in a screen
        // needs its row changed along with it.
        EXPECT_TRUE(loc->catalog.contains(text)) << text;
    }
    EXPECT_EQ(loc->t("LEVEL 12 • +1 skill point"), "LEVEL 12 • +1 skill point");
    // Both this text and the next have a capture that is translated by a row of its own: "Lemn"
    // becomes "Wood" inside the finished sentence.
    EXPECT_EQ(loc->t("Lipsesc materialele pentru Lemn"), "Missing materials for Wood");
    EXPECT_EQ(loc->t("Armează: Sabie de explorator"), "Equipped: Explorer sword");
    ASSERT_TRUE(loc->load_profile_language("ro"));
    // The source is already English, so in English it stayed as it was. In Romanian it is traced
    // back to its row, and the numbers 12 and 1 are carried over.
    EXPECT_EQ(loc->t("LEVEL 12 • +1 skill point"), "NIVEL 12 • +1 punct de abilitate");
}

} // namespace
