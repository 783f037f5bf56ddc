// QNV15UI — the character dossier's entry and the character development screen.
#include "game/ui/v15_character.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/items/v15_equipment.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/raids/v18_raid_standin.h"
#include "game/ui/ui.h"
#include "game/ui/v15_ui.h"
#include "game/ui/v16_profile.h"

using engine::Variant;

namespace QNV15UI {

namespace {

constexpr glm::vec2 TAB_BUTTON{132.0f, 44.0f};
constexpr glm::vec2 TRACK{380.0f, 46.0f};
constexpr glm::vec2 RAID{420.0f, 48.0f};
// Contracts are listed with this era, so their follow buttons work only while the player is in the
// present.
constexpr int CONTRACT_ERA = eras::PRESENT;
// A mentor chain whose step has reached this value can no longer be followed.
constexpr int64_t CHAIN_DONE = 3;

// The arguments go straight to snprintf, so their types must match the pattern; that is why
// callers cast 64-bit values and coordinates to int for %d. Text past 239 bytes is cut off.
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 240> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

// Gives "" when the names are missing or the index is out of range. The test for a negative index
// must come before the cast, which would turn -1 into a huge number.
std::string era_name(const Game& game, int index) {
    const Variant& names = engine::field(game.data, "eras");
    return names.is_array() && index >= 0 && static_cast<size_t>(index) < names.size()
               ? engine::to_text(names[static_cast<size_t>(index)])
               : "";
}

// Sets what the HUD and the map follow, then closes the screen.
void track(QNUI& ui, const std::function<void(Variant&)>& choose) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr) {
        return;
    }
    // The state is changed before the signal goes out, so listeners see the new target, and before
    // the save is asked for.
    choose(game->state);
    game->changed.emit();
    game->request_save();
    ui.clear_modal();
}

// Stands in for the solo lists while connected: a button for each selected raid outside the sky
// course's bosses, then one for the sky course itself.
void online_missions(QNUI& ui) {
    paragraph(ui, "Campania și misiunile rămân individuale. Aici poți lupta împreună doar cu boșii selectați.", 21,
              QNUI::GOLD);
    auto* raids = engine::find<V18Raid>(ui);
    for (std::string_view raid : V18Raid::SELECTED) {
        // A boss that also belongs to the sky course gets no raid button here.
        if (std::find(QNV25SkyContent::BOSSES.begin(), QNV25SkyContent::BOSSES.end(), raid) !=
            QNV25SkyContent::BOSSES.end()) {
            continue;
        }
        const std::string id(raid);
        // Without a raid node the button still appears, captioned with the raid's id.
        const std::string title = raids != nullptr ? engine::text_field(raids->site(id), "title", id) : id;
        ui.button(
            ui.body.get(), "RAID • " + title,
            [&ui, id] {
                // The node is looked up again on the press instead of being captured, so the
                // handler doesn't depend on a pointer taken when the screen was built.
                if (auto* r = engine::find<V18Raid>(ui)) {
                    r->show_rules(id);
                }
            },
            RAID);
    }
    ui.button(
        ui.body.get(), "OBBY ÎN CER",
        [&ui] {
            if (auto* sky = engine::find<V25Sky>(ui)) {
                sky->show_menu();
            }
        },
        RAID);
}

// Draws one row and its follow button, for sites and contracts alike.
void expedition(QNUI& ui, Game& game, const std::string& id, const std::string& title, int era) {
    const Variant& record = QNV18Content::q(game, id);
    const bool claimed = engine::bool_field(record, "claimed");
    // "claimed" wins over the stage. An unclaimed record reads as in progress only at stage 1; any
    // other stage shows as not accepted.
    const std::string status =
        claimed ? "Încheiat" : (engine::int_field(record, "stage") == 1 ? "În desfășurare" : "Neacceptat");
    ui.item_row(claimed ? "trophy" : "quest", title, status + " • " + era_name(game, era));
    // Both lambdas hold their own copy of id, as the press comes after this function has returned.
    // Only v18_tracking is written here; v15_tracking keeps its value.
    engine::Button* follow = ui.button(
        ui.body.get(), "URMĂREȘTE", [&ui, id] { track(ui, [id](Variant& s) { s["v18_tracking"] = id; }); }, TRACK);
    // Only an unfinished expedition in the era the player is in now can be followed.
    follow->set_disabled(claimed || era != eras::current(game.state));
}

// Takes an index from 0 to CHAINS - 1 without checking it; missions supplies it from its loop.
void mentor(QNUI& ui, Game& game, int index) {
    const QNV15Quests::Person& person = QNV15Quests::people()[static_cast<size_t>(index)];
    const int tier = QNV15Quests::tier(index);
    paragraph(ui, std::string(person.name) + " • " + std::string(QNV15Equipment::ERA_NAMES[static_cast<size_t>(tier)]),
              21, QNUI::ACCENT);
    paragraph(ui, QNV15Quests::text(game, index), 17);
    paragraph(ui, fill("Mentor: (%d, %d)", static_cast<int>(person.mentor.x), static_cast<int>(person.mentor.y)), 16,
              QNUI::MUTED);
    engine::Button* follow = ui.button(
        ui.body.get(), "URMĂREȘTE",
        [&ui, index] {
            track(ui, [index](Variant& s) {
                // The expedition target is emptied along with setting the mentor's index, so an
                // earlier expedition doesn't stay tracked beside the mentor.
                s["v18_tracking"] = "";
                s["v15_tracking"] = index;
            });
        },
        TRACK);
    const int64_t step = engine::int_field(QNV15Quests::state_of(game, index), "step");
    // In the mentor's own era steps 0 to 2 can be followed, and step 3 ends it. In another era the
    // button is off whatever the step.
    follow->set_disabled(person.era != eras::current(game.state) || step >= CHAIN_DONE);
}

} // namespace

// Both screens can lead here: the tab buttons of legacy_character call it with their id, so
// pressing any tab but the missions one leaves that modal for the explorer profile.
void character(QNUI& ui, const std::string& tab) {
    if (tab == "missions") {
        legacy_character(ui, tab);
    } else {
        QNV16UI::profile(ui, tab);
    }
}

void legacy_character(QNUI& ui, const std::string& tab) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr) {
        return;
    }
    // Both calls come before the screen reads the equipment and quest records they are given the
    // game for.
    QNV15Equipment::ensure(*game);
    QNV15Quests::ensure(*game);
    ui.open_modal("DEZVOLTAREA PERSONAJULUI",
                  game->player_name + fill(" • Nivel %d • %d monede",
                                           static_cast<int>(engine::int_field(game->state, "level")),
                                           static_cast<int>(engine::int_field(game->state, "coins"))),
                  "v15_character");
    if (!ui.body) {
        return;
    }
    auto* tabs = ui.body->add_new<engine::HBoxContainer>("V15Tabs");
    // The tab argument only decides which button is marked with "● " and highlighted; the content
    // below is the missions list whatever its value.
    for (const CharacterTab& t : CHARACTER_TABS) {
        const std::string id(t.id);
        const bool open = id == tab;
        engine::Button* press = ui.button(
            tabs, (open ? "● " : "") + std::string(t.label), [&ui, id] { character(ui, id); }, TAB_BUTTON, open);
        press->add_theme_font_size_override("font_size", 15);
    }
    missions(ui);
}

// Needs a modal that is already open. The connection picks one of two contents: online the raid
// shortcuts and nothing else, offline the expeditions, the contracts and the mentor chains.
void missions(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr || !ui.body) {
        return;
    }
    if (game_context::connected(*game)) {
        online_missions(ui);
        return;
    }
    QNV18Content::ensure(*game);
    paragraph(ui, "EXPEDIȚII • misiuni individuale", 23, QNUI::GOLD);
    for (const QNV18Content::Site& site : QNV18Content::sites()) {
        expedition(ui, *game, std::string(site.key), std::string(site.title), site.era);
    }
    for (const QNV18Content::Contract& contract : QNV18Content::contracts()) {
        expedition(ui, *game, std::string(contract.key), std::string(contract.name), CONTRACT_ERA);
    }
    paragraph(ui, fill("Progres: %d / 30 misiuni", static_cast<int>(QNV15Quests::completed(*game))), 23, QNUI::GOLD);
    ui.button(ui.body.get(), "URMĂREȘTE POVESTEA PRINCIPALĂ",
              [&ui] {
                  track(ui, [](Variant& s) {
                      // The main story is tracked as -1, which can't clash with a mentor, since
                      // those indices start at 0. The expedition target is emptied here too.
                      s["v18_tracking"] = "";
                      s["v15_tracking"] = -1;
                  });
              },
              {380.0f, 48.0f});
    for (int i = 0; i < QNV15Quests::CHAINS; ++i) {
        mentor(ui, *game, i);
    }
}

} // namespace QNV15UI
