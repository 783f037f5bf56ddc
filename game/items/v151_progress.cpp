#include "game/items/v151_progress.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/scene3d/node3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/creatures/v22_progress.h"
#include "game/districts/v151_egypt_standin.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/quests/expansion.h"
#include "game/ui/ui.h"
#include "game/world/grounding.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

constexpr int RELICS = 3;
constexpr int MUMMIES = 4;
constexpr int CRYSTAL_GROUPS = 4;
constexpr int FLASK_CACHES = 3;
constexpr int CRYSTAL_AMOUNT = 4;
constexpr int FLASK_AMOUNT = 2;
constexpr int TREASURE_FLASKS = 3;
constexpr int TREASURE_CRYSTALS = 3;
constexpr int64_t TREASURE_COINS = 180;
constexpr int STARTING_FLASKS = 3;
constexpr int BREWED_FLASKS = 2;
constexpr const char* FLASK = "mana_flask";
constexpr const char* COLLECTIBLE = "v151_collectible";
constexpr const char* RELIC_COLOUR = "efd077";
constexpr const char* FLASK_COLOUR = "b282ed";
constexpr const char* FLASK_TEXT_COLOUR = "c798ff";
constexpr glm::vec3 SARCOPHAGUS_OFFSET{0.0f, 0.2f, 2.0f};

bool flagged(const Variant& state, const std::string& flag) {
    return engine::bool_field(engine::field(state, "flags"), flag);
}

bool in_local_arena(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return arena != nullptr && arena->local_active;
}

// An unowned companion's refusal, or "" when it may join.
std::string adoption_refusal(Game& game, const std::string& kind) {
    const int era = eras::current(game.state);
    const int home = QNV151Progress::ERAS.at(static_cast<size_t>(QNV151Progress::pet_index(kind)));
    if (era != home && !(kind == "dog" && era == eras::INDUSTRIAL)) {
        return QNV151Progress::ERA_TEXT;
    }
    if (!game.pay(QNV151Progress::pet_cost(kind))) {
        return QNV151Progress::RELICS_TEXT;
    }
    return "";
}

// A rift record of a save, repaired; none when it cannot be kept.
std::optional<Variant> repaired_rift(const Variant& row) {
    if (!row.is_object() || !engine::field(row, "id").is_string()) {
        return std::nullopt;
    }
    const Variant& at = engine::field(row, "position");
    if (!at.is_array() || at.size() != 3) {
        return std::nullopt;
    }
    Variant position = Variant::array();
    for (size_t i = 0; i < 3; ++i) {
        const double v = engine::to_float(at[i], NAN);
        if (!std::isfinite(v)) {
            return std::nullopt;
        }
        position.push_back(v);
    }
    const Variant& label = engine::field(row, "label");
    return Variant{{"id", engine::to_text(engine::field(row, "id"))},
                   {"dest", engine::clamped_int(engine::field(row, "dest"), 0, eras::LAST, 0)},
                   {"position", position},
                   {"label", label.is_null() ? QNV151Progress::DEFAULT_LABEL : engine::to_text(label)}};
}

void repair_rifts(Variant& state) {
    const Variant& old = engine::field(state, "v151_rifts");
    Variant rifts = Variant::object();
    if (old.is_object()) {
        for (const auto& [era, rows] : old.items()) {
            const bool known = era.size() == 1 && era[0] >= '0' && era[0] <= '0' + eras::LAST;
            if (!known || !rows.is_array()) {
                continue;
            }
            Variant kept = Variant::array();
            for (const Variant& row : rows) {
                if (auto fixed = repaired_rift(row)) {
                    kept.push_back(*fixed);
                }
            }
            rifts[era] = kept;
        }
    }
    state["v151_rifts"] = rifts;
}

void repair_companions(Variant& state) {
    Variant kept = Variant::array();
    const Variant& owned = engine::field(state, "companions");
    if (owned.is_array()) {
        for (const Variant& kind : owned) {
            const std::string text = engine::to_text(kind);
            const bool valid = QNV151Progress::is_pet(text) || text == QNV151Progress::GUNSLINGER;
            if (kind.is_string() && valid && !records::holds(kept, text)) {
                kept.push_back(text);
            }
        }
    }
    state["companions"] = kept;
    if (!records::holds(kept, engine::text_field(state, "companion"))) {
        state["companion"] = "";
    }
}

bool counted_item(const std::string& id) {
    return id.starts_with("secret_") || id.starts_with("crystal_") || id == FLASK;
}

glm::vec3 grounded(QNWorld& world, float x, float z) {
    engine::SceneTree* tree = world.get_tree();
    if (tree == nullptr) {
        return {x, 0.0f, z};
    }
    return {x, static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z)), z};
}

// The first free standing point of the rings around the map origin.
std::optional<glm::vec3> free_center(QNWorld& world) {
    engine::SceneTree* tree = world.get_tree();
    if (tree == nullptr) {
        return std::nullopt;
    }
    for (int ring = 0; ring < QNV151Progress::CENTER_RINGS; ++ring) {
        const float radius = QNV151Progress::CENTER_RING_STEP * static_cast<float>(ring);
        const int probes = ring == 0 ? 1 : QNV151Progress::CENTER_PROBES;
        for (int i = 0; i < probes; ++i) {
            const float angle = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / QNV151Progress::CENTER_PROBES;
            glm::vec3 p = grounded(world, radius * std::cos(angle), radius * std::sin(angle));
            p.y += QNV151Progress::CENTER_LIFT;
            if (!QNWaters::is_wet(*tree, glm::dvec3(p), 0.0) && QNGrounding::capsule_clear(world, p) &&
                QNGrounding::supported(world, p)) {
                return p;
            }
        }
    }
    return std::nullopt;
}

void remove_entry(QNWorld& world, const std::string& id) {
    auto& list = world.interactables;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (engine::text_field(it->data, "type") == COLLECTIBLE && engine::text_field(it->data, "id") == id) {
            if (engine::Node3D* node = it->node.get()) {
                node->queue_free();
            }
            list.erase(it);
            break;
        }
    }
    world.clear_nearest();
}

} // namespace

void QNV151Progress::ensure(Game& game) {
    repair_rifts(game.state);
    if (!flagged(game.state, "v151_supplies")) {
        engine::add_clamped(records::object_at(game.state, "inventory"), FLASK, STARTING_FLASKS, 0,
                            records::MAX_ITEM_COUNT);
        records::object_at(game.state, "flags")["v151_supplies"] = true;
    }
    Variant& inventory = records::object_at(game.state, "inventory");
    const Variant& items = engine::field(game.data, "items");
    if (items.is_object()) {
        for (const auto& [id, row] : items.items()) {
            if (counted_item(id)) {
                inventory[id] = std::max<int64_t>(records::held(game.state, id), 0);
            }
        }
    }
    repair_companions(game.state);
}

int QNV151Progress::pet_index(const std::string& kind) {
    const auto* at = std::find_if(PETS.begin(), PETS.end(), [&kind](const char* pet) { return kind == pet; });
    return at == PETS.end() ? -1 : static_cast<int>(at - PETS.begin());
}

bool QNV151Progress::is_pet(const std::string& kind) {
    return pet_index(kind) >= 0;
}

std::string QNV151Progress::pet_name(const std::string& kind) {
    const int i = pet_index(kind);
    return i < 0 ? kind : PET_NAMES.at(static_cast<size_t>(i));
}

std::string QNV151Progress::relic(const std::string& kind, int n) {
    return "secret_" + kind + "_" + std::to_string(n);
}

Variant QNV151Progress::pet_cost(const std::string& kind) {
    Variant cost = Variant::object();
    for (int n = 0; n < RELICS; ++n) {
        cost[relic(kind, n)] = 1;
    }
    return cost;
}

bool QNV151Progress::adopt(Game& game, const std::string& kind) {
    if (!is_pet(kind) || game_context::connected(game) || in_local_arena(game)) {
        return false;
    }
    if (!records::holds(records::list_at(game.state, "companions"), kind)) {
        if (const std::string refusal = adoption_refusal(game, kind); !refusal.empty()) {
            game.say(refusal);
            return false;
        }
        records::list_at(game.state, "companions").push_back(kind);
    }
    game.state["companion"] = kind;
    if (QNWorld* world = QNWorld::of(game)) {
        QNExpansion::spawn_companion(*world);
    }
    game.save_game(false);
    game.changed.emit();
    return true;
}

void QNV151Progress::pet_menu(QNUI& ui) {
    ui.show_companions();
}

bool QNV151Progress::use_flask(Game& game) {
    if (in_local_arena(game)) {
        return false;
    }
    if (game_context::connected(game)) {
        return QNV22Progress::mana(game);
    }
    const double mana = engine::float_field(game.state, "mana");
    if (records::held(game.state, FLASK) <= 0 || mana >= FULL_MANA) {
        return false;
    }
    game.pay(Variant{{FLASK, 1}});
    game.state["mana"] = std::min(FULL_MANA, mana + FLASK_MANA);
    game.save_game(false);
    game.changed.emit();
    game.say(FLASK_TEXT, FLASK_TEXT_COLOUR);
    return true;
}

bool QNV151Progress::brew(Game& game) {
    if (in_local_arena(game)) {
        return false;
    }
    if (game_context::connected(game)) {
        auto* ledger = engine::find<Ledger>(game);
        return ledger != nullptr && ledger->request("v22_brew");
    }
    if (!game.pay(Variant{{"herb", 2}, {"crystal", 1}})) {
        game.say(BREW_TEXT);
        return false;
    }
    game.add_item(FLASK, BREWED_FLASKS);
    game.save_game(false);
    return true;
}

Variant QNV151Progress::lesson_cost(int count) {
    if (count <= 0) {
        return Variant::object();
    }
    return Variant{{COLORS[static_cast<size_t>(count - 1) % COLORS.size()], 2}};
}

std::string QNV151Progress::cost_text(const Game& game, const Variant& cost) {
    std::string text;
    if (cost.is_object()) {
        for (const auto& [id, count] : cost.items()) {
            text += (text.empty() ? "" : ", ") + std::to_string(engine::to_int(count)) + " × " + game.item_name(id);
        }
    }
    return text.empty() ? FREE_TEXT : text;
}

std::string QNV151Progress::rift_id(int era, int dest, const glm::vec3& at) {
    return std::to_string(era) + "_" + std::to_string(dest) + "_" + std::to_string(std::lround(at.x)) + "_" +
           std::to_string(std::lround(at.z));
}

void QNV151Progress::remember(Game& game, int era, int dest, const glm::vec3& at, const std::string& label) {
    Variant& rows = records::list_at(records::object_at(game.state, "v151_rifts"), std::to_string(era));
    const std::string id = rift_id(era, dest, at);
    for (const Variant& row : rows) {
        if (engine::text_field(row, "id") == id) {
            return;
        }
    }
    rows.push_back(Variant{{"id", id}, {"dest", dest}, {"position", engine::from_vec3(at)}, {"label", label}});
}

void QNV151Progress::record_crossing(QNWorld& world, int from, int to) {
    Game* game = game_context::game_of(world);
    if (game == nullptr) {
        return;
    }
    const Variant& names = engine::field(game->data, "eras");
    const std::string label = names.is_array() && to >= 0 && static_cast<size_t>(to) < names.size()
                                  ? engine::to_text(names[static_cast<size_t>(to)], DEFAULT_LABEL)
                                  : DEFAULT_LABEL;
    for (const NodeEntry& entry : world.interactables) {
        const engine::Node3D* node = entry.node.get();
        if (node != nullptr && engine::text_field(entry.data, "type") == "rift" &&
            engine::int_field(entry.data, "dest", -1) == to) {
            remember(*game, from, to, node->global_position(), label);
        }
    }
}

void QNV151Progress::record_arrival(QNWorld& world, int from) {
    if (const Game* game = game_context::game_of(world)) {
        record_crossing(world, eras::current(game->state), from);
    }
}

bool QNV151Progress::reset_center() {
    Game* game = game_context::game_of(*this);
    QNWorld* world = QNWorld::of(*this);
    if (game == nullptr || world == nullptr) {
        return false;
    }
    if (in_local_arena(*game)) {
        game->say(ARENA_CENTER_TEXT);
        return false;
    }
    if (game_context::connected(*game)) {
        if (auto* network = engine::find<V7Network>(*game)) {
            network->request_center_recovery();
        }
        return true;
    }
    QNPlayer* player = world->player.get();
    const std::optional<glm::vec3> spot = player != nullptr ? free_center(*world) : std::nullopt;
    if (!spot) {
        game->say(CENTER_BUSY_TEXT);
        return false;
    }
    player->set_position(*spot);
    player->force_update_transform();
    player->velocity = glm::vec3(0.0f);
    player->mantle_time = 0.0f;
    player->invulnerable = std::max(player->invulnerable, CENTER_IMMUNITY);
    player->safe_position = *spot;
    player->camera_ready = false;
    game->save_game(false);
    game->changed.emit();
    game->say(CENTER_TEXT);
    return true;
}

void QNV151Progress::setup(QNWorld& world) {
    Game* game = game_context::game_of(world);
    if (game == nullptr) {
        return;
    }
    ensure(*game);
    const int era = eras::current(game->state);
    for (size_t i = 0; i < PETS.size(); ++i) {
        if (ERAS[i] != era) {
            continue;
        }
        for (int n = 0; n < RELICS; ++n) {
            const auto& spot = SECRET_PLACES[i][static_cast<size_t>(n)];
            pickup(relic(PETS[i], n), {static_cast<float>(spot[0]), 0.0f, static_cast<float>(spot[1])}, 1,
                   engine::Color::hex(RELIC_COLOUR));
        }
    }
    for (int g = 0; g < CRYSTAL_GROUPS; ++g) {
        for (size_t c = 0; c < COLORS.size(); ++c) {
            const glm::vec3 at{static_cast<float>(-48 + 21 * static_cast<int>(c) - 19 * g), 0.0f,
                               static_cast<float>(19 + 30 * g)};
            pickup(COLORS[c], at, CRYSTAL_AMOUNT, engine::Color::hex(TINTS[c]),
                   "crystal_" + std::to_string(g) + "_" + std::to_string(c));
        }
    }
    for (int j = 0; j < FLASK_CACHES; ++j) {
        pickup(FLASK, {static_cast<float>(-22 + 43 * j), 0.0f, static_cast<float>(54 + 22 * j)}, FLASK_AMOUNT,
               engine::Color::hex(FLASK_COLOUR), "flask_" + std::to_string(j));
    }
    if (era == eras::ANCIENT) {
        for (int j = 0; j < MUMMIES; ++j) {
            const glm::vec3 offset{j % 2 == 0 ? -6.0f : 6.0f, 0.35f, j < 2 ? -5.0f : 5.0f};
            world.spawn_creature("mummy", "v151_mummy_" + std::to_string(j), QNV151Egypt::CENTER + offset);
        }
    }
}

void QNV151Progress::pickup(const std::string& item, const glm::vec3& at, int amount, const engine::Color& color,
                            const std::string& suffix) {
    Game* game = game_context::game_of(*this);
    QNWorld* world = QNWorld::of(*this);
    engine::Node3D* zone = world != nullptr ? world->zone.get() : nullptr;
    if (game == nullptr || zone == nullptr) {
        return;
    }
    const std::string id =
        suffix.empty() ? item : "v151_pick_" + std::to_string(eras::current(game->state)) + "_" + suffix;
    if (flagged(game->state, id)) {
        return;
    }
    auto* node = zone->add_new<engine::Node3D>("V151Pickup_" + id);
    node->set_position(grounded(*world, at.x, at.z));
    QNVisual::mesh(node, "cylinder", {0.0f, 0.12f, 0.0f}, {0.7f, 0.24f, 0.7f}, engine::Color::hex("e8e2d4"));
    if (item == FLASK) {
        QNVisual::mesh(node, "sphere", {0.0f, 0.5f, 0.0f}, {0.36f, 0.42f, 0.36f}, color, 0.6f, 0.75f);
        QNVisual::mesh(node, "cylinder", {0.0f, 0.78f, 0.0f}, {0.12f, 0.16f, 0.12f}, engine::Color::hex("9a6b3f"));
    } else {
        QNVisual::mesh(node, "cone", {0.0f, 0.6f, 0.0f}, {0.34f, 0.7f, 0.34f}, color, 0.8f);
    }
    const std::string name = game->item_name(item);
    QNVisual::label(node, name, {0.0f, 1.35f, 0.0f}, color);
    placed[id] = Variant{{"item", item}, {"amount", amount}};
    world->interactables.push_back({engine::NodeRef<engine::Node3D>(node),
                                    Variant{{"type", COLLECTIBLE}, {"id", id}, {"text", "Colectează • " + name}}});
}

bool QNV151Progress::collect(const std::string& id) {
    Game* game = game_context::game_of(*this);
    QNWorld* world = QNWorld::of(*this);
    if (game == nullptr || world == nullptr || game_context::connected(*game) || !placed.contains(id) ||
        flagged(game->state, id)) {
        return false;
    }
    const QNPlayer* player = world->player.get();
    const engine::Node3D* cache = nullptr;
    for (const NodeEntry& entry : world->interactables) {
        if (engine::text_field(entry.data, "type") == COLLECTIBLE && engine::text_field(entry.data, "id") == id) {
            cache = entry.node.get();
        }
    }
    if (player == nullptr || cache == nullptr ||
        glm::distance(player->global_position(), cache->global_position()) > COLLECT_REACH) {
        return false;
    }
    records::object_at(game->state, "flags")[id] = true;
    const Variant& row = placed[id];
    game->add_item(engine::text_field(row, "item"),
                   engine::clamped_int(engine::field(row, "amount"), 1, records::MAX_ITEM_COUNT, 1));
    placed.erase(id);
    game->save_game(false);
    game->sound("Gather");
    remove_entry(*world, id);
    return true;
}

bool QNV151Progress::sarcophagus() {
    Game* game = game_context::game_of(*this);
    QNWorld* world = QNWorld::of(*this);
    const QNPlayer* player = world != nullptr ? world->player.get() : nullptr;
    if (game == nullptr || player == nullptr || game_context::connected(*game) ||
        glm::distance(player->global_position(), QNV151Egypt::CENTER + SARCOPHAGUS_OFFSET) > SARCOPHAGUS_REACH) {
        return false;
    }
    const Variant& dead = engine::field(game->state, "dead");
    for (int j = 0; j < MUMMIES; ++j) {
        if (!records::holds(dead, "v151_mummy_" + std::to_string(j))) {
            game->say(MUMMIES_TEXT);
            return false;
        }
    }
    if (flagged(game->state, "v151_sarcophagus")) {
        game->say(EMPTIED_TEXT);
        return false;
    }
    records::object_at(game->state, "flags")["v151_sarcophagus"] = true;
    game->add_item(FLASK, TREASURE_FLASKS);
    for (const char* colour : COLORS) {
        game->add_item(colour, TREASURE_CRYSTALS);
    }
    engine::add_clamped(game->state, "coins", TREASURE_COINS, 0, records::MAX_COINS);
    game->save_game(false);
    game->say(TREASURE_TEXT);
    return true;
}
