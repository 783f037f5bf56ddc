// The economy modals pressed in a headless tree: what the marketplace, daily, finder and preview buttons allow
// for a given view, which answers and views redraw a modal, the arena join that waits for its own answer, the
// connection gate offline, the Nexus props and the activity board's sign.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/localization.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_hud.h"
#include "game/items/v38_world.h"
#include "game/items/v47_market_ui.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/scenery/v32_nexus.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/game_online/request_host.h"
#include "tests/support/game_tree.h"

using engine::Variant;
using testing_env::ALICE;
using testing_env::BOB;

namespace {

// Every button below node, in tree order.
void collect(engine::Node* node, std::vector<engine::Button*>& out) {
    // Passing null adds nothing, so a lookup on a missing modal or body gives an empty list that
    // the caller's count check can report.
    if (node == nullptr) {
        return;
    }
    // The node is tested before its children are walked, so a parent comes before its descendants
    // and siblings keep their order. The preview test relies on this when it matches previews[0]
    // to [2] with its three listings.
    if (auto* button = dynamic_cast<engine::Button*>(node)) {
        out.push_back(button);
    }
    for (const auto& child : node->get_children()) {
        collect(child.get(), out);
    }
}

// The same walk for labels, but it keeps the texts exactly as the labels hold them. Unlike
// buttons(), it does not go back to the source text, so a caller has to look for the displayed
// wording.
void collect_labels(engine::Node* node, std::vector<std::string>& out) {
    if (node == nullptr) {
        return;
    }
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        out.push_back(label->get_text());
    }
    for (const auto& child : node->get_children()) {
        collect_labels(child.get(), out);
    }
}

// Every listing has the same item, quantity and seller, so only id and price tell two of them
// apart. Ownership in these tests comes from the view's "mine" list, not from the seller name.
Variant listing(const std::string& id, int64_t price) {
    return Variant{{"id", id},          {"kind", "bullion"},   {"item", "bullion"}, {"qty", 1},
                   {"name", "Bullion"}, {"rarity", "Bullion"}, {"price", price},    {"seller", "Bob"}};
}

// The name repeats the id and the player count is zero, which leaves the id and the status as the
// only inputs that can change a row's JOIN button.
Variant feed_row(const std::string& id, const std::string& status) {
    return Variant{{"id", id}, {"name", id}, {"players", 0}, {"status", status}};
}

// Runs the modals on a host with a ready profile. A test sets the economy's view, opens a modal
// through the static QNV38HUD functions, then reads the result from ui->modal, ui->body and
// ui->current_menu.
class EconomyMenus : public testing_env::RequestHostTest {
protected:
    QNUI* ui = nullptr;
    V38Economy* economy = nullptr;
    V10Arena* arena = nullptr;

    void SetUp() override {
        // A fatal failure in the base setup only returns from that function. Without this wrapper
        // the next lines would go on to use tree and world after a setup that did not finish.
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        ui = tree->root()->add_new<QNUI>();
        economy = tree->find<V38Economy>();
        arena = tree->find<V10Arena>();
        world->_send_profile(OWN);
        ASSERT_TRUE(world->profile_ready);
        // Replaces whatever view the setup left behind, so each test begins from start_view()
        // whether or not it calls set_view().
        economy->state = V38Economy::start_view();
    }
    // The open modal's buttons showing a source text, in order.
    std::vector<engine::Button*> buttons(const std::string& caption) const {
        // Captions are compared by source text, so a search for "PREVIEW" still matches when the
        // button shows a translation. The displayed text is used only if the tree has no
        // Localization.
        std::vector<engine::Button*> all;
        collect(ui->modal.get(), all);
        std::vector<engine::Button*> out;
        const auto* loc = tree->find<Localization>();
        for (engine::Button* b : all) {
            if ((loc != nullptr ? loc->source_text(b) : b->get_text()) == caption) {
                out.push_back(b);
            }
        }
        return out;
    }
    engine::Button* button(const std::string& caption) const {
        const std::vector<engine::Button*> found = buttons(caption);
        // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value.
        // With no match the helper records the failure and returns null; with several it records
        // the failure and returns the first.
        EXPECT_EQ(found.size(), 1u) << caption << " in " << ui->current_menu;
        return found.empty() ? nullptr : found.front();
    }
    // Lays the given top-level keys over a fresh start_view(), so nothing carries over from an
    // earlier call, and a nested value such as "progress" is replaced whole. Writing the field
    // directly does not pass through _state(), so a modal has to be opened after this call to show
    // the new view.
    void set_view(const Variant& changes) {
        Variant view = V38Economy::start_view();
        for (const auto& [key, value] : changes.items()) {
            view[key] = value;
        }
        economy->state = view;
    }
};

TEST_F(EconomyMenus, PreviewIsDisabledForOwnAndTooDearListings) {
    // Each listing isolates one cause. market_1 costs 900 of the 1000 coins and is open; market_2
    // costs the same but is also in "mine"; market_3 at 1001 is a single coin too dear.
    set_view(Variant{
        {"coins", 1000},
        {"listings", Variant::array({listing("market_1", 900), listing("market_2", 900), listing("market_3", 1001)})},
        {"mine", Variant::array({listing("market_2", 900)})}});
    QNV38HUD::market_menu("BUY", false);
    const std::vector<engine::Button*> previews = buttons("PREVIEW");
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_FALSE(previews[0]->is_disabled());
    EXPECT_TRUE(previews[1]->is_disabled()) << "own listing";
    EXPECT_TRUE(previews[2]->is_disabled()) << "dearer than the coins";
    previews[0]->press();
    EXPECT_EQ(ui->current_menu, "v47_market_preview");
    EXPECT_FALSE(button("BUY")->is_disabled());
}

TEST_F(EconomyMenus, ThePagerStopsAtTheFirstAndLastPage) {
    // Pages count from zero, so with 3 pages the last is page 2. PREV closes at page 0 and NEXT at
    // pages - 1; a single page is both first and last and closes both.
    struct Case {
        int64_t page;
        int64_t pages;
        bool prev_disabled;
        bool next_disabled;
    };
    for (const Case& c :
         {Case{0, 3, true, false}, Case{1, 3, false, false}, Case{2, 3, false, true}, Case{0, 1, true, true}}) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.pages));
        set_view(Variant{{"page", c.page}, {"pages", c.pages}});
        QNV38HUD::market_menu("BUY", false);
        EXPECT_EQ(button("‹ PREV")->is_disabled(), c.prev_disabled);
        EXPECT_EQ(button("NEXT ›")->is_disabled(), c.next_disabled);
    }
    set_view(Variant{{"page", 1}, {"pages", 3}});
    QNV38HUD::market_menu("BUY", false);
    advance_ms(300);
    // From page 1 the press must ask for page 2. The number is checked both in the economy's own
    // query and in the filter kept for OWN, since this tree is the host as well as the player.
    button("NEXT ›")->press();
    EXPECT_EQ(economy->query["page"], 2);
    EXPECT_EQ(economy->filters[OWN]["page"], 2) << "the host's own view request is its filter";
}

TEST_F(EconomyMenus, ADailyTaskIsClaimableOnlyAtItsTarget) {
    struct Case {
        int64_t progress;
        bool claimed;
        const char* caption;
        bool disabled;
    };
    // 19 of 20 is one short and stays closed, and 20 of 20 opens the claim. Once claimed, the
    // progress is still 20, but the caption changes and the button closes again.
    const Case cases[] = {{19, false, "CLAIM • 35 ◈ / 45 XP", true},
                          {20, false, "CLAIM • 35 ◈ / 45 XP", false},
                          {20, true, "CLAIMED", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const Variant task{{"id", "party_kills"}, {"target", 20}, {"progress", c.progress}, {"claimed", c.claimed}};
        set_view(Variant{{"progress", Variant{{"daily", Variant::array({task})},
                                              {"weekly", 0},
                                              {"login", Variant{{"last_day", 0}, {"today", 3}, {"next", 2}}}}}});
        QNV38HUD::daily(false);
        EXPECT_EQ(button(c.caption)->is_disabled(), c.disabled);
    }
    // The day in the caption agrees with the login's "next" value of 2, not with "today", which is
    // set to 3 so that the two cannot be confused.
    EXPECT_EQ(buttons("CLAIM LOGIN • Day 2").size(), 1u);
    // An empty change set leaves the plain start view, where the modal has no tasks to list and
    // shows its synchronising text instead.
    set_view(Variant::object());
    QNV38HUD::daily(false);
    std::vector<std::string> labels;
    collect_labels(ui->body.get(), labels);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Profilul se sincronizează…"), labels.end());
}

TEST_F(EconomyMenus, ANewViewRedrawsTheMarketplaceButNotTheSellTab) {
    set_view(Variant{{"coins", 10}});
    QNV38HUD::market_menu("SELL", false);
    // The old modal's address is kept only to be compared, never dereferenced, because a redraw
    // replaces the node it points to.
    const engine::Node* sell = ui->modal.get();
    Variant view = economy->state;
    view["coins"] = 20;
    // The view goes in through _state(), as an arriving one does, with the coins changed from 10
    // to 20. There is something new to draw, and the SELL tab must still keep its node.
    economy->_state(view);
    EXPECT_EQ(ui->modal.get(), sell) << "the player may be choosing an item";
    QNV38HUD::market_menu("BUY", false);
    const engine::Node* buy = ui->modal.get();
    // This is the same view that was delivered before the BUY tab opened. The tab is rebuilt on
    // arrival, even though no value differs.
    economy->_state(view);
    EXPECT_NE(ui->modal.get(), buy);
    EXPECT_EQ(ui->current_menu, "v38_market");
}

TEST_F(EconomyMenus, ASuccessfulClaimRedrawsTheDailyModalAtOnce) {
    // The daily rows have to exist before the next line can write progress into the first one. The
    // refresh() that follows carries the change from the account into the view before the modal is
    // drawn.
    V38Economy::ensure(account(ALICE));
    account(ALICE)["v38_progress"]["daily"][0]["progress"] = 1;
    economy->refresh();
    QNV38HUD::daily(false);
    const std::string task = engine::text_field(account(ALICE)["v38_progress"]["daily"][0], "id");
    const engine::Node* before = ui->modal.get();
    // No time or frame passes between the request and the checks, so on the host the answer and
    // the redraw both have to happen inside this call.
    economy->request("daily_claim", Variant{{"id", task}});
    EXPECT_NE(ui->modal.get(), before);
    EXPECT_EQ(ui->current_menu, "v38_daily");
    EXPECT_EQ(buttons("CLAIMED").size(), 1u);
}

TEST_F(EconomyMenus, TheArenaJoinIsOpenOnlyWhileTheArenaTakesPlayers) {
    struct Case {
        const char* id;
        const char* status;
        bool disabled;
    };
    // The feed holds one row per case, so button() finds exactly one JOIN. An arena is closed
    // while "waiting" or in "results" and open when "open" or "running"; the event and boss rows
    // show that the status matters for other activities too.
    const Case cases[] = {{"arena", "waiting", true},  {"arena", "results", true}, {"arena", "open", false},
                          {"arena", "running", false}, {"event", "busy", true},    {"event", "cooldown", true},
                          {"boss", "ready", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.status);
        set_view(Variant{{"feed", Variant::array({feed_row(c.id, c.status)})}});
        QNV38HUD::finder(false);
        EXPECT_EQ(button("JOIN")->is_disabled(), c.disabled);
    }
}

TEST_F(EconomyMenus, TheArenaIsJoinedOnlyOnTheAnswerToItsOwnGateRequest) {
    arena->arena_kind = "red";
    // Another request waits under the very number the gate request would take: its success later must not join.
    const int64_t next = engine::clamped_int(world->profile["seq"], 0, INT64_MAX - 1, 0) + 1;
    world->pending = Variant{{"seq", next}, {"kind", "build"}, {"data", Variant::object()}};
    QNV38HUD::join("arena");
    world->operation_finished.emit(next, true, "");
    EXPECT_TRUE(arena->join_requests.empty()) << "a refused send leaves nothing listening";

    // The gate is sent and refused, while the answer to another request comes first and succeeds.
    world->pending = Variant();
    // The hook captures this string by reference, so emptying it later turns the same hook from
    // refusing into accepting. A non-empty return refuses the gate request, and an empty one lets
    // it through.
    std::string answer = "Refuzat.";
    world->mutate_hook = [this, &answer](int, const std::string&, Variant&, const std::string& kind, const Variant&) {
        if (kind == "v38_arena_gate") {
            // Emitted from inside the hook, so this foreign success arrives while the gate request
            // is still being handled and before its own answer exists.
            world->operation_finished.emit(777, true, "");
        }
        return kind == "v38_arena_gate" ? answer : std::string();
    };
    advance_ms(500);
    QNV38HUD::join("arena");
    EXPECT_TRUE(arena->join_requests.empty()) << "another request's success is not the gate's";

    answer = "";
    world->pending = Variant();
    advance_ms(500);
    QNV38HUD::join("arena");
    // Exactly one entry is expected after three calls to join(). A listener left over from either
    // refused attempt would also react to this success and add a second "red".
    EXPECT_EQ(arena->join_requests, std::vector<std::string>{"red"});
    // The hook refers to the local answer string, so it is removed before that string goes out of
    // scope.
    world->mutate_hook = nullptr;
}

TEST_F(EconomyMenus, TheMarketStationAndTheHudButtonOpenTheMarketplace) {
    QNV32Nexus::service(1);
    EXPECT_EQ(ui->current_menu, "v38_market");
    // The modal is closed first, so the later check on current_menu shows that the button opened
    // the marketplace, not the station.
    ui->clear_modal();
    auto* hud = dynamic_cast<QNV38HUD*>(ui->root->find_child("QNV38HUD"));
    ASSERT_NE(hud, nullptr) << "the interface adds the economy's overlay";
    ASSERT_TRUE(hud->market_button);
    EXPECT_EQ(hud->market_button->get_meta("icon"), QNV38HUD::ICON);
    hud->market_button->press();
    EXPECT_EQ(ui->current_menu, "v38_market");
}

TEST_F(EconomyMenus, TheHudButtonShowsOnlyInAStartedUnpausedGameInTheNexus) {
    auto* hud = dynamic_cast<QNV38HUD*>(ui->root->find_child("QNV38HUD"));
    ASSERT_NE(hud, nullptr);
    struct Case {
        bool started;
        bool paused;
        const char* map;
        bool shown;
    };
    // The first row meets all the conditions. Each later row changes just one of them, so a wrong
    // result points to the condition that was ignored.
    const Case cases[] = {{true, false, "nexus", true},
                          {true, true, "nexus", false},
                          {false, false, "nexus", false},
                          {true, false, "world", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + (c.started ? " started" : "") + (c.paused ? " paused" : ""));
        game->started = c.started;
        game->paused = c.paused;
        account(ALICE)["v32_map"] = c.map;
        // The map is changed in the stored account and reaches the overlay through a resent
        // profile. No frame is run here, so refresh_visibility() is then called by hand.
        world->_send_profile(OWN);
        hud->refresh_visibility();
        EXPECT_EQ(hud->is_visible(), c.shown);
    }
}

class OfflineMenus : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
    }
};

TEST_F(OfflineMenus, EveryModalButThePreviewShowsOnlyTheConnectionGate) {
    // The lambdas capture nothing, so they convert to plain function pointers, and they give menus
    // with different parameters one common signature.
    struct Case {
        const char* menu;
        void (*open)();
    };
    const Case cases[] = {
        {"v38_market", [] { QNV38HUD::market_menu(); }},  {"v38_daily", [] { QNV38HUD::daily(); }},
        {"v38_activity", [] { QNV38HUD::finder(); }},     {"v38_merchant", [] { QNV38HUD::merchant(); }},
        {"v38_cosmetics", [] { QNV38HUD::cosmetics(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        c.open();
        EXPECT_EQ(ui->current_menu, c.menu);
        ASSERT_TRUE(ui->body);
        ASSERT_EQ(ui->body->get_child_count(), 2u);
        std::vector<engine::Button*> all;
        collect(ui->body.get(), all);
        ASSERT_EQ(all.size(), 1u);
        // The counter keeps growing through the loop, so each case compares it with its value just
        // before the press.
        const int before = QNV44OnlineUI::opened(*ui);
        all[0]->press();
        EXPECT_EQ(QNV44OnlineUI::opened(*ui), before + 1);
    }
    QNV47MarketUI::show(listing("market_1", 900), false);
    EXPECT_EQ(ui->current_menu, "v47_market_preview");
    std::vector<engine::Button*> all;
    collect(ui->body.get(), all);
    EXPECT_GT(all.size(), 2u) << "the preview has no gate";
}

TEST_F(OfflineMenus, TheNexusPropsStandWithTheirSignBeforeAnyView) {
    EXPECT_EQ(QNV38World::sign_text(V38Economy::start_view()), "ACTIVE NOW\nConnect Multiplayer");
    const Variant view{{"feed", Variant::array({Variant{{"name", "Arena"}, {"players", 3}}})}};
    EXPECT_EQ(QNV38World::sign_text(view), "ACTIVE NOW\nArena • 3 players");

    QNWorld* world = testing_env::add_idle_world(tree);
    ASSERT_TRUE(world->zone);
    world->map_key = "world";
    EXPECT_EQ(QNV38World::build(*world), nullptr);
    world->map_key = "nexus";
    // The zone may already hold interactables, so the count is taken first and the two new entries
    // are read relative to it: the merchant, then the board.
    const size_t before = world->interactables.size();
    QNV38World* props = QNV38World::build(*world);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->name, "V38EconomyWorld");
    ASSERT_EQ(world->interactables.size(), before + 2);
    EXPECT_EQ(world->interactables[before].data["type"], "v38_merchant");
    EXPECT_EQ(world->interactables[before + 1].data["type"], "v38_activity");
    EXPECT_NE(world->zone->find_child("MultiplayerActivityBoard"), nullptr);
    ASSERT_TRUE(props->sign);
    EXPECT_EQ(props->sign->text, "ACTIVE NOW\nConnect Multiplayer");

    // Each line is a text of its own, so a feed row reads in the player's language through its template.
    auto* loc = tree.find<Localization>();
    ASSERT_NE(loc, nullptr);
    loc->load_catalogue(); // a headless tree reads no catalogue by itself
    ASSERT_TRUE(loc->set_locale("ro"));
    // Setting the state directly does not touch the sign, so refresh_sign() has to be called. It
    // is also the step that picks the language, which is why the later switch to "es" leaves the
    // Romanian text standing.
    tree.find<V38Economy>()->state = view;
    props->refresh_sign();
    EXPECT_EQ(props->sign->text, "ACTIV ACUM\nArenă • 3 jucători");
    ASSERT_TRUE(loc->set_locale("es"));
    EXPECT_EQ(props->sign->text, "ACTIV ACUM\nArenă • 3 jucători") << "the whole sign waits for its next period";
}

} // namespace
