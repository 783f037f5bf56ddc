// QNMagic — the step (timers, the bubble, the springs) and the cast: its refusals, the online requests, the price
// and each spell's effect.
#include "game/creatures/magic.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/tween.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/academy.h"
#include "game/creatures/creature.h"
#include "game/creatures/spell_bolt.h"
#include "game/creatures/temple_magic.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_spells.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/geometry/visual.h"
#include "game/items/v19_progress.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/v42_surface.h"
#include "game/world/world.h"

using engine::Color;

namespace {

// The bubble: a tall, faint sphere around the body that turns slowly.
constexpr glm::vec3 BUBBLE_AT{0.0f, 0.95f, 0.0f};
constexpr glm::vec3 BUBBLE_SIZE{1.8f, 2.4f, 1.8f};
const Color BUBBLE_COLOR = Color::hex("ad70f2");
constexpr float BUBBLE_GLOW = 0.6f;
constexpr float BUBBLE_ALPHA = 0.16f;
constexpr float BUBBLE_SPIN = 0.8f;
// The wave's ring.
constexpr float RING_LIFT = 0.18f;
constexpr float RING_START = 0.2f;
constexpr float RING_HEIGHT = 0.3f;
constexpr float RING_GLOW = 1.3f;
constexpr float RING_ALPHA = 0.65f;
constexpr double RING_SECONDS = 0.35;
// Beams: the lightning's, and the visual one of a cast the server resolves.
constexpr float BEAM_RADIUS = 0.055f;
constexpr float BEAM_GLOW = 1.8f;
constexpr double LIGHTNING_SECONDS = 0.14;
constexpr double SERVER_BEAM_SECONDS = 0.16;
// Blink: ten half-metre tests, and a destination nearer than the least is no blink.
constexpr int BLINK_TESTS = 10;
// With ten tests this makes five metres the longest blink.
constexpr float BLINK_STEP = 0.5f;
constexpr float BLINK_LEAST = 0.4f;
constexpr float BLINK_SHELTER = 0.25f;
constexpr double WAVE_STAGGER = 1.2;
constexpr double WAVE_COOLDOWN = 1.4;
const std::string MANA_COLOR = "d3a4ff";
// The cast comes from the chest; creatures are seen at their body.
constexpr float ORIGIN_HEIGHT = 1.3f;
constexpr float BODY_HEIGHT = 1.0f;
constexpr uint32_t WORLD_MASK = 1;
// Bit 1 is the world and bit 4 the creatures. The lightning's ray needs both, so that a wall in
// front of a creature stops it.
constexpr uint32_t WORLD_AND_CREATURES = 1 | 4;
constexpr double TOAST_LEFT = 1.0;

const std::string LEARN_TEXT = "Învață această vrajă la Universitatea Astrală (−30, 31).";
const std::string MANA_TEXT = "Mana insuficientă • caută izvorul mov";

// Spells centred on the caster rather than aimed.
bool self_spell(const std::string& id) {
    // In an online request these send the caster's own position as the target instead of the aimed
    // point.
    return id == "shield" || id == "heal" || id == "wave";
}

// The spells the combat maps' server resolves.
bool server_resolved(const std::string& id) {
    // Shield, heal and blink are absent, so they take effect through release on those maps as
    // well.
    return id == "fire" || id == "ice" || id == "lightning" || id == "wave";
}

glm::vec3 up(float height) {
    return {0.0f, height, 0.0f};
}

// The network request names a spell by this number, so reordering ORDER changes what is sent. An
// id outside ORDER gives the size of the list.
int lesson_index(const std::string& id) {
    const auto at = std::find(QNAcademy::ORDER.begin(), QNAcademy::ORDER.end(), id);
    return static_cast<int>(at - QNAcademy::ORDER.begin());
}

} // namespace

// The factor for bolts, lightning and the wave. Each staff level from 0 to 3 adds 0.12, and a
// level that is absent or out of range is brought into that span. The matching flag multiplies the
// result by 1.25: a level 3 staff gives 1.36, and lightning with its flag 1.7.
double QNMagic::power(const engine::Variant& state, const std::string& id) {
    const int64_t level = engine::clamped_int(engine::field(engine::field(state, "gear_levels"), "staff"), 0, 3, 0);
    double value = 1.0 + 0.12 * static_cast<double>(level);
    const engine::Variant& flags = engine::field(state, "flags");
    if ((id == "lightning" && engine::bool_field(flags, "v7_miez_furtuna")) ||
        (id == "ice" && engine::bool_field(flags, "v7_inima_ghetii"))) {
        value *= 1.25;
    }
    return value;
}

Game* QNMagic::game() const {
    return game_context::game_of(*this);
}

QNWorld* QNMagic::world() const {
    const Game* g = game();
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

bool QNMagic::online() const {
    return game_context::online(*this);
}

// Without a player the node's own position stands in, so callers get a point in every case.
glm::vec3 QNMagic::aim(double reach) const {
    QNPlayer* p = player.get();
    return p != nullptr ? p->aim_point(static_cast<float>(reach)) : global_position();
}

// The node may enter the tree more than once. The two null checks keep a player that is already
// set and stop a second bubble from being built.
void QNMagic::_enter_tree() {
    Node3D::_enter_tree();
    set_physics_process(true);
    if (player.get() == nullptr) {
        // Under a parent that is not a player this stays null, and then both the step and the cast
        // do nothing.
        player = dynamic_cast<QNPlayer*>(get_parent());
    }
    if (shield_mesh.get() == nullptr) {
        engine::MeshInstance3D* bubble =
            QNVisual::mesh(this, "sphere", BUBBLE_AT, BUBBLE_SIZE, BUBBLE_COLOR, BUBBLE_GLOW, BUBBLE_ALPHA);
        bubble->name = "ShieldBubble";
        bubble->hide();
        shield_mesh = bubble;
    }
}

// ------------------------------------------------------------------------------------------------------ the step

void QNMagic::_physics_process(double delta) {
    const Game* g = game();
    const QNPlayer* p = player.get();
    // Pausing, death and a game not yet started stop everything below, so cooldowns and shields
    // keep their remaining time rather than running out.
    if (g == nullptr || p == nullptr || !g->started || g->paused || p->dead) {
        return;
    }
    // Timers go first, so the bubble disappears in the same step in which its last shield ends.
    count_down(delta);
    spin_bubble(delta);
    drink_springs(delta);
}

void QNMagic::count_down(double dt) {
    // A finished cooldown stays in the map at 0 instead of being erased; refuse therefore tests
    // for a value above 0, not for the presence of the key.
    for (auto& [id, left] : cooldowns) {
        left = std::max(0.0, left - dt);
    }
    shield_time = std::max(0.0, shield_time - dt);
    aegis_time = std::max(0.0, aegis_time - dt);
}

void QNMagic::spin_bubble(double dt) {
    engine::MeshInstance3D* bubble = shield_mesh.get();
    if (bubble == nullptr) {
        return;
    }
    // Two timers share one bubble, so it must stay visible until both have run out.
    bubble->set_visible(shield_time > 0.0 || aegis_time > 0.0);
    if (bubble->is_visible()) {
        bubble->rotate({0.0f, 1.0f, 0.0f}, BUBBLE_SPIN * static_cast<float>(dt));
    }
}

void QNMagic::drink_springs(double dt) {
    const QNWorld* w = world();
    Game* g = game();
    if (w == nullptr) {
        near_spring = false;
        return;
    }
    // The player is used without a check here because _physics_process has already returned if
    // there is none.
    const glm::vec3 at = player->global_position();
    // The search stops at the first spring in range, so standing between two of them does not fill
    // mana faster.
    const auto spring = std::find_if(w->mana_springs.begin(), w->mana_springs.end(), [&](const glm::vec3& s) {
        return glm::distance(s, at) <= static_cast<float>(SPRING_RANGE);
    });
    // Set before the online test below, so the flag is right in online play too, where the mana is
    // left alone.
    near_spring = spring != w->mana_springs.end();
    // Online the server owns mana; its notification brings the value.
    if (!near_spring || online()) {
        return;
    }
    const double rate = QNV19Progress::active(*g, "spring_affinity") ? SPRING_AFFINITY_RATE : SPRING_RATE;
    const double mana = engine::float_field(g->state, "mana");
    // Mana at or above the maximum is not touched, so a spring never lowers it; below the maximum
    // the last gain is cut to fit.
    if (mana < MAX_MANA) {
        g->state["mana"] = std::min(MAX_MANA, mana + dt * rate);
    }
}

void QNMagic::clear_effects() {
    shield_time = 0.0;
    aegis_time = 0.0;
    cooldowns.clear();
    // Lifts the gap between online requests, so the next cast may be sent at once.
    request_until = 0;
    // The references may point to guardians that are already gone; those give null and are passed
    // over.
    for (const auto& guardian : guardians) {
        if (engine::Node* node = guardian.get()) {
            node->queue_free();
        }
    }
    guardians.clear();
    // Hidden directly rather than left to spin_bubble, which does not run while the game is paused
    // or the player dead.
    if (engine::MeshInstance3D* bubble = shield_mesh.get()) {
        bubble->hide();
    }
}

// ------------------------------------------------------------------------------------------------------ the cast

bool QNMagic::cast(const std::string& requested, bool approved) {
    // The order matters: checks, blink's destination, the online request, payment, then the
    // effect. A return of false means that nothing was paid or released here, which includes a
    // cast just sent to a server; that one takes effect locally when cast is called again with
    // approved set.
    Game* g = game();
    QNPlayer* p = player.get();
    if (g == nullptr || p == nullptr) {
        return false;
    }
    // An empty name means the spell selected in the save, or fire when none is stored.
    const std::string id = requested.empty() ? engine::text_field(g->state, "spell", "fire") : requested;
    // The other two staff families cast through their own services.
    if (QNV22Spells::SPELLS.contains(id)) {
        auto* supreme = engine::find<V22Magic>(*this);
        return supreme != nullptr && supreme->cast_local(id);
    }
    if (QNTempleMagic::SPELLS.contains(id)) {
        return QNTempleMagic::cast(*this, id);
    }
    const QNWorld* w = world();
    // These conditions hold for approved casts too. The SPELLS test must stay ahead of the lookups
    // by id further down.
    if (!SPELLS.contains(id) || p->dead || g->paused || !g->started || (w != nullptr && w->building)) {
        return false;
    }
    // The adjusted price is worked out once, so the amount refuse compares is the amount pay
    // takes.
    const double cost = QNV19Progress::mana_cost(*g, engine::float_field(SPELLS[id], "cost"));
    // The server has checked and charged an approved cast: the lesson, the cooldown, the running cast, the mana
    // and the shield are its to judge, and refusing here would take mana for nothing.
    if (!approved && refuse(id, cost)) {
        return false;
    }
    std::optional<glm::vec3> offset;
    // Found before the request and the payment, so a blink with no room costs nothing and sends
    // nothing.
    if (id == "blink") {
        offset = blink_offset();
        if (!offset) {
            return false;
        }
    }
    if (!approved && send_request(id, offset)) {
        return false;
    }
    // Paid before the ways part, so spells queued for the combat map and spells released here cost
    // the same.
    pay(id, cost, approved);
    start_animation();

    const Color color = Color::hex(engine::text_field(SPELLS[id], "color"));
    const glm::vec3 origin = p->global_position() + up(ORIGIN_HEIGHT);
    glm::vec3 tip = origin;
    // The spell leaves from the staff's muzzle, otherwise from the second hand, and from the chest
    // when the model has no such hand.
    if (engine::text_field(g->state, "weapon") == "staff") {
        tip = p->muzzle_position();
    } else if (p->model.hands.size() > 1 && p->model.hands[1].get() != nullptr) {
        tip = p->model.hands[1]->global_position();
    }
    // A spell taken over by the combat map skips the wall test and release, so its damage is not
    // dealt a second time here.
    if (server_job(id, tip, color)) {
        finish_cast();
        return true;
    }
    // A wall between the body and the staff's tip.
    engine::RayHit cover;
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
        // Only the world layer is tested and the player is excluded, so neither the caster's own
        // body nor a creature standing close counts as cover.
        cover = space->intersect_ray(origin, tip, WORLD_MASK, {p});
    }
    // The cover pointer leads into the local hit and is valid only during this call; release and
    // the spells must not keep it.
    release(id, origin, tip, cover ? &cover.position : nullptr, color, offset);
    finish_cast();
    return true;
}

// Returns true to stop the cast. The missing lesson and the missing mana are told to the player; a
// running attack, a cooldown and an active shield refuse silently, since they come up constantly
// while the button is held.
bool QNMagic::refuse(const std::string& id, double cost) {
    Game* g = game();
    const QNPlayer* p = player.get();
    if (!QNAcademy::unlocked(*g, id)) {
        g->say(LEARN_TEXT);
        return true;
    }
    const auto cooling = cooldowns.find(id);
    // attack_timer covers weapon swings and earlier casts alike, because start_animation sets the
    // same timer.
    if (p->attack_timer > 0.0f || (cooling != cooldowns.end() && cooling->second > 0.0)) {
        return true;
    }
    // Mana exactly equal to the cost is enough.
    if (engine::float_field(g->state, "mana") < cost) {
        const auto* ui = dynamic_cast<const QNUI*>(g->ui.get());
        // Only once the notice shown is nearly over, so a held attack does not keep replacing it.
        if (ui == nullptr || ui->toast_time < TOAST_LEFT) {
            g->say(MANA_TEXT, MANA_COLOR);
        }
        return true;
    }
    return id == "shield" && shield_time > 0.0;
}

// Looks for the farthest clear offset along the yaw, ignoring pitch; a yaw of 0 points to -z. Each
// test sweeps from the starting place over a longer stretch, so a thin wall cannot be skipped. If
// the third test at 1.5 m is blocked, the offset stays at 1.0 m.
std::optional<glm::vec3> QNMagic::blink_offset() const {
    QNPlayer* p = player.get();
    const glm::vec3 forward(-std::sin(p->yaw), 0.0f, -std::cos(p->yaw));
    glm::vec3 offset{0.0f};
    for (int i = 1; i <= BLINK_TESTS; ++i) {
        const glm::vec3 step = forward * (BLINK_STEP * static_cast<float>(i));
        if (p->test_move(p->global_transform(), step)) {
            break;
        }
        offset = step;
    }
    // Blocked at the very first test, the offset is still zero and the blink is refused.
    if (glm::length(offset) < BLINK_LEAST) {
        return std::nullopt;
    }
    return offset;
}

// True means the cast belongs to a server and must not go on here, even if no message went out
// this time. The arena is asked before the general online case.
bool QNMagic::send_request(const std::string& id, const std::optional<glm::vec3>& offset) {
    const QNPlayer* p = player.get();
    const glm::vec3 at = p->global_position();
    if (auto* arena = engine::find<V10Arena>(*this); arena != nullptr && arena->local_active) {
        // The arena's server applies the spell.
        const glm::vec3 target = offset ? at + *offset : (self_spell(id) ? at : aim(SPELL_RANGE));
        arena->request_spell(id, target);
        return true;
    }
    if (!online()) {
        return false;
    }
    const int64_t now = get_tree()->clock().ticks_msec();
    // Inside the gap the attempt is swallowed: returning false would let the spell be cast locally
    // without approval.
    if (now < request_until) {
        return true;
    }
    request_until = now + REQUEST_GAP_MS;
    const glm::vec3 target = self_spell(id) ? at : aim(SPELL_RANGE);
    if (auto* network = engine::find<V7Network>(*this)) {
        network->request_spell_cast(lesson_index(id), glm::dvec3(target));
    }
    return true;
}

void QNMagic::pay(const std::string& id, double cost, bool approved) {
    Game* g = game();
    // Only a cast that is both approved and online skips the charge, since its mana was already
    // taken by the server. The floor of 0 matters for approved casts, which did not pass the mana
    // test.
    if (!(approved && online())) {
        g->state["mana"] = std::max(0.0, engine::float_field(g->state, "mana") - cost);
    }
    // Approved casts start the cooldown as well, so the next local attempt is held back before it
    // reaches the server.
    cooldowns[id] = engine::float_field(SPELLS[id], "cooldown");
    // The practice count rises by one per paid cast and stops at MAX_COUNTER instead of
    // overflowing.
    engine::add_clamped(records::object_at(g->state, "spell_practice"), id, 1, 0, records::MAX_COUNTER);
}

// Borrows the weapon attack's timers for the cast. While attack_timer runs, refuse turns down
// further spells.
void QNMagic::start_animation() {
    QNPlayer* p = player.get();
    p->attack_duration = CAST_SECONDS;
    p->attack_timer = CAST_SECONDS;
    p->attack_elapsed = 0.0f;
    // Drops a weapon hit still waiting from an earlier swing, so that it does not land during the
    // cast.
    p->hit_pending = false;
    if (engine::Node3D* rig = p->model.rig.get()) {
        // Only the heading changes, to face where the player looks; the rig's tilt on the other
        // axes is kept.
        rig->set_rotation({rig->rotation().x, p->yaw, rig->rotation().z});
    }
    p->update_weapon_pose();
}

// On a combat map whose server resolves the aimed spells: queued as a local job in solo play, shown only here.
bool QNMagic::server_job(const std::string& id, const glm::vec3& tip, const Color& color) {
    engine::SceneTree* tree = get_tree();
    // False sends the cast on to release, for every spell outside the list and every map the
    // service does not handle.
    if (tree == nullptr || !server_resolved(id) || !QNV62SpellCombat::handles(QNV42Surface::current_map(*tree))) {
        return false;
    }
    const glm::vec3 at = player->global_position();
    const glm::vec3 point = id == "wave" ? at : aim(SPELL_RANGE);
    // Online the request has already gone out through send_request, so only the visuals remain;
    // queuing here as well would resolve the spell twice.
    if (!online()) {
        tree->service<QNV62SpellCombat>().queue(0, id, at, point);
    }
    if (id == "wave") {
        pulse(color, WAVE_RADIUS);
    } else {
        // The beam runs to the aimed point, not to a tested hit, because the outcome is decided
        // elsewhere.
        beam(tip, point, color, SERVER_BEAM_SECONDS);
        if (QNWorld* w = world()) {
            w->burst(point, color, 6);
        }
    }
    return true;
}

void QNMagic::release(const std::string& id, const glm::vec3& origin, const glm::vec3& tip, const glm::vec3* cover,
                      const Color& color, const std::optional<glm::vec3>& offset) {
    // Cover matters to the aimed spells alone. Blink also tests the offset, which must be set
    // before it is dereferenced.
    if (id == "fire" || id == "ice") {
        bolt(id, tip, cover, color);
    } else if (id == "lightning") {
        lightning(tip, cover, color);
    } else if (id == "shield") {
        shield();
    } else if (id == "heal") {
        heal(origin);
    } else if (id == "wave") {
        wave(origin, color);
    } else if (id == "blink" && offset) {
        blink(origin, *offset);
    }
}

void QNMagic::bolt(const std::string& id, const glm::vec3& tip, const glm::vec3* cover, const Color& color) {
    QNWorld* w = world();
    engine::Node3D* zone = w != nullptr ? w->zone.get() : nullptr;
    if (zone == nullptr) {
        return;
    }
    // A bolt created at the tip would start on the far side of the wall, so the spell bursts on
    // the near side instead. The price has been paid by then.
    if (cover != nullptr) {
        w->burst(*cover, color, 5);
        return;
    }
    auto shot = std::make_unique<QNSpellBolt>();
    shot->set_position(tip);
    const glm::vec3 toward = aim(SPELL_RANGE) - tip;
    // Normalizing a zero vector would give invalid numbers, so with the aim exactly on the tip the
    // bolt keeps its default direction.
    if (glm::length(toward) > 0.0f) {
        shot->direction = glm::normalize(toward);
    }
    shot->spell = id;
    shot->owner_rid = player.get();
    // Fixed at the moment of casting; a staff upgraded while the bolt is in flight does not change
    // it.
    shot->power = power(game()->state, id);
    // The zone takes ownership, so shot must not be used after this line.
    zone->add(std::move(shot));
}

// Strikes at once, without a projectile. The end of the beam is the wall in front of the tip, else
// the first contact, else the full BEAM_REACH.
void QNMagic::lightning(const glm::vec3& tip, const glm::vec3* cover, const Color& color) {
    QNPlayer* p = player.get();
    const glm::vec3 toward = aim(BEAM_REACH) - tip;
    const glm::vec3 direction = glm::length(toward) > 0.0f ? glm::normalize(toward) : glm::vec3(0.0f, 0.0f, -1.0f);
    glm::vec3 end = tip + direction * static_cast<float>(BEAM_REACH);
    QNCreature* struck = nullptr;
    if (cover != nullptr) {
        end = *cover;
    } else if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
        const glm::vec3 far = tip + direction * static_cast<float>(SPELL_RANGE);
        if (const engine::RayHit contact = space->intersect_ray(tip, far, WORLD_AND_CREATURES, {p})) {
            end = contact.position;
            // A wall or any other body gives null here: the beam still ends on it, but nobody is
            // hurt.
            struck = dynamic_cast<QNCreature*>(contact.collider.get());
        }
    }
    beam(tip, end, color, LIGHTNING_SECONDS);
    if (struck != nullptr) {
        struck->hit(LIGHTNING_DAMAGE * power(game()->state, "lightning"));
        p->confirm_hit();
    }
    if (QNWorld* w = world()) {
        w->burst(end, color, 7);
    }
}

void QNMagic::shield() {
    // Sets the full duration instead of adding to what is left, so casts cannot pile up time.
    shield_time = SHIELD_SECONDS;
    if (engine::MeshInstance3D* bubble = shield_mesh.get()) {
        bubble->show();
    }
    // The combat maps' server reads the shield from the save.
    if (!online()) {
        // Stored as a point in wall-clock time, not as a remaining duration, so the reader
        // compares it with its own current time.
        game()->state["v62_shield_until"] = get_tree()->clock().unix_time() + SHIELD_SECONDS;
    }
}

void QNMagic::heal(const glm::vec3& origin) {
    Game* g = game();
    QNPlayer* p = player.get();
    // Healing stops at the maximum: with 5 points missing, no more than 5 are gained.
    g->state["hp"] = std::min(g->max_hp(), engine::float_field(g->state, "hp") + HEAL_AMOUNT);
    p->poison_timer = 0.0f;
    if (QNWorld* w = world()) {
        w->burst(origin, Color::hex(engine::text_field(SPELLS["heal"], "color")), 12);
    }
}

void QNMagic::wave(const glm::vec3& origin, const Color& color) {
    // The ring comes before the checks below, so it does not depend on whether anything can be
    // hit.
    pulse(color, WAVE_RADIUS);
    QNWorld* w = world();
    QNPlayer* p = player.get();
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    if (w == nullptr || space == nullptr) {
        return;
    }
    const glm::vec3 at = p->global_position();
    const double amount = WAVE_DAMAGE * power(game()->state, "wave");
    // A hit may end a creature and change the list.
    const std::vector<engine::NodeRef<engine::Node>> enemies = w->enemies;
    for (const auto& ref : enemies) {
        QNCreature* creature = QNCreature::live(ref.get());
        // Distance is measured between positions, while the sight line runs from the caster's
        // chest to the creature's body. The ray sees only the world, so creatures do not shelter
        // one another, but a wall does.
        if (creature == nullptr || glm::distance(creature->global_position(), at) > static_cast<float>(WAVE_RADIUS) ||
            space->intersect_ray(origin, creature->global_position() + up(BODY_HEIGHT), WORLD_MASK, {p})) {
            continue;
        }
        creature->hit(amount);
        creature->stagger = WAVE_STAGGER;
        creature->swing_timer = 0.0;
        // Raises a short cooldown without cutting a long one: 0.5 becomes 1.4, and 3 stays 3.
        creature->cooldown = std::max(creature->cooldown, WAVE_COOLDOWN);
        p->confirm_hit();
    }
}

void QNMagic::blink(const glm::vec3& origin, const glm::vec3& offset) {
    QNPlayer* p = player.get();
    QNWorld* w = world();
    const Color color = Color::hex(engine::text_field(SPELLS["blink"], "color"));
    if (w != nullptr) {
        w->burst(origin, color, 8);
    }
    // Measured from the feet, since the offset was tested from the player's own transform; origin
    // is at chest height and serves only for the burst.
    const glm::vec3 destination = p->global_position() + offset;
    p->set_global_position(destination);
    // Without this the player would carry the speed of a run or fall on to the new place.
    p->velocity = glm::vec3(0.0f);
    // A longer protection already running is kept: 0.6 stays 0.6, and 0.1 becomes 0.25.
    p->invulnerable = std::max(p->invulnerable, BLINK_SHELTER);
    if (w != nullptr) {
        w->burst(destination + up(BODY_HEIGHT), color, 8);
    }
}

void QNMagic::pulse(const Color& color, double radius) {
    QNWorld* w = world();
    engine::Node3D* zone = w != nullptr ? w->zone.get() : nullptr;
    const QNPlayer* p = player.get();
    if (zone == nullptr || p == nullptr) {
        return;
    }
    const auto r = static_cast<float>(radius);
    // The ring belongs to the zone, not to the player, so it stays where the wave was cast while
    // the caster walks on.
    engine::MeshInstance3D* ring = QNVisual::mesh(zone, "torus", p->global_position() + up(RING_LIFT),
                                                  glm::vec3(RING_START), color, RING_GLOW, RING_ALPHA);
    ring->name = "Pulse";
    // Grows from the starting size to the radius, then frees itself; nothing else keeps track of
    // it.
    engine::Tween::on(*ring).scale(ring, glm::vec3(RING_START), {r, RING_HEIGHT, r}, RING_SECONDS).free_when_done(ring);
}

void QNMagic::beam(const glm::vec3& from, const glm::vec3& to, const Color& color, double seconds) {
    QNWorld* w = world();
    engine::Node3D* zone = w != nullptr ? w->zone.get() : nullptr;
    if (zone == nullptr) {
        return;
    }
    // The segment is given a width, hence twice the radius: 0.11 for a radius of 0.055.
    engine::MeshInstance3D* rod = QNVisual::segment(zone, from, to, 2.0f * BEAM_RADIUS, color);
    rod->name = "SpellBeam";
    rod->material_override = QNVisual::mat(color, BEAM_GLOW);
    rod->cast_shadow = engine::ShadowCasting::Off;
    // The beam does not move or fade; it stands for the given seconds and is then freed.
    engine::Tween::on(*rod).sequence().wait(seconds).free_when_done(rod);
}

void QNMagic::finish_cast() {
    Game* g = game();
    g->sound("Swing", -18.0, 1.45);
    // Emitted last, when mana, health and cooldowns have their new values, so listeners read the
    // finished state.
    g->changed.emit();
}
