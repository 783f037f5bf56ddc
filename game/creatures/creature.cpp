// QNCreature — the data row, the era scaling and the setup as the creature enters the scene.
#include "game/creatures/creature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "game/core/eras.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/creatures/hazards.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/v151_egypt_standin.h"
#include "game/districts/v50_world_standin.h"
#include "game/geometry/visual.h"
#include "game/items/progression.h"
#include "game/items/v102_loot.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/scenery/detail.h"
#include "game/world/world.h"

namespace {

constexpr float CAPSULE_RADIUS = 0.4f;
constexpr float CAPSULE_HEIGHT = 1.5f;
constexpr float SNAKE_RADIUS = 0.26f;
constexpr float SNAKE_HEIGHT = 0.55f;
constexpr float LABEL_HEIGHT = 2.7f;
constexpr int LABEL_FONT = 24;
constexpr const char* LABEL_COLOR = "eff5df";
// The patrol point starts this far from home.
constexpr glm::vec3 PATROL_START{2.0f, 0.0f, 2.0f};
// Numbers of a row are kept within these bounds, whatever the data file says.
constexpr double ROW_LIMIT = 1.0e6;

// Keys without a data row: each is logged once for the process.
bool first_time_unknown(const std::string& key) {
    // Shared by all creatures, so a spawner repeating the same bad key does not flood the log.
    static std::set<std::string> logged;
    return logged.insert(key).second;
}

} // namespace

Game* QNCreature::game() const {
    return game_context::game_of(*this);
}

QNWorld* QNCreature::world() const {
    Game* g = game();
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

QNPlayer* QNCreature::player() const {
    QNWorld* w = world();
    return w != nullptr ? w->player.get() : nullptr;
}

bool QNCreature::online() const {
    return game_context::online(*this);
}

// Anything that is not a finite number gives the fallback. The limit also applies to values setup
// has already scaled, because they are stored in the row and read back through here.
double QNCreature::row(std::string_view key, double fallback) const {
    const engine::Variant& value = engine::field(defn, key);
    if (!value.is_number()) {
        return fallback;
    }
    const double v = engine::to_float(value, fallback);
    return std::isfinite(v) ? std::clamp(v, -ROW_LIMIT, ROW_LIMIT) : fallback;
}

bool QNCreature::stationary() const {
    return engine::bool_field(defn, "stationary");
}

// A null node is fine, since the cast then gives null. Use this before acting on a stored
// reference: a defeated creature can stay in the tree for its death animation.
QNCreature* QNCreature::live(engine::Node* node) {
    auto* creature = dynamic_cast<QNCreature*>(node);
    if (creature == nullptr || !creature->is_inside_tree() || creature->is_queued_for_deletion() || creature->dead) {
        return nullptr;
    }
    return creature;
}

QNCreature::EraScale QNCreature::era_scale(int64_t era) {
    // The clamp keeps the index within 0 to 4 for all three tables, whatever tier comes back.
    const auto tier = static_cast<size_t>(std::clamp(QNProgression::tier(era), 0, 4));
    return {QNProgression::HP[tier], QNProgression::DAMAGE[tier], QNProgression::XP[tier]};
}

bool QNCreature::ranged(std::string_view k) {
    return k == "archer" || k == "soldier" || k == "drone" || k == "scout" || k == "elite";
}

// Unlike ranged, this leaves out the drone, which shoots but does not keep its distance.
bool QNCreature::keeps_distance(std::string_view k) {
    return k == "archer" || k == "soldier" || k == "scout" || k == "elite";
}

// The same text always gives the same value below modulo, so work can be spread over steps without
// stored state. A modulo of 0 gives 0, as the remainder would be undefined.
uint32_t QNCreature::spread(const std::string& text, uint32_t modulo) {
    return modulo == 0 ? 0 : engine::djb2(text) % modulo;
}

void QNCreature::_ready() {
    if (!set_up_) {
        // Set before setup runs, so entering the scene again never repeats it; a second run would
        // scale the row's numbers twice.
        set_up_ = true;
        if (!setup()) {
            return;
        }
    }
    set_physics_process(true);
}

void QNCreature::_physics_process(double delta) {
    step(delta);
}

// The spawner must have set kind, id, event_id and the position before the node enters the scene,
// since all are read here. The row comes first because body, model and label are built from it.
bool QNCreature::setup() {
    Game* g = game();
    const engine::Variant* data_row = nullptr;
    if (g != nullptr) {
        const engine::Variant& rows = engine::field(g->data, "creatures");
        if (engine::has_field(rows, kind) && engine::field(rows, kind).is_object()) {
            data_row = &engine::field(rows, kind);
        }
    }
    if (data_row == nullptr) {
        // A spawner's mistake: the entry stays in the world's list as a freed one that every user skips.
        if (first_time_unknown(kind)) {
            engine::log_warning("creature without a data row: " + kind);
        }
        // The node is freed later, not at once; until then this flag makes live() reject it.
        dead = true;
        set_physics_process(false);
        queue_free();
        return false;
    }
    // A copy, so the scaling and the online changes below touch this creature alone and not the
    // shared game data.
    defn = *data_row;
    // Done before the scaling, which leaves a damage of 0 at 0.
    if (online()) {
        defn["disposition"] = "flee";
        defn["damage"] = 0.0;
    }
    // The spawned key moves to variant before base_kind replaces kind. Costumes go by variant;
    // body and model go by kind.
    variant = kind;
    kind = engine::text_field(defn, "base_kind", kind);
    const EraScale scale = era_scale(g != nullptr ? eras::current(g->state) : 0);
    // With a multiplier of 1.5, 40 hp become 60, and 25 xp become 37 because the fraction is cut
    // off.
    defn["hp"] = row("hp", 1.0) * scale.hp;
    defn["damage"] = std::max(0.0, row("damage") * scale.damage);
    defn["xp"] = std::trunc(row("xp") * scale.xp);
    // Read back through row, so it passes the same limit as max_hp and the creature starts exactly
    // at full health.
    hp = row("hp", 1.0);
    humanoid = engine::bool_field(defn, "humanoid");

    set_collision_layer(BODY_LAYER);
    set_collision_mask(BODY_MASK);
    // build_label repeats this clamp; both must stay alike or the label's height no longer fits
    // the body.
    const auto size = static_cast<float>(std::clamp(row("scale", 1.0), 0.05, 20.0));
    const bool snake = kind == "snake";
    const float radius = (snake ? SNAKE_RADIUS : CAPSULE_RADIUS) * size;
    const float height = (snake ? SNAKE_HEIGHT : CAPSULE_HEIGHT) * size;
    auto* shape =
        add_new<engine::CollisionShape3D>("Capsule", std::make_shared<engine::CapsuleShape3D>(radius, height));
    // Lifting the capsule by half its height puts its foot at the node's origin: a snake of scale
    // 2 is 1.1 high and centred at 0.55.
    shape->set_position({0.0f, height * 0.5f, 0.0f});

    build_model();
    decorate();
    if (engine::Node3D* r = rig()) {
        // Only the rig is scaled, because the capsule's measures already include the size.
        r->set_scale(glm::vec3(size));
    }
    if (model.v16) {
        QNV16Wildlife::animate(model, 0.0f, 0.0f);
    }
    QNV102Loot::decorate_variant(*this);
    build_label();

    // Seeding by id gives a creature the same random sequence each time it is built, while
    // creatures with different ids start with different cooldowns.
    rng_.seed(engine::djb2(id));
    home = position();
    patrol = home + PATROL_START;
    cooldown += rng_.next_float();
    // Creatures of an event start provoked, whatever their disposition.
    if (event_id >= 0) {
        aggro = true;
    }
    return true;
}

void QNCreature::build_model() {
    if (humanoid) {
        figure = QNAvatar::create(this, true);
        QNAvatar::outfit(figure, engine::text_field(defn, "armor", "leather"), kind == "raider" || kind == "guardian");
        QNAvatar::weapon(figure, engine::text_field(defn, "weapon", "sword"));
        // Gives rig() one place to look for humanoids and animals alike.
        model.rig = figure.rig;
        model.kind = kind;
        return;
    }
    if (QNV16Wildlife::is_kind(kind)) {
        model = QNV16Wildlife::create(this, kind);
        return;
    }
    model = QNDetail::animal(this, kind);
    QNHazards::texture_animal(model.rig.get(), kind);
}

// Needs the finished model, so it runs after build_model. The rfind calls with position 0 are
// prefix tests.
void QNCreature::decorate() {
    engine::Node3D* r = rig();
    if (kind == "drone") {
        QNV50World::drone(r);
    }
    if (variant.rfind("ancient_", 0) == 0) {
        // Any "ancient_" key not named here gets the Greek costume.
        const char* region = variant == "ancient_archer" || variant == "ancient_pharaoh" ? "egypt"
                             : variant == "ancient_legionary"                            ? "rome"
                                                                                         : "greece";
        QNAncient::costume(r, region, true);
    } else if (variant.rfind("v18_", 0) == 0) {
        QNV18Content::costume(figure, variant);
    } else if (variant == "mummy") {
        QNV151Egypt::mummy(r);
    }
}

void QNCreature::build_label() {
    const auto size = static_cast<float>(std::clamp(row("scale", 1.0), 0.05, 20.0));
    title = QNVisual::label(this, engine::text_field(defn, "name", kind), {0.0f, LABEL_HEIGHT * size, 0.0f},
                            engine::Color::hex(LABEL_COLOR), LABEL_FONT);
}

// The text is kept up to date even while the label is hidden. An unprovoked creature at full
// health shows only its name; otherwise a second line such as "32 / 65" follows, with fractions
// cut off.
void QNCreature::show_label(bool near) {
    engine::Label3D* label = title.get();
    if (label == nullptr) {
        return;
    }
    label->set_visible(near);
    const std::string name = engine::text_field(defn, "name", kind);
    const double full = max_hp();
    std::string text = name;
    if (aggro || hp < full) {
        text =
            name + "\n" + std::to_string(static_cast<int64_t>(hp)) + " / " + std::to_string(static_cast<int64_t>(full));
    }
    if (auto* localization = engine::find<Localization>(*this);
        localization != nullptr && localization->source_text(label) != text) {
        localization->set_text(label, text);
    } else if (localization == nullptr) {
        label->text = text;
    }
}

engine::Node3D* QNCreature::rig() const {
    return model.rig.get();
}
