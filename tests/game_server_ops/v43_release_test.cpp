// The release gate: the minimum game version a server demands, which clients may play, the update address
// and the update prompt.
#include "game/server_ops/v43_release.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/desktop.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/ui/ui.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

using testing_env::ScopedEnv;

namespace {

// The rows fix how the text becomes a number. Surrounding blanks and a leading plus are accepted,
// so " 90 " gives 90 and "+84" gives 84. Text that is not wholly an integer, such as "85a" or
// "8.5", counts as unset and gives 81. The twenty-digit row does too, so an overflowing number
// must not wrap or saturate into a huge minimum that would lock players out.
TEST(V43Release, TheMinimumIsTheServersIntegerRaisedToTheFloor) {
    struct Row {
        std::optional<std::string> env;
        int minimum;
    };
    const std::vector<Row> rows = {
        {std::nullopt, 81}, {"79", 81},  {"81", 81},  {"85", 85},  {" 90 ", 90}, {"+84", 84},
        {"-3", 81},         {"abc", 81}, {"85a", 81}, {"8.5", 81}, {"", 81},     {"99999999999999999999", 81},
    };
    for (const Row& r : rows) {
        // Sets or, for nullopt, unsets the variable for this round; minimum() has to read the
        // environment on each call, because the rows change it within one process.
        ScopedEnv env("VMN_MIN_GAME_VERSION", r.env);
        EXPECT_EQ(QNV43Release::minimum(), r.minimum) << r.env.value_or("(unset)");
    }
}

// The two conditions work differently. The game version is a lower bound, so 81 passes when the
// minimum is unset, while the protocol must be exactly 20: both 19 and 21 are refused although
// version 83 is new enough. With the minimum raised to 85, version 83 is refused even on the right
// protocol.
TEST(V43Release, CompatibleNeedsTheMinimumVersionAndThisProtocol) {
    struct Row {
        std::optional<std::string> minimum;
        int game_version;
        int protocol;
        bool compatible;
    };
    const std::vector<Row> rows = {
        {std::nullopt, 83, 20, true}, {std::nullopt, 83, 19, false}, {std::nullopt, 80, 20, false},
        {std::nullopt, 81, 20, true}, {std::nullopt, 83, 21, false}, {"85", 83, 20, false},
        {"85", 85, 20, true},
    };
    for (const Row& r : rows) {
        ScopedEnv env("VMN_MIN_GAME_VERSION", r.minimum);
        EXPECT_EQ(QNV43Release::compatible(r.game_version, r.protocol), r.compatible)
            << r.game_version << "/" << r.protocol << " against " << r.minimum.value_or("(unset)");
    }
}

TEST(V43Release, TheUpdateAddressIsATrimmedShortHttpsAddress) {
    const std::string https = "https://example.org/";
    struct Row {
        std::optional<std::string> env;
        std::string url;
    };
    const std::vector<Row> rows = {
        {std::nullopt, ""},
        {"https://example.org/get", "https://example.org/get"},
        {"  https://example.org/get\n", "https://example.org/get"},
        {"http://example.org/get", ""},
        {"HTTPS://example.org", ""},
        {"ftp://example.org", ""},
        {https + std::string(2047 - https.size(), 'a'), https + std::string(2047 - https.size(), 'a')},
        {https + std::string(2048 - https.size(), 'a'), ""},
    };
    for (const Row& r : rows) {
        ScopedEnv env("VMN_UPDATE_URL", r.env);
        // The failure text is cut to 40 characters so that the two long rows don't flood the
        // output.
        EXPECT_EQ(QNV43Release::update_url(), r.url) << r.env.value_or("(unset)").substr(0, 40);
    }
}

TEST(V43Release, TheDesktopBuildIsTheDesktopClients) {
    EXPECT_EQ(QNV43Release::client_build(), 8301);
}

// There is nothing to assert: the test passes if both calls return. The first runs before a tree
// exists, the second with a tree that holds no QNUI, so show_update has to check for each of them.
TEST(V43Release, WithoutAnInterfaceThePromptIsNothing) {
    QNV43Release::show_update(85, "https://example.org/get"); // no tree, no game: nothing to open it in
    engine::SceneTree tree;
    testing_env::UserDir dir;
    QNV43Release::show_update(85, "https://example.org/get");
}

class UpdatePrompt : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;
    // Filled by the hook in place of a browser, so a test can tell which addresses a button press
    // opened.
    std::vector<std::string> opened_urls;

    void SetUp() override {
        // A fatal failure inside the base set-up only returns from that function. This check stops
        // here too, before the tree is used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        ASSERT_NE(loc, nullptr);
        ui = tree.root()->add_new<QNUI>();
        // The hook table is shared by the process and this lambda holds the fixture's address.
        // TearDown therefore has to clear it before the fixture is destroyed.
        engine::desktop_hooks().open_url = [this](std::string_view url) {
            opened_urls.emplace_back(url);
            return true;
        };
    }
    void TearDown() override { engine::desktop_hooks() = {}; }

    // The source texts of the prompt's labels or buttons, in order.
    std::vector<std::string> texts(bool buttons) const {
        std::vector<std::string> out;
        for (const auto& child : ui->body->get_children()) {
            if (buttons ? child->is<engine::Button>() : child->is<engine::Label>()) {
                // Source texts are the Romanian keys, so the comparison does not depend on the
                // language being displayed.
                out.push_back(loc->source_text(child.get()));
            }
        }
        return out;
    }
    // Gives a pointer still owned by the body, or null when no button has that source text.
    // Callers assert on null before pressing, and should look the button up again after the prompt
    // is rebuilt.
    engine::Button* button(const std::string& source) const {
        for (const auto& child : ui->body->get_children()) {
            if (auto* b = dynamic_cast<engine::Button*>(child.get()); b != nullptr && loc->source_text(b) == source) {
                return b;
            }
        }
        return nullptr;
    }
};

TEST_F(UpdatePrompt, AnHttpsAddressGetsTheUpdateButtonThatOpensIt) {
    QNV43Release::show_update(85, "https://example.org/get");
    EXPECT_EQ(ui->current_menu, "v43_update");
    EXPECT_EQ(texts(false), std::vector<std::string>{"Versiune minimă: V85 • Client: V83"});
    EXPECT_EQ(texts(true), (std::vector<std::string>{"DESCHIDE ACTUALIZAREA", "ÎNAPOI LA MENIU"}));
    ASSERT_NE(button("DESCHIDE ACTUALIZAREA"), nullptr);
    button("DESCHIDE ACTUALIZAREA")->press();
    EXPECT_EQ(opened_urls, std::vector<std::string>{"https://example.org/get"});
}

TEST_F(UpdatePrompt, EveryTextIsTranslated) {
    // The catalogue has to be loaded before the prompt is built for the English texts to be
    // expected below.
    loc->load_catalogue();
    QNV43Release::show_update(85, "https://example.org/get");
    std::vector<std::string> shown;
    for (const auto& child : ui->body->get_children()) {
        if (const auto* l = dynamic_cast<const engine::Label*>(child.get())) {
            // Reads the displayed text, unlike texts(), which goes back to the source key.
            shown.push_back(l->get_text());
        } else if (const auto* b = dynamic_cast<const engine::Button*>(child.get())) {
            shown.push_back(b->get_text());
        }
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Minimum version: V85 • Client: V83", "OPEN THE UPDATE", "BACK TO MENU"}));
    // These two are not among the three body texts compared above, so the catalogue is asked for
    // their keys directly.
    for (const char* text :
         {"ACTUALIZARE NECESARĂ",
          "O versiune nouă a jocului este disponibilă. Actualizează jocul pentru a continua online."}) {
        EXPECT_TRUE(loc->catalog.contains(text)) << text;
    }
}

TEST_F(UpdatePrompt, OtherAddressesGetOnlyTheWayBack) {
    // show_update filters the address itself, whatever its caller passes. Finding a single button
    // after each round also shows that a repeated call replaces the body instead of adding to it.
    for (const std::string url : {"", "http://example.org/get", "javascript:alert(1)"}) {
        QNV43Release::show_update(81, url);
        EXPECT_EQ(texts(true), std::vector<std::string>{"ÎNAPOI LA MENIU"}) << url;
    }
    // The same result by way of the environment: update_url() turns the plain http address into an
    // empty string, and the prompt then leaves the update button out.
    ScopedEnv env("VMN_UPDATE_URL", "http://example.org/get");
    QNV43Release::show_update(81, QNV43Release::update_url());
    EXPECT_EQ(texts(true), std::vector<std::string>{"ÎNAPOI LA MENIU"}) << "a plain http address is no update page";
    EXPECT_TRUE(opened_urls.empty());
}

TEST_F(UpdatePrompt, TheWayBackClosesThePromptForTheTitleScreen) {
    // Starting play removes the title screen, so a title found at the end must have been put back
    // by the button.
    ui->start_play(); // a session that was being joined from play
    ASSERT_EQ(ui->title.get(), nullptr);
    QNV43Release::show_update(85);
    ASSERT_NE(button("ÎNAPOI LA MENIU"), nullptr);
    button("ÎNAPOI LA MENIU")->press();
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_EQ(ui->modal.get(), nullptr);
    EXPECT_NE(ui->title.get(), nullptr);
}

} // namespace
