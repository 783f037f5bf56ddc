// QNV15Quests in a loaded era: the mentors and chronicle shrines, the renegades, the chronicle touch, the mentor
// modal and the waypoint.
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment.h"
#include "game/player/avatar.h"
#include "game/quests/v15_quests.h"
#include "game/scenery/detail.h"
#include "game/scenery/v57_population.h"
#include "game/ui/ui.h"
#include "game/ui/v15_character.h"
#include "game/world/grounding.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Places the mentor chains of the loaded era and handles their touches, talks and waypoint. setup
// stores the world first, because the builders and restore work through world_, then goes over the
// ten chains and handles those of the current era. Progress lives in the save (v15_quests,
// v15_tracking, dead), while the entries and shrines maps hold the nodes built for this world.
// chronicle and dialogue change the save, and target combines both sides to choose a point.
constexpr glm::vec2 MAIN_BUTTON{380.0f, 52.0f};
constexpr glm::vec2 TRACK_BUTTON{380.0f, 48.0f};
const std::string MENU = "legacy_quest";

// Indexes the table unchecked, so i must already be in 0..9: setup guarantees it by its loop,
// chronicle and dialogue by an explicit test, restore by requiring an entry for i.
const QNV15Quests::Person& person(int64_t i) {
    return QNV15Quests::people()[static_cast<size_t>(i)];
}

// The table's second coordinate becomes z and the height is 0, so (184, 119) gives (184, 0, 119).
// Shrines and renegades get their final position from QNGrounding::actor_position.
glm::vec3 flat(const glm::dvec2& p) {
    return {static_cast<float>(p.x), 0.0f, static_cast<float>(p.y)};
}

// Null when there is no UI or it is of another class, which dialogue treats as nothing to open.
QNUI* interface(Game& game) {
    return dynamic_cast<QNUI*>(game.ui.get());
}

engine::Label* wrapped(QNUI& ui, engine::Node* rows, const std::string& text, int size,
                       const engine::Color& colour = QNUI::TEXT) {
    engine::Label* label = ui.label(rows, text, size, colour);
    if (label != nullptr) {
        label->set_autowrap_mode(engine::AutowrapMode::Word);
    }
    return label;
}

} // namespace

Game* QNV15Quests::game() const {
    return engine::find<Game>(*this);
}

// Needs the node to be in the tree already, since game() searches from it; without a game, only
// world_ and the name are set.
void QNV15Quests::setup(QNWorld& world) {
    world_ = &world;
    name = "LegacyMissionChains";
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    ensure(*g);
    const int era = eras::current(g->state);
    for (int64_t i = 0; i < CHAINS; ++i) {
        if (person(i).era != era) {
            continue;
        }
        build_mentor(i);
        build_shrine(i);
        // Comes after build_mentor, because restore does nothing for a chain without a live mentor
        // entry.
        restore(i);
    }
}

void QNV15Quests::build_mentor(int64_t i) {
    // Even chains get a woman with a staff, odd ones an unarmed man; in the ancient era the same
    // split picks greece or rome.
    const bool woman = i % 2 == 0;
    const Person& p = person(i);
    LocalNpcRecord& row = QNDetail::local_npc(*world_, std::string(p.name), flat(p.mentor), "", woman);
    row.weapon = woman ? "staff" : "";
    if (p.era == eras::ANCIENT) {
        row.v57_ancient_region = woman ? "greece" : "rome";
    }
    if (row.model.rig != nullptr) {
        if (engine::Node3D* pack = row.model.pack.get()) {
            pack->hide();
        }
        QNAvatar::weapon(row.model, row.weapon);
        QNV57Population::npc_style(row);
    }
    // Without a node no entry is stored, so restore and target treat this chain as not present.
    engine::Node3D* node = row.node.get();
    if (node == nullptr) {
        return;
    }
    node->name = "LegacyMentor_" + std::to_string(i);
    if (NodeEntry* entry = QNDetail::talk_entry(*world_, row)) {
        entry->data = Variant{{"type", "v15_mentor"}, {"id", i}, {"text", "Misiuni: " + std::string(p.name)}};
    }
    entries[i] = engine::NodeRef<engine::Node3D>(node);
}

void QNV15Quests::build_shrine(int64_t i) {
    engine::Node3D* zone = world_->zone.get();
    if (zone == nullptr) {
        return;
    }
    const Person& p = person(i);
    auto* shrine = zone->add_new<engine::Node3D>("LegacyChronicle_" + std::to_string(i));
    shrine->set_position(QNGrounding::actor_position(*world_, flat(p.chronicle)));
    QNVisual::box(shrine, {0.0f, 0.4f, 0.0f}, {1.8f, 0.8f, 1.8f}, engine::Color::hex("e6e1d6"));
    // The collider repeats the numbers of the base box above; the thin slab on top has none of its
    // own.
    QNVisual::collider(shrine, {0.0f, 0.4f, 0.0f}, {1.8f, 0.8f, 1.8f});
    QNVisual::box(shrine, {0.0f, 0.88f, 0.0f}, {0.8f, 0.16f, 0.7f}, engine::Color::hex("bc9c57"));
    QNVisual::label(shrine, std::string(p.title), {0.0f, 2.0f, 0.0f}, engine::Color::hex("e8cc8a"), 22);
    world_->interactables.push_back(
        {engine::NodeRef<engine::Node3D>(shrine),
         Variant{{"type", "v15_chronicle"}, {"id", i}, {"text", "Cercetează cronica • " + std::string(p.title)}}});
    shrines[i] = engine::NodeRef<engine::Node3D>(shrine);
}

// Spawns renegades only while the chain is at step 2, the mission in which they are fought.
void QNV15Quests::restore(int64_t i) {
    Game* g = game();
    if (g == nullptr || world_ == nullptr || !entries.contains(i) || entries[i].get() == nullptr || step(*g, i) != 2) {
        return;
    }
    const Variant& dead = engine::field(g->state, "dead");
    for (int j = 0; j < 2; ++j) {
        const std::string id = guard_id(i, j);
        // Skipping the defeated and the already registered ids lets restore run repeatedly without
        // doubling a renegade or bringing one back.
        if (records::holds(dead, id) || world_->spawn_registry.contains(id)) {
            continue;
        }
        // The pair stands 5 to either side of the shrine and 5 along negative z: a chronicle at
        // (100, 40) gives (95, 35) and (105, 35).
        const glm::vec3 near = flat(person(i).chronicle) + glm::vec3(j == 0 ? -5.0f : 5.0f, 0.0f, -5.0f);
        world_->spawn_creature(std::string(person(i).renegade), id, QNGrounding::actor_position(*world_, near));
    }
}

void QNV15Quests::chronicle(int64_t i) {
    Game* g = game();
    if (g == nullptr || i < 0 || i >= CHAINS || game_context::connected(*g)) {
        return;
    }
    // The relic can be taken at step 1 only; before and after it, the touch just names the mentor
    // it belongs to.
    if (step(*g, i) != 1) {
        g->say("Această cronică face parte din misiunile lui " + std::string(person(i).name));
        return;
    }
    // Only the relic flag changes and the step stays 1, so a second touch writes the same value
    // and saves again.
    g->state["v15_quests"][std::to_string(i)]["relic"] = true;
    g->say("Cronica a fost recuperată. Întoarce-te la mentor.");
    g->changed.emit();
    g->save_game(false);
}

void QNV15Quests::dialogue(int64_t i) {
    Game* g = game();
    QNUI* ui = g != nullptr ? interface(*g) : nullptr;
    if (ui == nullptr || i < 0 || i >= CHAINS) {
        return;
    }
    const Person& p = person(i);
    // The era name is picked by tier, i / 2, so chains 6 and 7 both show name 3.
    ui->open_modal(std::string(p.name),
                   std::string(p.title) + " • " + std::string(QNV15Equipment::ERA_NAMES[static_cast<size_t>(tier(i))]),
                   MENU);
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    wrapped(*ui, rows, text(*g, i), 20);
    const std::string piece = prize(i);
    wrapped(*ui, rows,
            "Recompensă finală: " + engine::text_field(QNV15Equipment::row(piece), "name", piece) + " • Legendary", 17,
            QNUI::GOLD);
    // Online players can read the mission and its prize but get no buttons, so nothing here
    // changes their record.
    if (game_context::connected(*g)) {
        ui->label(rows, "Aceste misiuni se desfășoară în aventura solo.", 18);
        return;
    }
    const int64_t at = step(*g, i);
    if (at == -1) {
        ui->button(
            rows, "ACCEPTĂ MISIUNILE",
            [this, i] {
                if (Game* game = this->game()) {
                    accept(*game, i);
                }
                // Reopens whatever accept returned, so the modal is rebuilt from the step now in
                // the save.
                dialogue(i);
            },
            MAIN_BUTTON, true);
    } else if (at < 3) {
        engine::Button* hand_in = ui->button(
            rows, "PREDARE / ÎNCHEIE MISIUNEA",
            [this, i] {
                if (Game* game = this->game()) {
                    claim(*game, i);
                }
                dialogue(i);
            },
            MAIN_BUTTON, true);
        // Steps 0 to 2 show the hand-in button even before the goal is met; ready decides whether
        // it can be pressed.
        hand_in->set_disabled(!ready(*g, i));
        ui->button(
            rows, "URMĂREȘTE PE HARTĂ",
            [g, ui, i] {
                g->state["v15_tracking"] = i;
                g->save_game(false);
                ui->clear_modal();
            },
            TRACK_BUTTON);
    } else {
        ui->button(
            rows, "VEZI ECHIPAMENTUL", [ui] { QNV15UI::character(*ui); }, MAIN_BUTTON);
    }
}

std::optional<glm::vec3> QNV15Quests::target() const {
    Game* g = game();
    if (g == nullptr) {
        return std::nullopt;
    }
    // Falls back to -1, which setup never uses as a key, so an unset tracker ends in no waypoint.
    const int64_t i = engine::clamped_int(engine::field(g->state, "v15_tracking"), -1, CHAINS - 1, -1);
    const auto mentor = entries.find(i);
    if (mentor == entries.end() || mentor->second.get() == nullptr) {
        return std::nullopt;
    }
    const int64_t at = step(*g, i);
    const auto shrine = shrines.find(i);
    // Points to the mentor when there is something to accept or hand in, at step 0, or after the
    // last step. Unfinished steps 1 and 2 lead to the shrine, where the relic is and the renegades
    // stand; a missing shrine falls back to the mentor.
    if (at == -1 || at == 0 || at == 3 || ready(*g, i) || shrine == shrines.end() || shrine->second.get() == nullptr) {
        return mentor->second->global_position();
    }
    return shrine->second->global_position();
}
