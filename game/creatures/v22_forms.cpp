// QNV22Forms — the form models, their display in place of the human figure, and the solo and online bite.
#include "game/creatures/v22_forms.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/creature.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v64_premium.h"
#include "game/creatures/v65_visuals.h"
#include "game/creatures/v82_bear.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/world.h"

namespace QNV22Forms {

namespace {

// Shows an animal in place of a human figure and carries out its bite. sync compares the form on
// show with the wanted one, swaps the model where they differ and poses it; local feeds it the
// player's form, speed and facing and then counts the bite's cooldown down. attack starts a bite
// by writing the same two marks on the player that local reads, and settles the damage here or
// sends a request when the network is active. The model is kept in a holder node under the
// figure's parent.
constexpr uint32_t SOLID_LAYER = 1;
// Lifts both ends of the sight ray, and the burst, off the figures' base height.
constexpr float RAISE = 1.0f;
constexpr float BURST_AHEAD = 1.2f;
constexpr int BURST_COUNT = 4;
// The horizontal speed that counts as full gait: 2.5 gives a motion of 0.5, and 5 or more gives 1.
constexpr double FULL_SPEED = 5.0;
// Above this motion the animation clock runs at GAIT_RATE, otherwise at one radian a second for
// the idle movement.
constexpr double MOVING = 0.1;
constexpr double GAIT_RATE = 8.0;
constexpr double LEG_SWING = 0.42;
constexpr double JAW_OPEN = 0.55;
constexpr double BOB = 0.015;

// create sets this scale once on the rig. The kit's animate multiplies its height offset by it, so
// a resized form keeps its feet at the same level.
float scale_of(const std::string& id) {
    if (id == "chrono_fox") {
        return QNV65Visuals::FOX_SCALE;
    }
    if (id == "bear") {
        return 1.04f;
    }
    if (id == "tiger") {
        return 0.94f;
    }
    if (id == "dragon") {
        return 0.70f;
    }
    return 0.86f;
}

// Picks the builder by form. The bear's detail is added to a finished model, so it has to follow
// its create; an id without a case of its own goes to the kit.
AnimalModel body(engine::Node* parent, const std::string& id) {
    if (id == "bear") {
        AnimalModel bear = QNV82Bear::create(parent);
        QNV64Premium::bear_detail(bear);
        return bear;
    }
    if (id == "chrono_fox") {
        return QNV65Visuals::fox(parent);
    }
    if (id == "dragon" || id == "trex") {
        return QNDetail::animal(parent, id);
    }
    return QNV16Wildlife::create(parent, id);
}

// The cast yields null for a null pointer as well as for a node of another type, so callers pass
// references that may be empty without testing them.
void show(engine::Node* node, bool on) {
    if (auto* n = dynamic_cast<engine::Node3D*>(node)) {
        n->set_visible(on);
    }
}

QNV22FormModel* holder(engine::Node& parent) {
    return dynamic_cast<QNV22FormModel*>(parent.find_child(HOLDER, false));
}

// queue_free removes the rig later, so the record is emptied at once; worn_model then reports no
// form straight away. The holder stays for the next form, and the human is shown even if nothing
// was worn.
void drop(engine::Node& parent, AvatarModel& human) {
    if (QNV22FormModel* h = holder(parent)) {
        if (engine::Node3D* rig = h->model.rig.get()) {
            rig->queue_free();
        }
        h->model = AnimalModel{};
    }
    show(human.rig.get(), true);
}

void pose(AnimalModel& m, double seconds, double motion, double attack) {
    const double t = seconds * (motion > MOVING ? GAIT_RATE : 1.0);
    if (m.v16) {
        QNV16Wildlife::animate(m, static_cast<float>(t), static_cast<float>(motion), static_cast<float>(attack));
        return;
    }
    for (size_t i = 0; i < m.legs.size(); ++i) {
        if (engine::Node3D* leg = m.legs[i].get()) {
            const double swing = std::sin(t + static_cast<double>(i) * glm::pi<double>()) * LEG_SWING * motion;
            leg->set_rotation({static_cast<float>(swing), 0.0f, 0.0f});
        }
    }
    if (engine::Node3D* jaw = m.jaw.get()) {
        // An attack of -1 is raised to 0 and gives no turn; at 0.5 the sine is 1 and the jaw
        // stands at the full 0.55.
        jaw->set_rotation(
            {static_cast<float>(std::sin(std::max(0.0, attack) * glm::pi<double>()) * JAW_OPEN), 0.0f, 0.0f});
    }
    if (engine::Node3D* rig = m.rig.get()) {
        glm::vec3 at = rig->position();
        at.y = static_cast<float>(std::abs(std::sin(t)) * BOB * motion);
        rig->set_position(at);
    }
}

double mark(const engine::Node& node, const char* name, double fallback) {
    return node.has_meta(name) ? engine::to_float(node.get_meta(name), fallback) : fallback;
}

// The figure's -z axis, flattened to the ground. Without a rig, or when that axis is almost
// vertical and leaves nothing to normalise, world -z is used.
glm::vec3 forward_of(const QNPlayer& player) {
    const engine::Node3D* rig = player.model.rig.get();
    const glm::vec3 f = rig != nullptr ? -glm::vec3(rig->global_transform().basis[2]) : glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 flat{f.x, 0.0f, f.z};
    return glm::length(flat) > 1e-6f ? glm::normalize(flat) : glm::vec3(0.0f, 0.0f, -1.0f);
}

// The solo bite: every live creature in reach, in front and in sight takes the form's damage.
void bite_creatures(QNPlayer& player, QNWorld& world, const std::string& id) {
    engine::SceneTree* tree = player.get_tree();
    if (tree == nullptr) {
        return;
    }
    engine::PhysicsSpace& space = tree->service<engine::PhysicsSpace>();
    const glm::vec3 from = player.global_position();
    const glm::vec3 forward = forward_of(player);
    const double reach = QNV22Progress::range(id);
    // Loops over a copy of the list, so a hit that changes world.enemies cannot upset the
    // iteration.
    for (const auto& ref : std::vector<engine::NodeRef<engine::Node>>(world.enemies)) {
        auto* c = dynamic_cast<QNCreature*>(ref.get());
        if (c == nullptr || !c->alive() || c->is_queued_for_deletion()) {
            continue;
        }
        const glm::vec3 to = c->global_position() - from;
        // Written as a negated test so that a NaN distance is also skipped. Height counts towards
        // the distance.
        if (!(glm::length(to) <= reach)) {
            continue;
        }
        // A creature at the player's own position has no direction; taking forward gives a dot
        // product of 1, so it counts as in front.
        const glm::vec3 direction = glm::length(to) > 1e-6f ? glm::normalize(to) : forward;
        if (glm::dot(forward, direction) < FRONT) {
            continue;
        }
        const glm::vec3 up{0.0f, RAISE, 0.0f};
        if (space.intersect_ray(from + up, c->global_position() + up, SOLID_LAYER, {&player})) {
            continue;
        }
        c->hit(QNV22Progress::damage(id));
    }
}

} // namespace

AnimalModel create(engine::Node* parent, const std::string& id) {
    AnimalModel m = body(parent, id);
    if (engine::Node3D* rig = m.rig.get()) {
        rig->name = RIG;
        rig->set_scale(glm::vec3(scale_of(id)));
    }
    m.form_id = id;
    return m;
}

// Returns null without a holder and also once the rig has been freed. The pointer leads into the
// holder, whose model sync replaces on a change of form, so fetch it anew after each sync.
AnimalModel* worn_model(engine::Node& parent) {
    QNV22FormModel* h = holder(parent);
    return h != nullptr && h->model.rig.get() != nullptr ? &h->model : nullptr;
}

void sync(engine::Node3D& parent, AvatarModel& human, const std::string& id, double /*dt*/, double motion, double yaw,
          double attack) {
    QNV22FormModel* h = holder(parent);
    // An empty name stands for no form on show. A model whose rig is gone counts as that too, so
    // it is rebuilt at the next call.
    const std::string shown = h != nullptr && h->model.rig.get() != nullptr ? h->model.form_id : std::string();
    if (shown != id) {
        drop(parent, human);
        // An id outside FORMS builds nothing: drop has already brought the human back, and the
        // function returns below.
        if (QNV22Progress::FORMS.contains(id)) {
            if (h == nullptr) {
                h = parent.add_new<QNV22FormModel>();
                h->name = HOLDER;
            }
            h->model = create(&parent, id);
        }
    }
    AnimalModel* m = worn_model(parent);
    if (m == nullptr) {
        return;
    }
    // Repeated on each call, so the human stays hidden even if something else has made it visible
    // in between.
    show(human.rig.get(), false);
    engine::Node3D* rig = m->rig.get();
    rig->set_visible(true);
    // The form hangs on parent and not on the human rig, so it does not inherit the figure's turn
    // and needs the yaw passed in.
    rig->set_rotation({0.0f, static_cast<float>(yaw), 0.0f});
    const engine::SceneTree* tree = parent.get_tree();
    const double seconds = tree != nullptr ? static_cast<double>(tree->clock().ticks_usec()) / 1'000'000.0 : 0.0;
    pose(*m, seconds, std::clamp(motion, 0.0, 1.0), attack);
}

void local(QNPlayer& player, double dt) {
    const Game* game = engine::find<Game>(player.get_tree());
    if (game == nullptr) {
        return;
    }
    const std::string form = QNV22Progress::worn(game->state);
    // Has to be read before sync, which removes the model when the form is taken off.
    const bool shown_before = worn_model(player) != nullptr;
    const double motion = std::clamp(std::hypot(player.velocity.x, player.velocity.z) / FULL_SPEED, 0.0, 1.0);
    const engine::Node3D* rig = player.model.rig.get();
    const double yaw = rig != nullptr ? rig->rotation().y : 0.0;
    sync(player, player.model, form, dt, motion, yaw, mark(player, "v22_bite_phase", -1.0));
    if (form.empty()) {
        // Runs just once, on the change back to human, so later calls leave the weapon's and
        // shield's visibility alone. Clearing the marks keeps an unfinished bite from carrying
        // over to the next form.
        if (shown_before) {
            show(player.model.socket.get(), !player.swimming);
            show(player.model.shield.get(), engine::bool_field(game->state, "shield") && !player.swimming);
            player.set_meta("v22_bite_cd", 0.0);
            player.set_meta("v22_bite_phase", -1.0);
        }
        return;
    }
    show(player.model.socket.get(), false);
    show(player.model.shield.get(), false);
    const double left = std::max(0.0, mark(player, "v22_bite_cd", 0.0) - dt);
    player.set_meta("v22_bite_cd", left);
    const double whole = QNV22Progress::cooldown(form);
    // Turns the time left into progress: with a cooldown of 0.8 and 0.2 left, the phase is 1 -
    // 0.25 = 0.75. The clamp also covers a change to a form whose cooldown is shorter than the
    // time left. The new phase is posed at the next call.
    player.set_meta("v22_bite_phase", left > 0.0 && whole > 0.0 ? std::clamp(1.0 - left / whole, 0.0, 1.0) : -1.0);
}

// Returns true once a bite has started, even if it reaches nothing; stamina and cooldown are spent
// before a target is looked for.
bool attack(QNPlayer& player) {
    Game* game = engine::find<Game>(player.get_tree());
    QNWorld* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    const std::string form = game != nullptr ? QNV22Progress::worn(game->state) : std::string();
    // A missing game leaves form empty, so this test must come first: it ends the condition before
    // game is dereferenced.
    if (form.empty() || game->paused || player.dead || (world != nullptr && world->building)) {
        return false;
    }
    if (mark(player, "v22_bite_cd", 0.0) > 0.0 || player.stamina < BITE_STAMINA) {
        return false;
    }
    const double cooldown = QNV22Progress::cooldown(form);
    player.stamina -= BITE_STAMINA;
    player.set_meta("v22_bite_cd", cooldown);
    player.set_meta("v22_bite_phase", 0.0);
    // Keeps the player's ordinary attack timers running for the whole cooldown, and clearing
    // hit_pending drops a hit still waiting from an earlier attack.
    player.attack_duration = static_cast<float>(cooldown);
    player.attack_timer = static_cast<float>(cooldown);
    player.attack_elapsed = 0.0f;
    player.hit_pending = false;
    const auto* network = engine::find<V7Network>(*game);
    // With an active network no damage is dealt here; the bite goes out as a request. The burst
    // and sound below follow in both cases.
    if (network != nullptr && network->active()) {
        if (auto* magic = engine::find<V22Magic>(*game)) {
            magic->request_bite(form);
        }
    } else if (world != nullptr) {
        bite_creatures(player, *world, form);
    }
    if (world != nullptr) {
        const glm::vec3 at = player.global_position() + forward_of(player) * BURST_AHEAD + glm::vec3(0.0f, RAISE, 0.0f);
        world->burst(at, engine::Color::hex("efbd7a"), BURST_COUNT);
    }
    game->sound("Dinosaur", -23.0, 1.3);
    return true;
}

} // namespace QNV22Forms
