// QNUI's journal: the seal portal, the academy quests, the coast adventure, the era's runes, the links between
// eras and the era arenas.
#include <array>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/creatures/academy.h"
#include "game/quests/adventure.h"
#include "game/quests/expansion.h"
#include "game/quests/v8_ui.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

struct Rune {
    const char* name;
    const char* text;
};
// The position in this array is part of the saved flag's name, so reordering the entries would
// move earned marks to other runes.
constexpr std::array<Rune, 3> RUNES{{{"Runa ascunsă", "Explorează ruinele îndepărtate."},
                                     {"Runa pădurii", "Ofrandă: 3 plante medicinale."},
                                     {"Runa străjerilor", "Învinge cei doi paznici ai sigiliului."}}};

struct TimeLink {
    // Both the key under the state's "temporal" field and the argument of complete_link, so
    // changing it would lose the link's saved mark.
    const char* id;
    const char* icon;
    const char* name;
    const char* text;
};
constexpr std::array<TimeLink, 3> LINKS{{
    {"bridge", "wood", "Podul dintre epoci",
     "În DRAGON AGE: 20 lemn + 15 piatră. Deblochează un pod și terminalul cu recompensă în MACHINE AGE."},
    {"seed", "herb", "Grădina timpului",
     "În JURASSIC: plantează 5 plante + 8 fibre. În epocile următoare apare o grădină medicinală lângă vechiul "
     "atelier."},
    {"cache", "crystal", "Mesaj pentru viitor",
     "În JURASSIC: ascunde 3 cristale + 5 metal. Recuperează capsula la (-50, 16) în MACHINE AGE."},
}};

constexpr const char* NO_COAST = "Revino în epoca ta pentru misiunile campaniei.";
constexpr const char* PLACES = "Arena: răsărit (53, 3). Atelierul legăturilor: apus (-45, 4). Harta marchează locurile "
                               "după ce le descoperi.";
// The eras with a coast adventure and an era arena.
constexpr int OPEN_ERAS = 3;

bool flagged(const Variant& state, const std::string& flag) {
    return engine::bool_field(engine::field(state, "flags"), flag);
}

std::string era_name(const Game& game, int era) {
    const Variant& names = engine::field(game.data, "eras");
    // The cast turns a negative era into a huge index, so it fails the size test and gives an
    // empty name, as an era past the end does.
    return names.is_array() && static_cast<size_t>(era) < names.size() ? engine::to_text(names.at(era)) : "";
}

} // namespace

// Builds the page from the current state each time. Nothing on it updates in place, so an action
// that changes the state either closes the journal or calls this again.
void QNUI::show_journal() {
    Game* game = engine::find<Game>(*this);
    if (game == nullptr) {
        return;
    }
    open_modal("JURNALUL TIMPULUI", "Alegerile din trecut schimbă ceea ce găsești în viitor.", "journal");
    // Without a root, open_modal creates no body. Stopping here also spares the helpers below a
    // null row from item_row.
    if (!body) {
        return;
    }
    QNWorld* world = QNWorld::of(*game);
    button(
        body.get(), "PORTAL • CELE 5 SIGILII", [this] { QNV8UI::journal(*this); }, {420.0f, 56.0f}, true);
    // The first part of a quest's reward serves as the id of the picture in its row.
    for (int i = 0; i < static_cast<int>(QNAcademy::QUESTS.size()); ++i) {
        const QNAcademy::Quest& quest = QNAcademy::QUESTS[static_cast<size_t>(i)];
        item_row(std::string(quest.reward[0]), std::string(quest.title), QNAcademy::description(*game, i));
    }
    journal_adventure(*game, world);
    journal_links(*game, world);
    for (int era = 0; era < OPEN_ERAS; ++era) {
        const bool won = engine::bool_field(engine::field(game->state, "quests"), "arena_" + std::to_string(era));
        item_row("enemy", "Arena " + era_name(*game, era), won ? "CÂȘTIGATĂ ✓" : "3 valuri • 150 monede și 8 cristale");
    }
    label(body.get(), PLACES, 17, MUTED);
}

void QNUI::journal_adventure(Game& game, QNWorld* world) {
    const int era = eras::current(game.state);
    // Null when there is no world, or when its adventure is not a QNAdventure; the row then shows
    // the fallback text, as it does in the later eras.
    const auto* coast = world != nullptr ? dynamic_cast<const QNAdventure*>(world->adventure.get()) : nullptr;
    item_row("quest", "AVENTURA COASTEI", coast != nullptr && era < OPEN_ERAS ? coast->quest_description() : NO_COAST);
    for (int i = 0; i < static_cast<int>(RUNES.size()); ++i) {
        // Runes are kept per era: the third rune of era 1 is the flag v6_rune_1_2.
        const bool done = flagged(game.state, "v6_rune_" + std::to_string(era) + "_" + std::to_string(i));
        const Rune& rune = RUNES[static_cast<size_t>(i)];
        item_row("rune", std::string(rune.name) + (done ? " ✓" : ""), rune.text);
    }
    const bool tracked = engine::bool_field(engine::field(game.state, "adventure"), "tracked");
    // The caption names what a press will switch to, not what is being followed now.
    button(body.get(), tracked ? "URMĂREȘTE POVESTEA PRINCIPALĂ" : "URMĂREȘTE AVENTURA COASTEI",
           [this, &game, tracked] {
               Variant& adventure = game.state["adventure"];
               // The field may hold something other than an object, so it is replaced before a key
               // is written into it.
               if (!adventure.is_object()) {
                   adventure = Variant::object();
               }
               // Writes the opposite of the value read when the page was built. That holds because
               // the page closes right after, so the button cannot act a second time on an old
               // value.
               adventure["tracked"] = !tracked;
               game.changed.emit();
               game.save_game(false);
               clear_modal();
           },
           {420.0f, 54.0f});
}

void QNUI::journal_links(Game& game, QNWorld* world) {
    auto* builder = world != nullptr ? dynamic_cast<QNExpansion*>(world->expansion.get()) : nullptr;
    for (const TimeLink& link : LINKS) {
        const std::string id = link.id;
        const bool done = engine::bool_field(engine::field(game.state, "temporal"), id);
        engine::HBoxContainer* row = item_row(link.icon, link.name, link.text);
        engine::Button* make = button(
            row, done ? "FĂCUT ✓" : "REALIZEAZĂ",
            [this, builder, id] {
                builder->complete_link(id);
                // Draws the page again so that the link shows its new state. The old page is
                // hidden and freed later, so this action can finish although its own button is
                // going away.
                show_journal();
            },
            {150.0f, 52.0f}, true);
        // The action uses builder without a test; disabling the button when builder is null is
        // what keeps it from being run then.
        make->set_disabled(done || builder == nullptr);
    }
}
