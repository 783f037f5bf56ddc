// QNV18Content in a loaded era: the entry the world loader calls, the foes it spawns, the deliveries, the mission
// modal, the waypoint and the once-a-second frame work.
#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/raids/v18_boss_standin.h"
#include "game/raids/v20_bastion_standin.h"
#include "game/ui/ui.h"
#include "game/world/grounding.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

constexpr glm::vec2 MAIN_BUTTON{400.0f, 48.0f};
constexpr glm::vec2 TRACK_BUTTON{400.0f, 44.0f};
// Seconds of frame time that _process gathers before it runs its two checks.
constexpr double FRAME_PERIOD = 1.0;
// Height of a boss above its site root. boss_spot adds it and spawn_site takes it off again to get
// back to the root, so both must use this one constant.
constexpr float BOSS_LIFT = 0.4f;
const std::string GATE = "SanctuarySealGate";

// Reads as 0 to 2, falling back to 0. In dialogue, 0 offers acceptance, 1 offers hand-in or
// tracking, and 2 leaves just the information rows. Spawning needs exactly 1.
int64_t stage(Game& game, std::string_view id) {
    return engine::clamped_int(engine::field(QNV18Content::q(game, id), "stage"), 0, 2, 0);
}

// The guards' once-only test: an id in the saved "dead" list was beaten earlier, and one in
// spawn_registry has already been placed in this world. Without both halves a repeated restore
// would bring guards back or double them.
bool defeated_or_placed(const Game& game, const QNWorld& w, const std::string& id) {
    return records::holds(engine::field(game.state, "dead"), id) || w.spawn_registry.contains(id);
}

std::string title_of(std::string_view id) {
    if (const QNV18Content::Site* s = QNV18Content::site(id)) {
        return std::string(s->title);
    }
    const QNV18Content::Contract* c = QNV18Content::contract(id);
    return c != nullptr ? std::string(c->name) : "";
}

// Karnak is tested first because it is also a site and would otherwise get the general boss text.
std::string objective(std::string_view id) {
    if (id == "karnak") {
        return "Activează cele trei sigilii, intră în sanctuar și învinge gardianul.";
    }
    if (QNV18Content::site(id) != nullptr) {
        return "Învinge boss-ul și revino la personajul de la intrare.";
    }
    const QNV18Content::Contract* c = QNV18Content::contract(id);
    return c != nullptr ? std::string(c->text) : "";
}

// The order of the tests matters: claimed wins over finished, and finished wins over the stage.
// For karnak at stage 1 with two seals and the boss undefeated, the line reads "Sigilii 2 / 3 • În
// desfășurare".
std::string progress(Game& game, std::string_view id) {
    const Variant& rec = QNV18Content::q(game, id);
    std::string line = id == "karnak" ? "Sigilii " + std::to_string(QNV18Content::seals(game)) + " / 3 • " : "";
    if (engine::bool_field(rec, "claimed")) {
        return line + "Încheiat";
    }
    if (QNV18Content::finished(game, std::string(id))) {
        return line + "Obiectiv îndeplinit";
    }
    return line + (stage(game, id) == 1 ? "În desfășurare" : "Neacceptat");
}

} // namespace

Game* QNV18Content::game() const {
    return engine::find<Game>(*this);
}

// The order counts here. world_ is stored first because the spawn methods return early without it,
// ensure runs before the state is read, and restore comes last because it skips sites that have no
// entry in roots. Without a Game the node stays empty.
void QNV18Content::setup(QNWorld& world) {
    world_ = &world;
    name = "V18Missions";
    set_process(true);
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    ensure(*g);
    const int era = eras::current(g->state);
    for (const Site& s : sites()) {
        if (s.era == era) {
            build_site(std::string(s.key));
        }
    }
    if (era == eras::MEDIEVAL) {
        QNV20Bastion::build(world);
    } else if (era == eras::ANCIENT) {
        build_summit();
    } else if (era == eras::PRESENT) {
        build_modern();
    }
    restore();
}

// Karnak's boss stands 12 units towards negative Z from the root, the others 4 units towards
// positive Z. With a root at (10, 0, 20) that gives (10, 0.4, 8) for karnak and (10, 0.4, 24)
// elsewhere. A missing or expired root counts as the world origin, so callers check roots first
// when that matters.
glm::vec3 QNV18Content::boss_spot(const Site& site) const {
    const auto root = roots.find(std::string(site.key));
    const glm::vec3 base =
        root != roots.end() && root->second.get() != nullptr ? root->second->global_position() : glm::vec3(0.0f);
    return base + glm::vec3(0.0f, BOSS_LIFT, site.key == "karnak" ? -12.0f : 4.0f);
}

// May be called at any time and repeatedly: it does nothing before the third seal, without a
// karnak root, or once the gate is gone. Both restore and the periodic check in _process rely on
// that.
void QNV18Content::open_gate(Game& game) {
    const auto karnak = roots.find("karnak");
    if (seals(game) < 3 || karnak == roots.end() || karnak->second.get() == nullptr) {
        return;
    }
    if (engine::Node* gate = karnak->second->find_child(GATE)) {
        gate->queue_free();
        // The removal is only queued, so the new name keeps a later search for GATE from finding
        // the same node again.
        gate->name = GATE + "_Opened";
    }
}

// Places what an accepted site mission needs and can be repeated without doubling anything. The
// boss and the guards are tested separately, so guards still alive in the save come back even when
// their boss is already dead.
void QNV18Content::spawn_site(Game& game, const Site& site) {
    const std::string key(site.key);
    if (stage(game, key) != 1 || world_ == nullptr || world_->zone.get() == nullptr) {
        return;
    }
    const std::string id = boss_id(key);
    // Karnak's boss has the extra condition of all three seals, the same count that opens the gate
    // in front of it.
    if (!records::holds(engine::field(game.state, "dead"), id) && (key != "karnak" || seals(game) == 3) &&
        !world_->spawn_registry.contains(id)) {
        auto boss = std::make_unique<QNV18Boss>();
        boss->name = "Creature_" + id;
        boss->kind = "v18_" + std::string(site.boss);
        boss->id = id;
        boss->encounter = key;
        const glm::vec3 at = boss_spot(site);
        boss->set_position(at);
        // The zone takes ownership here and boss is empty afterwards, so the lines below must go
        // through placed.
        QNCreature* placed = world_->zone->add(std::move(boss));
        world_->enemies.emplace_back(placed);
        // This entry is what stops the next restore from placing the boss a second time.
        world_->spawn_registry[id] = Variant{{"kind", placed->kind}, {"pos", engine::from_vec3(at)}, {"event", -1}};
    }
    if (key != "ivan" && key != "crusader" && key != "musketeer") {
        return;
    }
    // Undoes the offset from boss_spot to recover the site root. Subtracting 4 on Z is right only
    // because karnak, with its -12, has already returned above.
    const glm::vec3 root = boss_spot(site) - glm::vec3(0.0f, BOSS_LIFT, 4.0f);
    for (int i = 0; i < 3; ++i) {
        const std::string guard = "v18_" + key + "_guard_" + std::to_string(i);
        if (!defeated_or_placed(game, *world_, guard)) {
            // The three guards stand at X offsets -5, 0 and 5, and 10 units along Z from the root,
            // which is 6 units beyond the boss.
            world_->spawn_creature(key == "musketeer" ? "v18_musketeer_guard" : "v18_guard", guard,
                                   root + glm::vec3(-5.0f + 5.0f * static_cast<float>(i), BOSS_LIFT, 10.0f));
        }
    }
}

// The bank guards depend on the cargo flag as well as the stage, so they appear only after the
// case is taken. The stadium guards need just the accepted stage and a live root.
void QNV18Content::spawn_present(Game& game) {
    if (eras::current(game.state) != eras::PRESENT || world_ == nullptr) {
        return;
    }
    if (stage(game, "bank") == 1 && engine::bool_field(q(game, "bank"), "cargo")) {
        for (int i = 0; i < 3; ++i) {
            const std::string id = "v18_bank_guard_" + std::to_string(i);
            if (!defeated_or_placed(game, *world_, id)) {
                world_->spawn_creature("modern_raider", id,
                                       QNV18Catalog::ground(world_->get_tree(), eras::PRESENT, 19.0 + 4.0 * i, 34.0));
            }
        }
    }
    const auto stadium = roots.find("stadium");
    if (stage(game, "stadium") == 1 && stadium != roots.end() && stadium->second.get() != nullptr) {
        for (int i = 0; i < 5; ++i) {
            const std::string id = "v18_stadium_guard_" + std::to_string(i);
            if (!defeated_or_placed(game, *world_, id)) {
                // Five guards in a row centred on the root, at X offsets -8, -4, 0, 4 and 8.
                world_->spawn_creature("v18_hooligan", id,
                                       stadium->second->global_position() +
                                           glm::vec3(-8.0f + 4.0f * static_cast<float>(i), 0.4f, 0.0f));
            }
        }
    }
}

// Brings the world in line with the saved mission state, both when the era is set up and after the
// bank case is taken. The spawn methods test each id themselves, so calling it again adds only
// what is missing.
void QNV18Content::restore() {
    Game* g = game();
    if (g == nullptr || !enabled(*g)) {
        return;
    }
    for (const Site& s : sites()) {
        if (roots.contains(std::string(s.key))) {
            if (s.key == "karnak") {
                open_gate(*g);
            }
            spawn_site(*g, s);
        }
    }
    spawn_present(*g);
}

// Ignores a task that is not a contract or is not at stage 1, so touching a delivery point before
// accepting or after the reward has no effect.
void QNV18Content::delivery(const std::string& task) {
    Game* g = game();
    if (g == nullptr || !enabled(*g) || contract(task) == nullptr || stage(*g, task) != 1) {
        return;
    }
    if (task == "bank") {
        Variant& rec = g->state["v18_quests"]["bank"];
        // A second touch of the case must not raise the alarm or save again.
        if (engine::bool_field(rec, "cargo")) {
            return;
        }
        rec["cargo"] = true;
        g->sound("Alert");
        g->say("ALARMĂ • Învinge cei trei adversari și evadează la contactul de la recepție.");
        g->save_game(false);
        // Must follow the cargo flag, because spawn_present reads it to decide whether the guards
        // come.
        restore();
    } else if (task == "medicine" || task == "factory") {
        // These two contracts are claimed at the drop point itself, which is why dialogue gives
        // them no hand-in button.
        claim(*g, task);
    }
}

// Builds the modal from the current state. The accept and hand-in buttons act and then call this
// method again, so the rows and buttons show the new stage.
void QNV18Content::dialogue(const std::string& id) {
    Game* g = game();
    QNUI* ui = g != nullptr ? dynamic_cast<QNUI*>(g->ui.get()) : nullptr;
    if (ui == nullptr || era_of(id) < 0) {
        return;
    }
    ui->open_modal(title_of(id), "MISIUNE INDIVIDUALĂ • progresul campaniei rămâne solo", "v18_quest");
    ui->item_row("quest", "OBIECTIV", objective(id));
    ui->item_row("coins", "RECOMPENSĂ",
                 site(id) != nullptr ? "Monede + experiență + echipament Legendary" : "Monede + experiență");
    ui->item_row("trophy", "PROGRES", progress(*g, id));
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    if (!enabled(*g)) {
        ui->label(rows,
                  "În multiplayer poți participa doar la întâlnirile RAID selectate; această misiune rămâne solo.", 18);
        return;
    }
    const int64_t at = stage(*g, id);
    if (at == 0) {
        ui->button(
            rows, "ACCEPTĂ MISIUNEA",
            [this, id] {
                if (Game* game = this->game()) {
                    accept(*game, id);
                }
                dialogue(id);
            },
            MAIN_BUTTON, true);
        return;
    }
    if (at != 1) {
        return;
    }
    if (id != "medicine" && id != "factory") {
        engine::Button* hand_in = ui->button(
            rows, "PREDARE ȘI RECOMPENSĂ",
            [this, id] {
                if (Game* game = this->game()) {
                    claim(*game, id);
                }
                dialogue(id);
            },
            MAIN_BUTTON, true);
        // Decided when the modal is built; an objective met while it is open shows after the next
        // opening.
        hand_in->set_disabled(!finished(*g, id));
    }
    ui->button(
        rows, "URMĂREȘTE OBIECTIVUL",
        [g, ui, id] {
            g->state["v18_tracking"] = id;
            g->save_game(false);
            ui->clear_modal();
        },
        TRACK_BUTTON);
}

// Picks the most specific point for the tracked mission: a drop point or the bank case first, then
// a missing seal, then the boss, and last the mission's own marker. There is no point when
// missions are disabled or the tracked id is unknown or belongs to another era.
std::optional<glm::vec3> QNV18Content::target() const {
    Game* g = game();
    if (g == nullptr || !enabled(*g)) {
        return std::nullopt;
    }
    const std::string id = engine::text_field(g->state, "v18_tracking");
    if (era_of(id) < 0 || era_of(id) != eras::current(g->state)) {
        return std::nullopt;
    }
    const auto marked = [this](const std::string& key) -> std::optional<glm::vec3> {
        const auto found = markers.find(key);
        if (found == markers.end() || found->second.get() == nullptr) {
            return std::nullopt;
        }
        return found->second->global_position();
    };
    const bool under_way = stage(*g, id) == 1;
    if (under_way && id == "medicine") {
        return marked("medicine_drop");
    }
    if (under_way && id == "factory") {
        return marked("factory_drop");
    }
    if (under_way && id == "bank" && !engine::bool_field(q(*g, "bank"), "cargo")) {
        return marked("bank_case");
    }
    const Site* s = site(id);
    if (under_way && s != nullptr && roots.contains(id) && !finished(*g, id)) {
        if (id == "karnak" && seals(*g) < 3) {
            const Variant& taken = engine::field(q(*g, "karnak"), "seals");
            // Takes the lowest seal not yet collected: with seals 0 and 2 taken, it points to
            // seal_1.
            for (int64_t i = 0; i < 3; ++i) {
                if (!records::holds_number(taken, i)) {
                    return marked("seal_" + std::to_string(i));
                }
            }
        }
        return boss_spot(*s);
    }
    // Reached before acceptance, after the objective is met, and for contracts without a special
    // point, such as the bank once the cargo is taken, so the player is led back to the marker
    // under the mission's id.
    return marked(id);
}

void QNV18Content::_process(double delta) {
    Game* g = game();
    if (g == nullptr || !g->started) {
        return;
    }
    clock_ += delta;
    if (clock_ < FRAME_PERIOD) {
        return;
    }
    // Reset to zero rather than reduced by the period, so one long frame causes a single pass.
    // Frames of 0.4 s add up to 0.4, 0.8 and 1.2, and the third one runs the checks.
    clock_ = 0.0;
    show_near_roots();
    open_gate(*g);
}

// Hides site roots beyond the range to the player. Only visibility changes: the nodes stay in
// roots, and positions read from them remain valid.
void QNV18Content::show_near_roots() {
    if (world_ == nullptr || world_->player.get() == nullptr) {
        return;
    }
    const glm::vec3 at = world_->player->global_position();
    for (auto& [key, root] : roots) {
        if (engine::Node3D* node = root.get()) {
            node->set_visible(glm::distance(node->global_position(), at) <= ROOT_SHOW_RANGE_M);
        }
    }
}
