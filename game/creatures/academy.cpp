// QNAcademy — lessons, quests and the campus; the element items live in academy_elements.cpp.
#include "game/creatures/academy.h"

#include <algorithm>
#include <cmath>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/defeat_count.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/academy_text.h"
#include "game/creatures/magic.h"
#include "game/creatures/magic_world.h"
#include "game/geometry/visual.h"
#include "game/items/progression.h"
#include "game/items/v151_progress.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNAcademy {

namespace {

// Paid once for each non-empty name in a quest's reward list, so a quest with two rewards gives 3
// of both.
constexpr int64_t REWARD_EACH = 3;
constexpr int64_t QUEST_COINS = 40;
constexpr double QUEST_XP = 50.0;

// The campus: pavilion corners, quest givers' grid, students' line and the pickups' rings.
constexpr float PILLAR_CORNER = 4.0f;
constexpr float ROOF_HEIGHT = 4.2f;
constexpr float CHARACTER_ICON = 2.8f;
// With RING_SIZE 20 the 120 spots form six rings, of radius 19, 48, 77, 106, 135 and 164.
constexpr int PICKUPS = 120;
constexpr double GOLDEN_ANGLE = 2.399963;
constexpr double RING_RADIUS = 19.0;
constexpr double RING_STEP = 29.0;
constexpr int RING_SIZE = 20;
constexpr double PICKUP_CENTRE_X = -26.0;
constexpr double PICKUP_CENTRE_Z = 34.0;
// The height limits are compared with what ground() returns, which already includes its lift of
// 0.05.
constexpr double PICKUP_LOWEST = 0.15;
constexpr double PICKUP_HIGHEST = 24.0;
constexpr double PICKUP_RIVER_GAP = 9.0;

constexpr std::array<std::string_view, 8> STUDENTS{"Studenta Mira",     "Paznicul Cole", "Negustorul Fen",
                                                   "Exploratoarea Lia", "Studentul Aro", "Sora Nima",
                                                   "Profesorul Sol",    "Cercetașa Ina"};

// Successful uses counted for one spell; a missing table or entry reads as 0, so exam_passed
// treats it as not practised.
int64_t practice(const Variant& state, std::string_view id) {
    return engine::clamped_int(engine::field(engine::field(state, "spell_practice"), id), 0, records::MAX_COUNTER, 0);
}

int64_t defeated(const Variant& state) {
    return defeat_count::of(state);
}

bool owns_weapon(const Game& game, std::string_view id) {
    return records::holds(engine::field(game.state, "weapons"), id);
}

// The lesson's weapon, and what comes with it, for a player who does not own one yet.
void lesson_weapon(Game& game, int count) {
    // The count must match exactly, so a weapon comes only with its own lesson. Oil, rounds and
    // seal hang on the same test: a player who already owns the weapon gets none of them either.
    if (count == 3 && !owns_weapon(game, "mace")) {
        QNProgression::grant_weapon(game, "mace");
    } else if (count == 5 && !owns_weapon(game, "chainsaw")) {
        QNProgression::grant_weapon(game, "chainsaw");
        game.add_item("ulei_ferastrau", CHAINSAW_OIL);
    } else if (count == LESSONS && !owns_weapon(game, "rifle")) {
        QNProgression::grant_weapon(game, "rifle");
        // A player who cannot acquire ammo yet gets the same number of arrows instead.
        game.add_item(QNProgression::can_acquire(game, "ammo") ? "ammo" : "arrow", RIFLE_ROUNDS);
        game.add_item("sigiliu_academiei", 1);
    }
}

// Tells whether an accepted quest can be handed in. Hunt counts only defeats since acceptance:
// with a need of 5 and 12 defeats stored in "kills", it is ready at 17. The other modes look at
// the present state, so lessons, the waterfall flag or items gained before acceptance count too.
bool ready(const Game& game, const Quest& quest, const Variant& status) {
    switch (quest.mode) {
    case Mode::Lessons:
        return learned(game.state) >= LESSONS;
    case Mode::Hunt:
        return defeated(game.state) - engine::int_field(status, "kills") >= quest.need;
    case Mode::Explore:
        return engine::bool_field(engine::field(game.state, "flags"), "v7_waterfall");
    case Mode::Gather:
        return academy_text::held(game, quest.item) >= quest.need;
    }
    return false;
}

// Null for an index outside QUESTS; description() turns that into an empty text and quest_action()
// into a refusal.
const Quest* quest_at(int index) {
    return index >= 0 && index < static_cast<int>(QUESTS.size()) ? &QUESTS[static_cast<size_t>(index)] : nullptr;
}

// The character's node, its talk entry retyped as the entry the world dispatches on.
engine::Node3D* character(QNWorld& w, const std::string& title, const glm::vec3& at, bool female,
                          const Variant& entry) {
    LocalNpcRecord& row = QNDetail::local_npc(w, title, at, std::string(DIALOGUE), female);
    engine::Node3D* node = row.node.get();
    // An empty entry, as the students pass, leaves the talk entry as local_npc() made it.
    if (NodeEntry* talk = QNDetail::talk_entry(w, row); talk != nullptr && !entry.empty()) {
        talk->data = entry;
    }
    return node;
}

void pavilion(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    auto* root = zone->add_new<engine::Node3D>("AcademyPavilion");
    const glm::vec3 base = ground(w, POSITION);
    root->set_position(base);
    for (const float x : {-PILLAR_CORNER, PILLAR_CORNER}) {
        for (const float z : {-PILLAR_CORNER, PILLAR_CORNER}) {
            // Each pillar stands on the ground below its own corner.
            const float foot = ground(w, base + glm::vec3(x, 0.0f, z)).y - base.y;
            // foot is the corner's ground relative to the pavilion's base; the 0.05 lift is in
            // both heights and cancels out. Half the pillar's height is added to it: with a corner
            // 0.5 lower, foot is -0.5 and the box is placed at 1.3.
            QNVisual::box(root, {x, foot + 1.8f, z}, {0.4f, 3.6f, 0.4f}, engine::Color::hex("a2a5b7"));
        }
    }
    QNVisual::box(root, {0.0f, ROOF_HEIGHT, 0.0f}, {9.0f, 1.1f, 9.0f}, engine::Color::hex("514569"));
    QNVisual::label(root, "UNIVERSITATEA ASTRALĂ", {0.0f, 3.4f, 4.0f}, engine::Color::hex("dcb5ff"), 24);
    // One icon per lesson in teaching order; i - 3 centres the seven of them on the sign, from x =
    // -3 to 3.
    for (int i = 0; i < LESSONS; ++i) {
        QNMagicWorld::icon(root, "spell_" + std::string(ORDER[static_cast<size_t>(i)]),
                           {static_cast<float>(i - 3), 2.9f, 4.05f});
    }
}

void characters(QNWorld& w) {
    // Quest 0 belongs to the professor, who stands at the pavilion and has his own entry type, so
    // the loop below starts at 1.
    const Quest& professor = QUESTS[0];
    engine::Node3D* node = character(w, std::string(professor.npc), POSITION, false,
                                     Variant{{"type", "v7_professor"}, {"text", "Ilar • Lecții de magie și examen"}});
    QNMagicWorld::icon(node, "sigiliu_academiei", {0.0f, CHARACTER_ICON, 0.0f});
    for (int i = 1; i < static_cast<int>(QUESTS.size()); ++i) {
        const Quest& q = QUESTS[static_cast<size_t>(i)];
        // Four columns, 10 apart, with a new row every fourth quest: quest 1 stands at (-33, 47),
        // quest 4 at (-43, 57) and quest 5 at (-33, 57).
        const glm::vec3 at(-43.0f + 10.0f * static_cast<float>(i % 4), 0.0f, 47.0f + 10.0f * static_cast<float>(i / 4));
        const std::string npc(q.npc);
        // quest_index is the row in QUESTS, the same number that description() and quest_action()
        // take and that keys the saved "v7_quests" table.
        node =
            character(w, npc, at, i % 2 == 1,
                      Variant{{"type", "v7_quest"}, {"quest_index", i}, {"text", npc + " • " + std::string(q.title)}});
        QNMagicWorld::icon(node, std::string(q.reward[0]), {0.0f, CHARACTER_ICON, 0.0f});
    }
    for (size_t s = 0; s < STUDENTS.size(); ++s) {
        // The numbering runs on from the quest givers only to keep alternating the female flag;
        // the position uses s.
        const int i = static_cast<int>(QUESTS.size() + s);
        const glm::vec3 at(-93.0f + 25.0f * static_cast<float>(s), 0.0f, -30.0f);
        node = character(w, std::string(STUDENTS[s]), at, i % 2 == 1, Variant());
        QNMagicWorld::icon(node, "quest", {0.0f, CHARACTER_ICON, 0.0f});
    }
}

void pickups(QNWorld& w, int era) {
    const Game* game = game_context::game_of(w);
    engine::SceneTree* tree = w.get_tree();
    const Variant& table = game != nullptr ? engine::field(game->data, "v7_elements") : Variant::object();
    // The loop below picks from the first RING_SIZE ids, so a shorter table would be indexed past
    // its end.
    if (tree == nullptr || !table.is_object() || table.size() < RING_SIZE) {
        return;
    }
    std::vector<std::string> ids;
    for (const auto& [id, row] : table.items()) {
        ids.push_back(id);
    }
    for (int i = 0; i < PICKUPS; ++i) {
        // Turning by the golden angle, about 137.5 degrees, keeps neighbouring spots apart. The
        // integer division i / RING_SIZE moves outward every 20 spots: i = 0 lies at (-26, 53),
        // while i = 20 has radius 48.
        const double angle = GOLDEN_ANGLE * i;
        const double radius = RING_RADIUS + RING_STEP * static_cast<double>(i / RING_SIZE);
        const glm::vec3 at = ground(w, glm::vec3(static_cast<float>(PICKUP_CENTRE_X + std::sin(angle) * radius), 0.0f,
                                                 static_cast<float>(PICKUP_CENTRE_Z + std::cos(angle) * radius)));
        // An unsuitable spot is dropped, not moved, and i still advances, so the remaining pickups
        // keep their number and item whatever the terrain rejects.
        if (QNWaters::is_wet(*tree, glm::dvec3(at)) || at.y < PICKUP_LOWEST || at.y > PICKUP_HIGHEST ||
            std::abs(at.x - QNTerrain::river_x(at.z)) < PICKUP_RIVER_GAP) {
            continue;
        }
        const std::string& item = ids[static_cast<size_t>(i % RING_SIZE)];
        // resource() may add no interactable; the size is compared so that the icon is not hung on
        // an older entry at the back of the list.
        const size_t before = w.interactables.size();
        // The name joins era and spot number, so the same spot has a different name in another
        // era.
        w.resource("v7_element_" + std::to_string(era) + "_" + std::to_string(i), item, at, 2, 3);
        if (w.interactables.size() > before) {
            QNMagicWorld::icon(w.interactables.back().node.get(), item, {0.0f, 1.0f, 0.0f});
        }
    }
}

} // namespace

// Spells open strictly in ORDER: with 2 learned, positions 0 and 1 are unlocked. An id not in
// ORDER is never unlocked.
bool unlocked(const Game& game, std::string_view id) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), id);
    return at != ORDER.end() && at - ORDER.begin() < learned(game.state);
}

// Replaces the height of the given point, whose y is ignored, with the surface height plus 0.05.
// Without a scene tree the surface counts as 0.
glm::vec3 ground(QNWorld& world, const glm::vec3& at) {
    engine::SceneTree* tree = world.get_tree();
    const double y = tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), at.x, at.z) : 0.0;
    return {at.x, static_cast<float>(y + 0.05), at.z};
}

// The clamp to 0..LESSONS is what lets callers use count - 1 as an index into ORDER once they have
// ruled out 0.
int64_t learned(const Variant& record) {
    return engine::clamped_int(engine::field(record, "learned_spells"), 0, LESSONS, 0);
}

// Only the latest spell is examined: with 3 learned, ORDER[2] needs at least one practice. The
// first lesson has no exam.
bool exam_passed(const Variant& record) {
    const int64_t count = learned(record);
    return count == 0 || practice(record, ORDER[static_cast<size_t>(count - 1)]) >= 1;
}

bool learn(Game& game) {
    const QNWorld* world = QNWorld::of(game);
    const QNPlayer* player = world != nullptr ? world->player.get() : nullptr;
    if (player == nullptr || player->dead) {
        return false;
    }
    if (QNTerrain::flat_distance(player->global_position(), POSITION) > LESSON_REACH) {
        game.say(std::string(TOO_FAR));
        return false;
    }
    const int count = static_cast<int>(learned(game.state));
    if (count >= LESSONS) {
        return false;
    }
    // When connected, the lesson is only requested: true means the request was passed on, and
    // neither exam nor price is checked here.
    if (game_context::connected(game)) {
        engine::find<V7Network>(game)->learn_next_spell();
        return true;
    }
    if (!exam_passed(game.state)) {
        game.say(std::string(EXAM));
        return false;
    }
    // Priced by the lessons already held, so the first lesson asks for lesson_cost(0). Payment is
    // the last condition, after which the lesson is granted without another refusal.
    const Variant cost = QNV151Progress::lesson_cost(count);
    if (!game.pay(cost)) {
        game.say(std::string(SHORT) + QNV151Progress::cost_text(game, cost));
        return false;
    }
    grant_lesson(game, count + 1);
    return true;
}

// count is the total to reach, not an amount to add. A repeated call with the same total returns
// early, so crystals, XP, coins and weapon are not given twice. Past that check count is at least
// 1, which the index below needs.
void grant_lesson(Game& game, int count) {
    count = std::min(count, LESSONS);
    if (count <= learned(game.state)) {
        return;
    }
    const std::string spell(ORDER[static_cast<size_t>(count - 1)]);
    game.state["learned_spells"] = count;
    game.state["spell"] = spell;
    game.add_item("cristal_mana", LESSON_CRYSTALS);
    game.award_xp(LESSON_XP);
    engine::add_clamped(game.state, "coins", LESSON_COINS, 0, records::MAX_COINS);
    lesson_weapon(game, count);
    // Equipping comes after lesson_weapon(), so the staff is the last weapon asked for even when
    // the lesson grants another.
    game.equip_weapon("staff");
    game.save_game(false);
    game.changed.emit();
    const std::string name = engine::text_field(engine::field(QNMagic::SPELLS, spell), "name", spell);
    game.say(academy_text::fill(LEARNED, count, name), std::string(LESSON_COLOR));
}

// An empty object means the quest has not been accepted; quest_action() relies on this to tell
// accepting from handing in.
Variant quest_status(const Game& game, int index) {
    const Variant& entry = engine::field(engine::field(game.state, "v7_quests"), std::to_string(index));
    return entry.is_object() ? entry : Variant::object();
}

std::string description(const Game& game, int index) {
    const Quest* q = quest_at(index);
    if (q == nullptr) {
        return "";
    }
    const Variant status = quest_status(game, index);
    if (engine::bool_field(status, "done")) {
        return "Încheiată • recompensa a fost acordată.";
    }
    switch (q->mode) {
    case Mode::Lessons:
        return "Învață toate cele 7 vrăji la Ilar.";
    case Mode::Hunt: {
        const int64_t now = defeated(game.state);
        // Without a stored baseline the current count stands in, so a quest not yet accepted shows
        // 0. With a baseline of 12 and 15 defeats now, it shows 3.
        const int64_t since = std::max<int64_t>(0, now - engine::int_field(status, "kills", now));
        return academy_text::fill("Învinge %d adversari după acceptare: %d / %d.", q->need, since, q->need);
    }
    case Mode::Explore:
        return "Explorează cascada de la (−122, 26), apoi revino la Neris.";
    case Mode::Gather:
        return academy_text::fill("Adu %d × %s • în rucsac: %d.", q->need, game.item_name(std::string(q->item)),
                                  academy_text::held(game, q->item));
    }
    return "";
}

// One action serves both steps: the first call accepts the quest, a later one hands it in. True
// means that either step happened; a finished, unready or unknown quest gives false.
bool quest_action(Game& game, int index) {
    const Quest* q = quest_at(index);
    if (q == nullptr) {
        return false;
    }
    const Variant status = quest_status(game, index);
    if (engine::bool_field(status, "done")) {
        return false;
    }
    Variant& quests = records::object_at(game.state, "v7_quests");
    const std::string key = std::to_string(index);
    if (status.empty()) {
        // The defeat count is stored for every mode, though only Hunt reads it. Writing the record
        // also makes the status non-empty, which sends the next call on to the hand-in.
        quests[key] = Variant{{"kills", defeated(game.state)}, {"accepted", true}};
        game.save_game(false);
        game.say(std::string(ACCEPTED) + std::string(q->title));
        return true;
    }
    if (!ready(game, *q, status)) {
        game.say(description(game, index));
        return false;
    }
    if (q->mode == Mode::Gather) {
        // Only Gather uses something up; ready() has already found at least q->need of the item.
        engine::add_clamped(records::object_at(game.state, "inventory"), q->item, -q->need, 0, records::MAX_ITEM_COUNT);
    }
    // The hand-in may have added keys to the state, so the quest table is looked up again.
    records::object_at(game.state, "v7_quests")[key]["done"] = true;
    for (const std::string_view reward : q->reward) {
        if (!reward.empty()) {
            game.add_item(std::string(reward), REWARD_EACH);
        }
    }
    engine::add_clamped(game.state, "coins", QUEST_COINS, 0, records::MAX_COINS);
    game.award_xp(QUEST_XP);
    // Saved once done flag, items, coins and XP are all in the state, and before listeners hear of
    // the change.
    game.save_game(false);
    game.changed.emit();
    game.say(std::string(FINISHED));
    return true;
}

// The era reaches only the pickups' names; pavilion and characters are the same in each.
void build(QNWorld& world, int era) {
    pavilion(world);
    characters(world);
    pickups(world, era);
}

} // namespace QNAcademy
