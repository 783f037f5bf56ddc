// Stand-in: QNV151Progress — the save hook's rift records, the pets' adoption, the placed collectibles and the
// lesson costs.
#include "game/items/v151_progress_standin.h"

#include <algorithm>
#include <array>

#include "engine/scene3d/node3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/quests/expansion_standin.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

namespace {

constexpr int RELICS = 3;
constexpr int LAST_ERA = 5;
constexpr glm::vec3 RELIC_SIZE{0.5f, 0.5f, 0.5f};
constexpr float RELIC_LIFT = 0.6f;
constexpr float RELIC_GLOW = 0.8f;

// Comparing with a std::string matches the kind by its characters, not by pointer. The index also
// addresses PET_ERAS, so both arrays must keep the same order: "tiger" gives 1, whose era is 3.
int pet_index(const std::string& kind) {
    const auto* at = std::find(QNV151Progress::PETS.begin(), QNV151Progress::PETS.end(), kind);
    return at == QNV151Progress::PETS.end() ? -1 : static_cast<int>(at - QNV151Progress::PETS.begin());
}

// A game without an arena node counts as being outside a match.
bool in_local_arena(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return arena != nullptr && arena->local_active;
}

// An unowned pet's refusal, or "" when it may join.
std::string adoption_refusal(const Game& game, const std::string& kind) {
    const int era = eras::current(game.state);
    // The kind must already have passed is_pet. For an unknown one pet_index gives -1, which turns
    // into a huge size_t and makes at() throw.
    const int home = QNV151Progress::PET_ERAS.at(static_cast<size_t>(pet_index(kind)));
    // A raptor can only join in era 0, while the dog, at home in era 4, is also accepted in era 5.
    if (era != home && !(kind == "dog" && era == LAST_ERA)) {
        return QNV151Progress::ERA_TEXT;
    }
    // Each of the three relics must be held at least once, so several copies of one do not stand
    // in for another. They are only checked here, not taken.
    for (int j = 0; j < RELICS; ++j) {
        if (records::held(game.state, QNV151Progress::relic(kind, j)) <= 0) {
            return QNV151Progress::RELICS_TEXT;
        }
    }
    return "";
}

} // namespace

void QNV151Progress::ensure(Game& game) {
    records::ensure_key(game.state, "v151_rifts", engine::Variant::object());
}

bool QNV151Progress::is_pet(const std::string& kind) {
    return pet_index(kind) >= 0;
}

std::string QNV151Progress::pet_name(const std::string& kind) {
    return engine::text_field(PET_NAMES, kind, kind);
}

std::string QNV151Progress::relic(const std::string& kind, int j) {
    return "secret_" + kind + "_" + std::to_string(j);
}

bool QNV151Progress::adopt(Game& game, const std::string& kind) {
    // is_pet comes first because adoption_refusal relies on a known kind. These three refusals are
    // silent, unlike the era and relic ones, which are spoken.
    if (!is_pet(kind) || game_context::connected(game) || in_local_arena(game)) {
        return false;
    }
    engine::Variant& owned = records::list_at(game.state, "companions");
    // A pet already in the list skips the era and relic checks and is not added a second time, so
    // choosing it again only changes the active companion.
    if (!records::holds(owned, kind)) {
        if (const std::string refusal = adoption_refusal(game, kind); !refusal.empty()) {
            game.say(refusal);
            return false;
        }
        owned.push_back(kind);
    }
    // The choice is stored before the spawn and the save, so that both run with the new companion
    // in the state. Without a world only the spawn is skipped.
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

engine::Variant QNV151Progress::lesson_cost(int lesson) {
    static constexpr std::array<const char*, 3> COLOURS{"crystal_red", "crystal_blue", "crystal_green"};
    // Lessons below 2 are free, and this test also keeps the subtraction below from going negative
    // before the cast. Lesson 2 costs red, 3 blue, 4 green, and 5 is red again because (5 - 2) % 3
    // is 0.
    if (lesson < 2) {
        return engine::Variant::object();
    }
    return engine::Variant{{COLOURS[static_cast<size_t>(lesson - 2) % COLOURS.size()], 2}};
}

std::string QNV151Progress::cost_text(const Game& game, const engine::Variant& cost) {
    std::string text;
    if (!cost.is_object()) {
        return text;
    }
    for (const auto& [id, count] : cost.items()) {
        // The separator is added only once some text exists, so the result has no leading comma.
        // An item without a name in the game data is shown by its id.
        text += (text.empty() ? "" : ", ") + std::to_string(engine::to_int(count)) + " × " +
                engine::text_field(engine::field(game.data, "items"), id, id);
    }
    return text;
}

void QNV151Progress::pickup(const std::string& item, const glm::vec3& position, int amount,
                            const engine::Color& color) {
    // Recorded before any check, so a call that places nothing still leaves its trace.
    standin_record(calls, "pickup:" + item);
    const Game* game = game_context::game_of(*this);
    QNWorld* world = QNWorld::of(*this);
    engine::Node3D* zone = world != nullptr ? world->zone.get() : nullptr;
    if (game == nullptr || zone == nullptr || records::held(game->state, item) > 0) {
        return;
    }
    auto* node = zone->add_new<engine::Node3D>("V151Pickup_" + item);
    node->set_position(position);
    QNVisual::mesh(node, "sphere", {0.0f, RELIC_LIFT, 0.0f}, RELIC_SIZE, color, RELIC_GLOW);
    // The amount is kept as given and brought into range only when collected. This entry is also
    // what allows collect to hand the item out.
    placed_[item] = amount;
    world->interactables.push_back(
        {engine::NodeRef<engine::Node3D>(node),
         engine::Variant{{"type", "v151_collectible"}, {"id", item}, {"text", game->item_name(item)}}});
}

void QNV151Progress::collect(const std::string& id) {
    standin_record(calls, "collect:" + id);
    Game* game = game_context::game_of(*this);
    QNWorld* world = QNWorld::of(*this);
    // Only an id placed by pickup passes. Since the entry is erased below, collecting the same id
    // again gives nothing.
    if (game == nullptr || world == nullptr || !placed_.contains(id)) {
        return;
    }
    // The amount is held between 1 and MAX_ITEM_COUNT, so a collectible placed with 0 still gives
    // one.
    game->add_item(id, engine::clamped_int(placed_[id], 1, records::MAX_ITEM_COUNT, 1));
    placed_.erase(id);
    auto& list = world->interactables;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (engine::text_field(it->data, "type") == "v151_collectible" && engine::text_field(it->data, "id") == id) {
            // The node may already be gone; the entry is removed from the list all the same.
            if (engine::Node3D* node = it->node.get()) {
                node->queue_free();
            }
            // Erasing invalidates the iterator, so the loop has to end right here.
            list.erase(it);
            break;
        }
    }
}
