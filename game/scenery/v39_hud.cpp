// QNV39HUD and QNV39Map — the Nexus divisions' menus, built afresh from the active state, the player table and
// the social state each time they open, and the minimap of the shared map modal.
#include "game/scenery/v39_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v32_profile.h"
#include "game/items/v20_progress.h"
#include "game/items/v38_hud.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v41_ready_standin.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v43_mission.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// Builds the modals of the Nexus divisions and the minimap inside the shared map modal. Each modal
// function gathers its pointers through parts(), gives up without a UI, opens the modal and then
// fills its body with rows whose buttons lead to another menu, a service or a request. Account
// changes made while online go to the ledger as named requests, most of them through send(), while
// the offline branches act on the local Game. Menus are snapshots: lock state, counts and player
// lists are read while the rows are built. The minimap works in two stages: _process rebuilds a
// list of marks on a timer and _draw replays that list.
struct Parts {
    Game* game = nullptr;
    QNUI* ui = nullptr;
    V9World* ledger = nullptr;
    V7Network* network = nullptr;
};

// Looks everything up again on each call, and each pointer may come back null, so callers test the
// ones they use. ui is taken from game, which means a non-null ui implies a non-null game; several
// button handlers rely on that.
Parts parts() {
    Parts p;
    p.game = engine::find<Game>();
    p.ui = p.game != nullptr ? dynamic_cast<QNUI*>(p.game->ui.get()) : nullptr;
    p.ledger = engine::find<V9World>();
    p.network = engine::find<V7Network>();
    return p;
}

// An active connection is not enough: until the ledger reports its profile ready, the menus stay
// on their offline branch.
bool online(const Parts& p) {
    return p.network != nullptr && p.network->active() && p.ledger != nullptr && p.ledger->profile_ready;
}

// The pattern may hold at most two %d conversions, because both values are narrowed to int before
// the call. Text beyond 255 bytes is cut off by snprintf.
std::string fill(const char* pattern, int64_t a, int64_t b) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(a), static_cast<int>(b));
    return text;
}

bool opened(int64_t era) {
    Variant state = QNV29Quests::state();
    return QNV32Profile::allowed(state, era);
}

// The local player's position when it stands on the Nexus map.
std::optional<glm::vec3> nexus_position(const Parts& p) {
    QNWorld* w = p.game != nullptr ? QNWorld::of(*p.game) : nullptr;
    const QNPlayer* body = w != nullptr ? w->player.get() : nullptr;
    // body is null whenever w is null, so testing it first keeps map_key from being read through a
    // null world.
    if (body == nullptr || w->map_key != "nexus") {
        return std::nullopt;
    }
    return body->global_position();
}

void send(const Parts& p, const std::string& kind, const Variant& data, bool close) {
    // The order of the chain matters: the request goes out whatever close says, and the modal is
    // cleared only after request() returned true. A refused request therefore leaves the menu open
    // for another try.
    if (p.ledger != nullptr && p.ledger->request(kind, data) && close && p.ui != nullptr) {
        p.ui->clear_modal();
    }
}

void battle_menu(int64_t era) {
    if (auto* tree = engine::SceneTree::current()) {
        tree->service<V49Battle>().menu(era);
    }
}

// Null is returned only when there is no current scene tree; otherwise this is the address of the
// tree's own service, which the caller does not own.
template <typename T> T* client_service() {
    engine::SceneTree* tree = engine::SceneTree::current();
    return tree != nullptr ? &tree->service<T>() : nullptr;
}

// An empty mode lists all four activities, two buttons to a row. A mode such as "Co-op Mission"
// keeps the one row whose mode string is equal to it, and an unknown mode adds nothing. Both
// buttons end in enter() and differ only in the solo flag.
void activity_rows(const Parts& p, int64_t era, const std::string& mode) {
    for (const QNV39HUD::Activity& row : QNV39HUD::ACTIVITIES) {
        if (!mode.empty() && mode != row.mode) {
            continue;
        }
        auto* line = p.ui->body->add_new<engine::HBoxContainer>();
        const std::string activity = row.mode;
        p.ui->button(line, std::string(row.label) + " • SOLO",
                     [era, activity] { QNV39HUD::enter(era, activity, true); }, {207.0f, 46.0f});
        p.ui->button(
            line, std::string(row.label) + " • PARTY", [era, activity] { QNV39HUD::enter(era, activity, false); },
            {207.0f, 46.0f}, true);
    }
}

void offline_rows(const Parts& p, int64_t era) {
    engine::Node* body = p.ui->body.get();
    p.ui->button(
        body, "INTRĂ ÎN EPOCĂ • SOLO",
        [ui = p.ui, game = p.game, era] {
            ui->clear_modal();
            game->travel(era);
        },
        {420.0f, 50.0f}, true);
    p.ui->button(body, "CONECTARE MULTIPLAYER", [ui = p.ui] { ui->show_online(); }, {420.0f, 45.0f});
}

void online_rows(const Parts& p, int64_t era, const std::string& mode) {
    engine::Node* body = p.ui->body.get();
    auto* social = client_service<V33Social>();
    auto* friends = client_service<V37Social>();
    auto* ready = client_service<V41Ready>();
    if (social != nullptr && social->party.empty()) {
        // p is captured by value, which copies the pointers. The Parts it refers to is a local of
        // menu() and is gone by the time the button is pressed, so a capture by reference would
        // dangle.
        p.ui->button(body, "CREATE PARTY",
                     [p, friends] {
                         friends->request("party_create", Variant::object());
                         p.ui->clear_modal();
                     },
                     {420.0f, 43.0f});
    }
    p.ui->button(body, "JOIN PARTY / INVITE / LEAVE", [friends] { friends->menu("party"); }, {420.0f, 43.0f});
    p.ui->button(body, "JUCĂTORI DIN EPOCĂ / HUB", [era] { QNV39HUD::players(era); }, {420.0f, 43.0f});
    p.ui->button(body, "QUICK MATCH • CO-OP",
                 [p, friends] {
                     friends->request("quick_party", Variant{{"category", "Quest"}});
                     p.ui->clear_modal();
                 },
                 {420.0f, 43.0f});
    activity_rows(p, era, mode);
    // The preparation button depends on the ready check running at the moment the menu is built;
    // one that starts later shows up after the menu is opened again.
    if (ready != nullptr && ready->in_progress) {
        p.ui->button(
            body, "PREGĂTIRE PARTY", [ready] { ready->menu(); }, {420.0f, 46.0f}, true);
    }
    engine::Label* note =
        p.ui->label(body, "Intrare comună: fiecare confirmă Pregătit; după 3 secunde intră toți, cu epoca deblocată.",
                    16, QNUI::MUTED);
    note->set_autowrap_mode(engine::AutowrapMode::WordSmart);
    p.ui->button(body, "CONTRACT CO-OP / REWARD", [era] { QNV39HUD::quest(era); }, {420.0f, 43.0f});
    p.ui->button(body, "DAILY / WEEKLY / LOGIN REWARD", [] { QNV38HUD::daily(); }, {420.0f, 43.0f});
    p.ui->button(body, "FRIENDS / GUILD / FIND GROUP", [friends] { friends->menu("social"); }, {420.0f, 43.0f});
}

} // namespace

namespace QNV39HUD {

// Above a width of 620 the result stays at 520 by 390. Below that the width shrinks first, and
// from 490 down the height follows: a root 400 wide gives 300 by 300.
glm::vec2 map_size(float width) {
    return {std::min(520.0f, width - 100.0f), std::min(390.0f, width - 100.0f)};
}

void map_menu() {
    Parts p = parts();
    if (p.ui == nullptr) {
        return;
    }
    p.ui->open_modal("TEMPORAL NEXUS • HARTA COMUNĂ",
                     "6 diviziuni apropiate • intrare și ieșire prin cercurile colorate", "v39_map");
    if (!p.ui->body) {
        return;
    }
    engine::Node* body = p.ui->body.get();
    auto* map = body->add_new<QNV39Map>();
    map->name = "V39Map";
    // Without a root the width counts as 1280, which yields the full 520 by 390 map.
    const float width = p.ui->root ? p.ui->root->get_size().x : 1280.0f;
    map->set_custom_minimum_size(map_size(width));
    // Locked divisions stay in the list and can be pressed as well; menu() then shows the locked
    // message instead of the activities.
    for (const QNV39Nexus::Division& row : QNV39Nexus::HUBS) {
        const bool open = opened(row.era);
        const int64_t era = row.era;
        p.ui->button(
            body, std::string(open ? "DESCHIS • " : "BLOCAT • ") + row.name + " • " + row.sector, [era] { menu(era); },
            {440.0f, 46.0f}, open);
    }
    p.ui->button(body, "MERGI LA SERVICIILE CENTRALE",
                 [p] {
                     // Online, the server is asked to do the move and the local state is left
                     // alone. Offline, a player inside a division's circle gets a message and
                     // stays put, while one on the plaza or on another map goes on to the last
                     // branch. The modal closes in all three cases.
                     if (online(p)) {
                         p.ledger->request("v39_hub", Variant{{"era", QNV39Nexus::CENTRAL}});
                     } else if (const std::optional<glm::vec3> at = nexus_position(p);
                                at && QNV39Nexus::hub_at(glm::dvec3(*at)) != QNV39Nexus::CENTRAL) {
                         p.game->say("Ieși prin cercul colorat înainte de călătorie.");
                     } else {
                         // The position is stored before the travel signal and the save, so both
                         // already find the plaza spawn in the state. With the order reversed, the
                         // old position could be used or saved.
                         const glm::vec3 spawn = QNV32Nexus::spawn(0);
                         p.game->state["position"] = Variant::array({spawn.x, spawn.y, spawn.z});
                         p.game->travel_requested.emit(0);
                         p.game->save_game(false);
                     }
                     p.ui->clear_modal();
                 },
                 {440.0f, 45.0f});
    p.ui->button(body, "SERVICIILE TEMPORAL NEXUS", [] { QNV32Nexus::menu(); }, {440.0f, 45.0f});
}

// The checks run from coarse to fine: a known division, then an open era, then the player's
// distance. Each failed check ends the menu early with what still applies, so the activity rows at
// the end can count on all of them.
void menu(int64_t era, const std::string& mode) {
    const QNV39Nexus::Division* row = QNV39Nexus::division(era);
    Parts p = parts();
    if (row == nullptr || p.ui == nullptr) {
        return;
    }
    // The arena has a menu of its own, so control leaves before this modal is opened.
    if (mode == "Arena") {
        battle_menu(era);
        return;
    }
    p.ui->open_modal(row->name, std::string("Aceeași hartă • SAFE ZONE • Party: până la 10 • ") + row->sector,
                     "v39_hub");
    if (!p.ui->body) {
        return;
    }
    engine::Node* body = p.ui->body.get();
    const int64_t connected =
        p.network != nullptr && p.network->active() ? static_cast<int64_t>(p.network->players.size()) : 0;
    const int64_t here =
        engine::SceneTree::current() != nullptr ? QNV39Nexus::count(*engine::SceneTree::current(), era) : 0;
    p.ui->label(body, fill("Players Online: %d • În acest hub: %d", connected, here), 18, QNUI::ACCENT);
    if (!opened(era)) {
        p.ui->label(body, QNV20Progress::locked_message(era), 19, QNUI::GOLD);
        return;
    }
    const std::optional<glm::vec3> at = nexus_position(p);
    // Distance is measured on x and z alone, so height plays no part. NEAR is 30 while a
    // division's circle has radius 36: a player at (0, -77) is 33 m from the centre of era 0,
    // counts as inside it for hub_at, and still gets the travel button here. The same button
    // appears when the player is not on the Nexus map.
    if (!at || glm::distance(glm::vec2(at->x, at->z), glm::vec2(row->center.x, row->center.z)) > NEAR) {
        p.ui->button(
            body, "MERGI LA ACEST NEXUS",
            [p, era] {
                p.ui->clear_modal();
                QNV39Nexus::local_travel(*p.game, era);
            },
            {420.0f, 50.0f}, true);
        p.ui->label(body, "Accesul este verificat pe server după progresul tău.", 17, QNUI::MUTED);
        return;
    }
    p.ui->button(
        body, "SOLO RIFT — RETURN TO THIS ERA", [era] { QNV43Mission::menu(era); }, {420.0f, 50.0f}, true);
    p.ui->button(
        body, "ONLINE HOUSE — PLAY ONLINE", [ui = p.ui, era] { QNV44OnlineUI::menu(*ui, era); }, {440.0f, 50.0f}, true);
    p.ui->button(
        body, "BATTLE ARENA — BOTS / PLAYERS", [era] { battle_menu(era); }, {440.0f, 54.0f}, true);
    // close is false here, so the menu stays open after the checkpoint has been requested.
    p.ui->button(body, "SET CHECKPOINT",
                 [p, era] {
                     send(p, "v39_checkpoint", Variant{{"era", era}}, false);
                 },
                 {420.0f, 43.0f});
    // The rows above are shared by both cases; from here on the menu is either the offline pair of
    // buttons or the full multiplayer list.
    if (!online(p)) {
        offline_rows(p, era);
        return;
    }
    online_rows(p, era, mode);
}

void enter(int64_t era, const std::string& mode, bool solo) {
    if (mode == "Arena") {
        battle_menu(era);
        return;
    }
    Parts p = parts();
    auto* social = client_service<V33Social>();
    // A party of two or more does not enter directly but gets a proposal that its members have to
    // confirm. With a party of one, or none, the PARTY button falls through to the same request as
    // SOLO, sent with solo set to false.
    if (!solo && social != nullptr && social->party.size() > 1) {
        if (auto* ready = client_service<V41Ready>()) {
            ready->request("propose", era, mode);
        }
        return;
    }
    send(p, "v39_activity", Variant{{"era", era}, {"mode", mode}, {"solo", solo}}, true);
}

void quest(int64_t era) {
    const QNV39Nexus::Division* row = QNV39Nexus::division(era);
    Parts p = parts();
    if (row == nullptr || p.ui == nullptr) {
        return;
    }
    p.ui->open_modal(std::string("CONTRACT • ") + row->name,
                     "6 inamici + 1 boss în activitatea Nexus, cu Party • 80 Coins + 120 XP", "v39_quest");
    if (!p.ui->body) {
        return;
    }
    engine::Node* body = p.ui->body.get();
    p.ui->label(body, "Progres comun; fiecare participant își primește recompensa o singură dată.", 18, QNUI::ACCENT);
    const Variant& contract = engine::field(QNV29Quests::state(), "v39_quest");
    // A contract counts as open when it has a non-empty id and is not yet claimed. After the
    // reward is taken the claimed contract is still stored, and this test brings the accept button
    // back.
    const bool open =
        contract.is_object() && !engine::text_field(contract, "id").empty() && !engine::bool_field(contract, "claimed");
    if (!open) {
        p.ui->button(
            body, "ACCEPTĂ CONTRACT",
            [p, era] {
                send(p, "v39_quest_accept", Variant{{"era", era}}, true);
            },
            {420.0f, 48.0f}, true);
    } else {
        const int64_t kills = engine::clamped_int(engine::field(contract, "kills"), 0, 6, 0);
        const int64_t boss = engine::clamped_int(engine::field(contract, "boss"), 0, 1, 0);
        p.ui->label(body, fill("Inamici: %d / 6 • Boss: %d / 1", kills, boss), 22);
        engine::Button* claim = p.ui->button(
            body, "RIDICĂ RECOMPENSA INDIVIDUALĂ",
            [p, era] {
                send(p, "v39_quest_claim", Variant{{"era", era}}, true);
            },
            {420.0f, 48.0f}, true);
        // The claim needs 6 kills, the boss and the era the contract was accepted for. A contract
        // of era 3 viewed from era 0 shows its progress with the button disabled. A missing era
        // reads as -1, which matches no division.
        claim->set_disabled(kills < 6 || boss < 1 || engine::int_field(contract, "era", -1) != era);
    }
    // Passing the mode filters the division menu down to its co-op row when the player is online.
    p.ui->button(body, "PORNEȘTE CO-OP CU PARTY", [era] { menu(era, "Co-op Mission"); }, {420.0f, 44.0f});
}

// Nothing is sold here: the buttons lead on to the merchant, market, daily and contract menus, and
// era matters only for the title and the contract.
void shop(int64_t era) {
    const QNV39Nexus::Division* row = QNV39Nexus::division(era);
    Parts p = parts();
    if (row == nullptr || p.ui == nullptr) {
        return;
    }
    p.ui->open_modal(std::string("INTENDENT • ") + row->name, "Consumabile, piață și recompense multiplayer",
                     "v39_shop");
    if (!p.ui->body) {
        return;
    }
    engine::Node* body = p.ui->body.get();
    p.ui->button(
        body, "SHOP • CONSUMABILE / RESURSE", [] { QNV38HUD::merchant(); }, {420.0f, 48.0f}, true);
    p.ui->button(body, "MARKETPLACE", [] { QNV38HUD::market_menu(); }, {420.0f, 48.0f});
    p.ui->button(body, "DAILY / WEEKLY / LOGIN", [] { QNV38HUD::daily(); }, {420.0f, 48.0f});
    p.ui->button(body, "REWARD • CONTRACT NEXUS", [era] { quest(era); }, {420.0f, 48.0f});
}

void players(int64_t era) {
    const QNV39Nexus::Division* row = QNV39Nexus::division(era);
    Parts p = parts();
    if (row == nullptr || p.ui == nullptr) {
        return;
    }
    p.ui->open_modal(std::string("ONLINE • ") + row->name, "Maximum 12 jucători afișați • interacțiuni în apropiere",
                     "v39_players");
    // Without a network the modal stays open with its title and no rows, not even the message for
    // an empty list.
    if (!p.ui->body || p.network == nullptr) {
        return;
    }
    engine::Node* body = p.ui->body.get();
    const int own = p.network->multiplayer.get_unique_id();
    const std::optional<glm::vec3> me = nexus_position(p);
    size_t shown = 0;
    for (const auto& [peer, player] : p.network->players) {
        // shown grows only after a player has passed the filter below, so the limit of 12 applies
        // to listed players and not to the table entries visited.
        if (shown >= MOST_PLAYERS) {
            break;
        }
        const std::string map = engine::text_field(player, "map");
        const glm::vec3 at = engine::to_vec3(engine::field(player, "position"));
        // A player belongs to the list either by standing in this division's circle on the Nexus
        // or by being on the world map in the same era. The position comes from the network table,
        // so it must be finite before it is used for the first test.
        const bool hub = map == "nexus" && engine::finite(at) && QNV39Nexus::hub_at(glm::dvec3(at)) == era;
        const bool in_era = map == "world" && engine::int_field(player, "era", -1) == era;
        if (!hub && !in_era) {
            continue;
        }
        ++shown;
        const std::string name = engine::text_field(player, "display_name", "Player");
        const std::string text = name + (hub ? " • HUB" : " • EPOCĂ");
        // The profile button needs both players on the Nexus map within 35 m of each other. The
        // own entry, players out in the era and those further away become plain labels.
        if (peer != own && hub && me && glm::distance(*me, at) <= PROFILE_REACH) {
            p.ui->button(body, text, [name] { client_service<V37Social>()->show_profile(name); }, {420.0f, 44.0f});
        } else {
            p.ui->label(body, text, 18, QNUI::ACCENT);
        }
    }
    if (shown == 0) {
        p.ui->label(body, "Niciun jucător online în această epocă.", 18, QNUI::MUTED);
    }
}

std::string objective() {
    Parts p = parts();
    if (const std::optional<glm::vec3> at = nexus_position(p)) {
        // Outside the circles hub_at returns CENTRAL, which has no division row, so the null
        // result leads on to the quest steps below. Off the Nexus map the function gets there too.
        if (const QNV39Nexus::Division* row = QNV39Nexus::division(QNV39Nexus::hub_at(glm::dvec3(*at)))) {
            return std::string(row->name) + " • SAFE ZONE\nAdună Party-ul la panou • Co-op / Arena / World Boss.";
        }
    }
    static constexpr const char* STEPS[] = {
        "Vorbește cu Lyra lângă spawn • misiune de început.",
        "Recuperează cristalul de rezonanță • est, 56 / 21.",
        "Predă cristalul Arhivarei Lyra • −11 / 23.",
        "HARTĂ: 6 Nexus-uri • intrare și ieșire prin cercul colorat.",
    };
    // The clamp to 0..3 keeps the index inside STEPS, which has four entries; a change in the
    // number of steps has to change both.
    const int64_t step = engine::clamped_int(engine::field(QNV29Quests::state(), "v32_nexus_quest"), 0, 3, 0);
    return std::string("TEMPORAL NEXUS • SAFE ZONE\n") + STEPS[step];
}

} // namespace QNV39HUD

// ---- The minimap

float QNV39Map::scale() {
    // The margins of 30 and 42 pixels keep the map clear of the border and the legend. A control
    // of 520 by 390 gives min(490, 348) / 358, about 0.97 pixels per metre. The lower bound of
    // zero stops a very small control from producing a negative scale, which would mirror the map.
    const glm::vec2 size = get_size();
    return std::max(0.0f, std::min(size.x - 30.0f, size.y - 42.0f)) /
           (2.0f * static_cast<float>(QNV39Nexus::MAP_VIEW_LIMIT));
}

glm::vec2 QNV39Map::point(float x, float z) {
    const glm::vec2 size = get_size();
    // The origin sits 9 pixels above the middle, leaving a strip of 18 at the bottom for the
    // legend. World z grows downwards on screen, so north is at the top: at 520 by 390 the origin
    // is (260, 186) and the centre of era 0, z = -110, lands near y = 79.
    return glm::vec2(size.x / 2.0f, (size.y - 18.0f) / 2.0f) + glm::vec2(x, z) * scale();
}

void QNV39Map::_ready() {
    mouse_filter = engine::MouseFilter::Ignore;
    set_process(true);
}

void QNV39Map::_process(double delta) {
    // A non-finite delta counts as zero. Minus infinity would otherwise stay in the clock and stop
    // the map from ever refreshing, and NaN would pass the period test at once.
    clock += std::isfinite(delta) ? delta : 0.0;
    if (clock < PERIOD) {
        return;
    }
    // The clock restarts from zero and drops the excess, so one long frame causes one refresh and
    // no burst afterwards. With frames of 0.2 s the map is rebuilt every 0.6 s.
    clock = 0.0;
    collect();
    queue_redraw();
}

namespace {

using Mark = QNV39Map::Mark;

Mark disc(glm::vec2 at, float radius, const Color& colour) {
    return {Mark::Kind::Disc, at, radius, colour};
}
// The meaning of Mark::size depends on the kind: a radius for discs and outlines, a stroke width
// for lines and, here, the width the text must fit. Zero means the text is not shrunk.
Mark text(glm::vec2 at, const std::string& line, int font_size, float width = 0.0f) {
    Mark m{Mark::Kind::Text, at, width, Color::white()};
    m.text = line;
    m.font_size = font_size;
    return m;
}

// The era's name as the game data calls it, translated when a translator is in the tree.
std::string era_name(const Game* game, int64_t era) {
    // The conditional yields a temporary, and binding it to a const reference extends its life to
    // the end of the function. The same holds for row below.
    const Variant& names = game != nullptr ? engine::field(game->data, "eras") : Variant();
    const Variant& row = names.is_array() && era >= 0 && static_cast<size_t>(era) < names.size()
                             ? names[static_cast<size_t>(era)]
                             : Variant();
    // A row may be a plain string or an object with a name. An era outside the array leaves row
    // null, and the fallback is then text such as "ERA 7".
    return row.is_string() ? row.get<std::string>() : engine::text_field(row, "name", "ERA " + std::to_string(era));
}

} // namespace

void QNV39Map::collect() {
    // The order of insertion is the order of painting: background, plaza, divisions, the player,
    // the party and finally the legend. A mark moved forward in the list can end up hidden under a
    // later disc.
    marks.clear();
    const glm::vec2 size = get_size();
    const float k = scale();
    const Parts p = parts();
    // The radius of -1 is a signal to _draw to fill the whole control with a rectangle instead of
    // drawing a circle.
    marks.push_back({Mark::Kind::Disc, size / 2.0f, -1.0f, Color::hex("182238")});
    marks.push_back(disc(point(0.0f, 0.0f), 64.0f * k, Color::hex("43536e")));
    marks.push_back(text(point(0.0f, 0.0f), "CENTRAL", 12));
    for (const QNV39Nexus::Division& row : QNV39Nexus::HUBS) {
        const bool open = opened(row.era);
        const Color tint = open ? Color::hex(row.color) : Color::hex("687080");
        const glm::vec3 rift = QNV39Nexus::rift(row.era);
        const glm::vec2 centre = point(row.center.x, row.center.z);
        marks.push_back({Mark::Kind::Line, point(0.0f, 0.0f), 4.0f, tint.darkened(0.45f), point(rift.x, rift.z)});
        // Sizes multiplied by k are metres and shrink with the map. The gate and player dots use
        // fixed pixel radii, so they stay visible at a small scale.
        marks.push_back(disc(centre, 36.0f * k, tint.darkened(0.65f)));
        marks.push_back({Mark::Kind::Outline, centre, 36.0f * k, tint});
        marks.push_back(disc(point(rift.x, rift.z), 4.0f, tint));
        // The width is the circle's diameter less 4 pixels, about 66 at a scale of 0.97, so that a
        // long era name is reduced to stay within its circle.
        marks.push_back(text(centre, era_name(p.game, row.era), 12, 72.0f * k - 4.0f));
        marks.push_back(text(centre + glm::vec2(0.0f, 16.0f), open ? "DESCHIS" : "BLOCAT", 9));
    }
    if (const std::optional<glm::vec3> me = nexus_position(p)) {
        marks.push_back(disc(point(me->x, me->z), 5.0f, Color::hex("c7ffe0")));
    }
    if (auto* social = client_service<V33Social>(); social != nullptr && p.network != nullptr) {
        for (const int peer : social->party) {
            // A party member can be missing from the player table, so the lookup is checked before
            // use; members on other maps get no dot.
            const auto found = p.network->players.find(peer);
            if (found != p.network->players.end() && engine::text_field(found->second, "map") == "nexus") {
                const glm::vec3 at = engine::to_vec3(engine::field(found->second, "position"));
                marks.push_back(disc(point(at.x, at.z), 4.0f, Color::hex("80eada")));
            }
        }
    }
    // The x of 8 is what makes _draw align this line to the left; from just above 10 it would be
    // centred on that point.
    marks.push_back(text({8.0f, size.y - 8.0f}, "◉ TU / PARTY     ● CERC COLORAT     ○ NEXUS", 11));
}

void QNV39Map::_draw(engine::Canvas& canvas) {
    auto* localization = engine::find<Localization>(*this);
    const auto font = get_theme_font("font");
    for (const Mark& mark : marks) {
        switch (mark.kind) {
        case Mark::Kind::Disc:
            if (mark.size < 0.0f) {
                canvas.draw_rect({{0.0f, 0.0f}, get_size()}, mark.color);
            } else {
                canvas.draw_circle(mark.at, mark.size, mark.color, true);
            }
            break;
        case Mark::Kind::Outline:
            canvas.draw_arc(mark.at, mark.size, 0.0f, 2.0f * std::numbers::pi_v<float>, mark.color, 2.0f, true);
            break;
        case Mark::Kind::Line:
            canvas.draw_line(mark.at, mark.to, mark.color, mark.size, true);
            break;
        case Mark::Kind::Text:
            // Without a translator or a font the texts are skipped while the shapes are still
            // drawn.
            if (localization == nullptr || font == nullptr) {
                break;
            }
            // Stepped down one size at a time, to 8 at the least, until the text fits the width it is given.
            int size = mark.font_size;
            // The translated text is measured because its length can differ from the source text,
            // yet draw() below is handed the untranslated mark.text.
            const std::string shown = localization->translate(mark.text);
            while (mark.size > 0.0f && size > 8 && font->get_string_size(shown, size).x > mark.size) {
                --size;
            }
            const float width = mark.size > 0.0f ? mark.size : 400.0f;
            // Centred text gets a box that starts half its width to the left of the mark: a name
            // 66 wide at x = 260 starts at 227. Text without a limit uses a box of 400.
            const bool centred = mark.at.x > 10.0f;
            localization->draw(canvas, font, centred ? mark.at - glm::vec2(width / 2.0f, 0.0f) : mark.at, mark.text,
                               centred ? engine::HorizontalAlignment::Center : engine::HorizontalAlignment::Left, width,
                               size, mark.color);
            break;
        }
    }
}
