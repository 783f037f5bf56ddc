// QNV8World — the fair stalls, the archivist, the relic markers and the guards.
#include "game/quests/v8_world.h"

#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic_world.h"
#include "game/geometry/visual.h"
#include "game/items/economy.h"
#include "game/quests/v8_boss.h"
#include "game/scenery/detail.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// Sets up the fair in the world's zone: stalls in every era passed to setup, and in era 1 also the
// archivist, the relic markers and the guards. What the player can use is also entered in the
// world's interactables, with a type that tells the kinds apart. The mission step kept by
// QNEconomy steers the rest: a marker shows at step 1, and at step 2 the guards are called up.
// Guards can be asked for repeatedly, because those dead or still living are passed over.
constexpr const char* TITLE_COLOR = "ffdb8f";
constexpr const char* WOOD = "7a5433";
constexpr const char* CLOTH = "b84a3a";
constexpr const char* CONE_COLOR = "ffd28b";
constexpr const char* RELIC_LABEL = "ffe4aa";
constexpr int LABEL_SIZE = 20;
// Guards stand in a row this far apart, this far behind the relic, this far above the ground.
constexpr float GUARD_SPACING = 5.0f;
constexpr float GUARD_BACK = 6.0f;
constexpr float GUARD_LIFT = 0.3f;

Game* game_of(QNWorld* w) {
    return w != nullptr ? engine::find<Game>(*w) : nullptr;
}

bool living(const QNWorld& w, const std::string& id) {
    for (const auto& ref : w.enemies) {
        const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
        // A creature that is dead or waiting for deletion no longer counts, even though the list
        // still refers to it.
        if (creature != nullptr && creature->id == id && !creature->dead && !creature->is_queued_for_deletion()) {
            return true;
        }
    }
    return false;
}

// The guardian enters the zone as the world's spawn would make a creature: registered, provoked, an enemy.
void spawn_guardian(QNWorld& w, const std::string& kind, const std::string& id, const glm::vec3& at) {
    // Done by hand because the guardian needs its own class, QNV8Boss; the other guards go through
    // the world's spawn_creature.
    w.spawn_registry[id] = Variant{{"kind", kind}, {"pos", engine::from_vec3(at)}, {"event", -1}};
    auto made = std::make_unique<QNV8Boss>();
    made->name = "Creature_" + id;
    // Kind, id, aggro and position are filled in before the zone takes the node over, so they are
    // in place when its _ready runs.
    made->kind = kind;
    made->id = id;
    made->aggro = true;
    made->set_position(at);
    // The zone owns the creature; the enemies list only gets a reference to it.
    w.enemies.emplace_back(w.zone->add(std::move(made)));
}

} // namespace

void QNV8World::attach(QNWorld& world, int era_index) {
    w = &world;
    era = era_index;
}

void QNV8World::setup(QNWorld& world, int era_index) {
    // Must come first, as the steps below work through w and era.
    attach(world, era_index);
    relics.clear();
    if (Game* game = game_of(w)) {
        QNEconomy::ensure(*game);
    }
    // Clears the stored positions before the stalls and markers below ask for places in this
    // world.
    QNEconomy::clear_positions();
    for (int i = 0; i < 3; ++i) {
        stall(i);
    }
    if (era != 1) {
        return;
    }
    archivist();
    for (int64_t i = 0; i < QNEconomy::MISSIONS; ++i) {
        marker(i);
    }
    refresh_quests();
}

void QNV8World::stall(int index) {
    if (w == nullptr || w->zone == nullptr) {
        return;
    }
    // The wished places are x -12, -3 and 6 at z 29; open_ground has the last word on where the
    // stall stands.
    const glm::vec3 at = QNEconomy::open_ground(*w, {-12.0f + 9.0f * static_cast<float>(index), 0.0f, 29.0f}, 2.0);
    auto* booth = w->zone->add_new<engine::Node3D>("V8Stall_" + std::to_string(index));
    booth->set_position(at);
    for (const float x : {-2.0f, 2.0f}) {
        for (const float z : {-1.5f, 1.5f}) {
            QNVisual::box(booth, {x, 1.5f, z}, {0.16f, 3.0f, 0.16f}, Color::hex(WOOD));
        }
    }
    QNVisual::box(booth, {0.0f, 3.05f, 0.0f}, {5.0f, 0.12f, 4.0f}, Color::hex(CLOTH));
    QNVisual::box(booth, {0.0f, 0.7f, 0.9f}, {3.0f, 0.1f, 1.2f}, Color::hex(WOOD));
    QNVisual::box(booth, {0.0f, 0.35f, 0.9f}, {3.0f, 0.7f, 0.12f}, Color::hex(WOOD));
    QNMagicWorld::icon(booth, std::string(STALL_ICONS[static_cast<size_t>(index)]), {0.0f, 2.3f, 0.0f});
    // The first stall bears the fair's name for the era, clamped so that another era still finds
    // an entry; the other two have fixed names.
    const std::string title = std::string(index == 0 ? FAIR_NAMES[static_cast<size_t>(std::clamp(era, 0, 2))]
                                                     : STALL_NAMES[static_cast<size_t>(index)]);
    QNVisual::label(booth, title, {0.0f, 3.8f, 0.0f}, Color::hex(TITLE_COLOR), LABEL_SIZE);
    w->interactables.push_back({engine::NodeRef<engine::Node3D>(booth),
                                Variant{{"type", "v8_shop"},
                                        {"shop", index},
                                        {"title", title},
                                        {"text", std::string(STALL_TEXTS[static_cast<size_t>(index)])}}});
}

void QNV8World::archivist() {
    const LocalNpcRecord& row =
        QNDetail::local_npc(*w, std::string(ARCHIVIST), QNEconomy::guide_position(*w), "", false);
    // Overwrites the newest interactable, so this has to follow the local_npc call directly,
    // before another entry is pushed.
    if (!w->interactables.empty()) {
        w->interactables.back().data = Variant{{"type", "v8_guide"}, {"text", std::string(GUIDE_TEXT)}};
    }
    QNMagicWorld::icon(row.node.get(), "portal_key", {0.0f, 2.8f, 0.0f});
}

void QNV8World::marker(int64_t index) {
    if (w->zone == nullptr) {
        return;
    }
    const std::string relic = engine::text_field(QNEconomy::mission(index), "relic");
    auto* node = w->zone->add_new<engine::Node3D>("V8Relic_" + std::to_string(index));
    node->set_position(QNEconomy::quest_position(*w, index));
    QNVisual::mesh(node, "cone", {0.0f, 0.75f, 0.0f}, {0.7f, 1.5f, 0.7f}, Color::hex(CONE_COLOR), 1.2f);
    QNMagicWorld::icon(node, "portal_key", {0.0f, 2.0f, 0.0f});
    QNVisual::label(node, relic, {0.0f, 2.6f, 0.0f}, Color::hex(RELIC_LABEL), LABEL_SIZE);
    // Markers are made in mission order, and refresh_quests relies on it: entry i stands for
    // mission i.
    relics.emplace_back(node);
    w->interactables.push_back(
        {engine::NodeRef<engine::Node3D>(node),
         Variant{{"type", "v8_relic"}, {"index", index}, {"text", std::string(RELIC_TEXT) + relic}}});
    // A mission already at step 2 when the world is built needs its guards put back, since its
    // relic has been taken earlier.
    if (const Game* game = game_of(w); game != nullptr && QNEconomy::step(game->state, index) == 2) {
        spawn_guards(index);
    }
}

void QNV8World::refresh_quests() {
    const Game* game = game_of(w);
    for (size_t i = 0; i < relics.size(); ++i) {
        if (engine::Node3D* node = relics[i].get()) {
            // Without a game every marker is hidden, as no step can be read.
            node->set_visible(game != nullptr && QNEconomy::step(game->state, static_cast<int64_t>(i)) == 1);
        }
    }
}

void QNV8World::spawn_guards(int64_t index) {
    Game* game = game_of(w);
    if (era != 1 || game == nullptr || w->zone == nullptr) {
        return;
    }
    const Variant& row = QNEconomy::mission(index);
    const std::string kind = engine::text_field(row, "kind");
    const glm::vec3 relic = QNEconomy::quest_position(*w, index);
    for (int64_t j = 0; j < engine::int_field(row, "count"); ++j) {
        const std::string id = QNEconomy::guard_id(index, j);
        // The id depends only on mission and place in the row, so a guard recorded as dead in the
        // game state stays dead, and a second call makes no doubles.
        if (records::holds(engine::field(game->state, "dead"), id) || living(*w, id)) {
            continue;
        }
        // Guards 0, 1 and 2 stand at x -4, 1 and 6 from the relic, all 6 behind it on z.
        const glm::vec3 spot = relic + glm::vec3(-4.0f + GUARD_SPACING * static_cast<float>(j), 0.0f, -GUARD_BACK);
        // The lift is added after the search for open ground, so that the search cannot undo it.
        const glm::vec3 at = QNEconomy::open_ground(*w, spot, 2.0) + glm::vec3(0.0f, GUARD_LIFT, 0.0f);
        // The last mission's guard is the boss; its spawn sets aggro itself, while the others get
        // it here if a creature came back.
        if (index == QNEconomy::MISSIONS - 1) {
            spawn_guardian(*w, kind, id, at);
        } else if (auto* guard = dynamic_cast<QNCreature*>(w->spawn_creature(kind, id, at, -1, true))) {
            guard->aggro = true;
        }
    }
}
