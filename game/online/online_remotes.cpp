// QNOnline — the remote players: what the session sends of its own player, the records of the others with their
// smoothed poses, actions, weapons, looks, mounts and seats, thinned by distance, and the add-on's gameplay signals.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/tween.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v65_combat_standin.h"
#include "game/battle/v72_replication_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/record_text.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic.h"
#include "game/creatures/tnt.h"
#include "game/creatures/v22_forms.h"
#include "game/geometry/visual.h"
#include "game/items/economy_visuals.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v38_items.h"
#include "game/online/online.h"
#include "game/online/v36_visual_standin.h"
#include "game/online/v53_profile.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/player/v16_combat.h"
#include "game/player/v28_movement.h"
#include "game/player/v46_cosmetics_standin.h"
#include "game/scenery/v39_world.h"
#include "game/ui/ui.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v28_horse.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v35_vehicle.h"
#include "game/vehicles/v48_vehicle_sync.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// This one threshold decides both the moving flag in send_local and the moving tier in
// pose_interval, so the two agree on what standing still means. Speeds here are horizontal only.
constexpr double MOVING_SPEED = 0.05;
constexpr double FAST_SPEED = 6.0;
// Measured against the yaw last sent, not the yaw of the previous frame, so a slow turn adds up
// until it counts: 0.005 a frame passes the limit on the fifth frame.
constexpr double TURNING_RADIANS = 0.02;
// The sampled speed divided by this gives the walk blend, capped at 1: a speed of 2.8 gives 0.5,
// and 5.6 or more gives 1.
constexpr double WALK_SPEED = 5.6;
constexpr double WALK_RATE = 9.0;
// Rate of an exponential approach. At 60 frames a second one frame closes 1 - exp(-24/60), about
// 33% of the remaining gap. Two half-length frames close the same share as one whole frame, so the
// motion does not depend on the frame rate.
constexpr double NODE_FOLLOW = 24.0;
constexpr double MODEL_TURN = 20.0;
constexpr double DEFAULT_COOLDOWN = 0.53;
constexpr double MIN_COOLDOWN = 0.2;
// The action word carries the combo in two bits, so 3 can arrive; it is lowered to this last step.
constexpr int MAX_COMBO = 2;
constexpr float SPELL_HEIGHT = 1.2f;
constexpr int SPELL_PARTICLES = 8;
constexpr float SPELL_BEAM_RADIUS = 0.04f;
constexpr double SPELL_BEAM_SECONDS = 0.2;
// The maps where players in different instances share a map key but must not see each other.
constexpr std::string_view INSTANCED_MAPS[] = {"mission", "battle", "flood", "prison"};
constexpr std::string_view BEAM_SPELLS[] = {"fire", "ice", "lightning"};

// Positions that come with network signals pass this test before they reach a node or the state,
// because one NaN or infinite component would spoil every distance and transform worked out from
// it.
bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A node queued for deletion still exists for a while, so a plain null test would let code go on
// using a figure that is about to vanish.
bool live(const engine::Node* node) {
    return node != nullptr && !node->is_queued_for_deletion();
}

template <size_t N> bool among(const std::string_view (&list)[N], std::string_view value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// An unusable position becomes the origin instead of an error. The repair pass and restore_remotes
// therefore always hand _join a finite place, and a bad position alone does not keep a peer from
// being drawn.
glm::vec3 row_position(const Variant& row) {
    const glm::vec3 at = engine::to_vec3(engine::field(row, "position"));
    return finite(at) ? at : glm::vec3(0.0f);
}

// The facing of a figure is kept on its rig, not on the node above it, so the name label and the
// mount, which hang from the node, do not turn with the body.
float model_yaw(const AvatarModel& m) {
    const engine::Node3D* rig = m.rig.get();
    return rig != nullptr ? rig->rotation().y : 0.0f;
}

void set_model_yaw(AvatarModel& m, float yaw) {
    if (engine::Node3D* rig = m.rig.get()) {
        glm::vec3 rotation = rig->rotation();
        rotation.y = yaw;
        rig->set_rotation(rotation);
    }
}

void show(engine::Node3D* node, bool on) {
    if (node != nullptr && node->is_visible() != on) {
        node->set_visible(on);
    }
}

// The figure's socket and right hand take the model's turn, keeping their places.
void align_to_model(engine::Node3D* node, const glm::mat3& basis) {
    // The whole global basis is replaced and only the origin survives, so any turn of its own that
    // the node had from the pose is lost. The weapon then points where the body points, whatever
    // the arm does.
    if (node != nullptr) {
        engine::Transform3D t = node->global_transform();
        t.basis = basis;
        node->set_global_transform(t);
    }
}

void show_name(engine::Label3D* label, const std::string& name) {
    const Variant parts = Variant::array({Variant{{"user", name}}});
    if (auto* localization = engine::find<Localization>(*label)) {
        localization->user_text(label, parts);
    } else {
        // With no Localization found, the parts are left as metadata on the label and the bare
        // name is shown meanwhile.
        label->set_meta("v40_user_parts", parts);
        label->text = name;
    }
}

// The present eras' vehicle manager, which seats remote peers; null in the other eras.
const QNV33Present* vehicle_manager(const Game& game) {
    const QNWorld* root = QNWorld::of(game);
    return root != nullptr ? dynamic_cast<const QNV33Present*>(root->v33_present.get()) : nullptr;
}

} // namespace

// ------------------------------------------------------------------------------------------------ records

bool QNOnline::remote_ready(const RemoteRecord& row) {
    // Both are needed: the node can outlive its rig, and the rig can be queued for deletion on its
    // own when _appearance swaps the figure.
    return live(row.node.get()) && live(row.model.rig.get());
}

engine::Node3D* QNOnline::local_zone() const {
    const Game* game = engine::find<Game>(get_tree());
    const auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    return world != nullptr ? world->zone.get() : nullptr;
}

double QNOnline::now_seconds() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? static_cast<double>(tree->clock().ticks_msec()) / 1000.0 : 0.0;
}

bool QNOnline::shares_scene(int peer) const {
    const engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    if (tree == nullptr || network == nullptr) {
        return false;
    }
    // Compares the local peer with the given one. Without a tree or a network the answer is no,
    // and callers rely on that: update_remote uses the network without a null test of its own
    // after this check has passed.
    return QNV26Maps::same(QNV26Maps::session(*tree), network->multiplayer.get_unique_id(), peer);
}

void QNOnline::remove_remote(int id) {
    const auto found = remotes.find(id);
    if (found == remotes.end()) {
        return;
    }
    // The node is read out before the erase, because the erase destroys the record that holds the
    // reference. Any RemoteRecord reference to this id is invalid once this returns, so callers
    // return straight after it.
    engine::Node3D* node = found->second.node.get();
    remotes.erase(found);
    if (live(node)) {
        node->queue_free();
    }
}

void QNOnline::remove_remotes() {
    // Each call erases the first entry, so the loop asks for begin() again and keeps no iterator
    // across the erase.
    while (!remotes.empty()) {
        remove_remote(remotes.begin()->first);
    }
}

void QNOnline::restore_remotes() {
    remove_remotes();
    const auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return;
    }
    const int own = network->multiplayer.get_unique_id();
    // The ids are collected first and each one is looked up again below, so no iterator into the
    // network's table is held while the handlers run.
    std::vector<int> peers;
    for (const auto& [peer, row] : network->players) {
        if (peer != own) {
            peers.push_back(peer);
        }
    }
    for (const int peer : peers) {
        const auto found = network->players.find(peer);
        if (found == network->players.end()) {
            continue;
        }
        const Variant row = found->second;
        const glm::vec3 at = row_position(row);
        // _join has to come first, since _pose and _appearance do nothing for an id without a
        // record. When _join has just built the figure it has applied the look as well, and the
        // _appearance call below then finds it unchanged and returns.
        _join(peer, at);
        _pose(peer, at, engine::float_field(row, "yaw"));
        if (engine::has_field(row, "appearance")) {
            _appearance(peer, row["appearance"]);
        }
    }
}

// ------------------------------------------------------------------------------------------------ handlers

void QNOnline::_join(int id, const glm::vec3& pos) {
    // This guard must stay ahead of the lookups: the game, the world and its zone are dereferenced
    // below without null tests, on the strength of visual_scene_ready. A join refused here is
    // tried again by the repair pass in update_remotes.
    if (!visual_scene_ready() || !finite(pos)) {
        return;
    }
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    auto* network = engine::find<V7Network>(tree);
    auto* world = QNWorld::of(*game);
    engine::Node3D* zone = world->zone.get();
    if (network == nullptr) {
        return;
    }
    // For the local player a join only sets the position; no remote record is ever made for the
    // own id.
    if (id == network->multiplayer.get_unique_id()) {
        if (QNPlayer* player = world->player.get(); live(player)) {
            player->set_global_position(pos);
        }
        return;
    }
    const auto found = network->players.find(id);
    if (found == network->players.end()) {
        return;
    }
    const Variant& row = found->second;
    // In a battle, a peer whose row names the local instance as the one it was despawned from
    // stays undrawn. Without this test the repair pass, which calls _join for every other peer,
    // would bring the figure back within a quarter of a second.
    if (QNV26Maps::local_key(*game) == "battle" && engine::has_field(row, "v80_arena_despawn") &&
        record_text::of(row["v80_arena_despawn"]) == QNV26Maps::local_instance(*game)) {
        return;
    }
    // A peer that is still loading or is in another scene is skipped without an error. The repair
    // pass asks again, so the figure appears soon after the row becomes complete or the peer
    // arrives.
    if (engine::text_field(row, "join_phase") != "JOIN_COMPLETE" || !engine::bool_field(row, "data_ready") ||
        !shares_scene(id)) {
        return;
    }
    // This makes repeated joins cheap: a healthy record under the current zone is kept untouched.
    // One with a dead node or rig, or one left under an earlier zone, is removed and built anew
    // below.
    if (const auto existing = remotes.find(id); existing != remotes.end()) {
        const RemoteRecord& old = existing->second;
        if (remote_ready(old) && zone->is_ancestor_of(old.node.get())) {
            return;
        }
        remove_remote(id);
    }

    auto* node = zone->add_new<engine::Node3D>("Remote" + std::to_string(id));
    node->set_meta("dynamic_geometry", true);
    node->set_global_position(pos);
    RemoteRecord record;
    record.peer = id;
    record.node = node;
    // The weapon index comes from the row, so it is bounded by the list before it is used, and a
    // row without one starts with entry 0. An empty list would make the upper bound -1, so it is
    // skipped and the weapon name stays empty.
    if (!network->WEAPONS.empty()) {
        const auto last = static_cast<int64_t>(network->WEAPONS.size()) - 1;
        record.weapon =
            network->WEAPONS[static_cast<size_t>(engine::clamped_int(engine::field(row, "weapon"), 0, last, 0))];
    }
    record.model = QNAvatar::create(node);
    QNAvatar::outfit(record.model, "explorer", false);
    QNAvatar::weapon(record.model, record.weapon);
    auto* label = node->add_new<engine::Label3D>("NameLabel");
    label->set_position({0.0f, static_cast<float>(LABEL_HEIGHT), 0.0f});
    label->modulate = engine::Color::hex(LABEL_COLOR);
    label->font_size = LABEL_FONT_SIZE;
    label->billboard = engine::BillboardMode::Enabled;
    show_name(label, engine::text_field(row, "display_name", DEFAULT_NAME));
    record.name_label = label;
    record.sync.target = pos;
    const Variant look = engine::field(row, "appearance");
    // The record must be in the map before _appearance runs, because _appearance finds it by id.
    // The local record is moved from here and must not be used afterwards.
    remotes[id] = std::move(record);
    _appearance(id, look);
}

void QNOnline::_left(int id) {
    remove_remote(id);
}

void QNOnline::_appearance(int id, const Variant& look) {
    // A row without an appearance gives a value that is not an object; the figure then keeps the
    // plain explorer outfit it was given in _join.
    if (!look.is_object() || !visual_scene_ready()) {
        return;
    }
    const auto found = remotes.find(id);
    if (found == remotes.end() || !remote_ready(found->second)) {
        return;
    }
    RemoteRecord& row = found->second;
    // The same look can arrive several times, from the signal and from restore_remotes. Comparing
    // it with the last one applied saves rebuilding the figure and its gear.
    if (look == row.v67_look) {
        return;
    }
    const std::string gender = engine::text_field(look, "gender", "male");
    // Runs before the gender test, so that it acts on the model the record still holds and not on
    // a new one.
    QNV36Visual::restore_details(row.model);
    if (gender != row.gender) {
        // The old rig is remembered because the assignment below overwrites the only reference to
        // it in the record. The new figure goes under the same node, so position, label and mount
        // are kept, and the yaw is carried over so that the body does not snap round. Outfit and
        // weapon have to be put on again, as the new figure starts without them.
        engine::Node3D* old_rig = row.model.rig.get();
        const float yaw = model_yaw(row.model);
        row.model = QNAvatar::create(row.node.get(), false, gender == "female");
        old_rig->queue_free();
        set_model_yaw(row.model, yaw);
        QNAvatar::outfit(row.model, "explorer", false);
        QNAvatar::weapon(row.model, row.weapon);
    }
    QNAvatar::outfit(row.model, engine::text_field(look, "armor", "explorer"),
                     engine::bool_field(look, "shield", true));
    row.form = engine::text_field(look, "form");
    row.gender = gender;
    row.gear_mode = engine::bool_field(look, "mode", false);
    QNV15Equipment::look(row.model, engine::field(look, "equipped"), engine::field(look, "levels"), row.gear_mode);
    // The fallback differs from the one given to outfit above: when the look has no shield entry,
    // as in the looks send_local builds, the shield is shown only in gear mode.
    show(row.model.shield.get(), engine::bool_field(look, "shield", row.gear_mode));
    show(row.model.pack.get(), engine::bool_field(look, "backpack_visible", true));
    QNAvatar::weapon(row.model, row.weapon);
    refresh_items(row, look);
    // Stored last, after every part is applied. A look turned away by the early returns is
    // therefore not remembered as shown, and the same look is accepted when it comes again.
    row.v67_look = look;
}

// Both callers run this after QNAvatar::weapon, so the item visuals and cosmetics are applied to
// the weapon now in hand.
void QNOnline::refresh_items(RemoteRecord& row, const Variant& look) {
    QNV38Items::visuals(row.model, look);
    QNV46Cosmetics::apply(row.model, look);
}

void QNOnline::_weapon(int id, int index) {
    const auto* network = engine::find<V7Network>(get_tree());
    // An index outside the list, including a negative one, leaves the drawn weapon as it is.
    if (network == nullptr || index < 0 || static_cast<size_t>(index) >= network->WEAPONS.size() ||
        !visual_scene_ready()) {
        return;
    }
    const auto found = remotes.find(id);
    if (found == remotes.end()) {
        return;
    }
    RemoteRecord& row = found->second;
    // A record whose figure has died is dropped instead of mended here. The next repair pass joins
    // the peer again and takes the weapon from its row, so the change is not lost.
    if (!remote_ready(row)) {
        remove_remote(id);
        return;
    }
    const std::string& weapon = network->WEAPONS[static_cast<size_t>(index)];
    if (weapon == row.weapon) {
        return;
    }
    row.weapon = weapon;
    // A swing begun with the old weapon must not run on with the new one, whose cooldown sets a
    // different pace. With attacking cleared, the next action word that has the attack bit starts
    // a swing from zero.
    row.attacking = false;
    row.combo = 0;
    row.attack_phase = 0.0;
    QNAvatar::weapon(row.model, weapon);
    const auto player_row = network->players.find(id);
    refresh_items(row, player_row != network->players.end() ? engine::field(player_row->second, "appearance")
                                                            : Variant::object());
}

void QNOnline::_action(int id, int action) {
    const auto found = remotes.find(id);
    if (found == remotes.end()) {
        return;
    }
    RemoteRecord& row = found->second;
    const bool attacking = (action & QNPlayer::POSE_ATTACK) != 0;
    const int combo = std::min((action >> QNPlayer::POSE_COMBO_SHIFT) & 3, MAX_COMBO);
    // The phase restarts only when an attack begins or moves to another combo step. Action words
    // repeat while the attack lasts, and restarting on each would hold the swing at its first
    // frame. The comparison uses the lowered combo, so a change from 2 to 3 does not restart it.
    if (attacking && (!row.attacking || combo != row.combo)) {
        row.attack_phase = 0.0;
    }
    row.attacking = attacking;
    row.combo = combo;
    row.block = (action & QNPlayer::POSE_BLOCK) != 0;
    row.dodge = (action & QNPlayer::POSE_DODGE) != 0;
    row.swimming = (action & QNPlayer::POSE_SWIM) != 0;
    row.aiming = (action & QNPlayer::POSE_AIM) != 0;
    row.airborne = (action & QNPlayer::POSE_AIRBORNE) != 0;
}

void QNOnline::_pose(int id, const glm::vec3& pos, double yaw) {
    engine::SceneTree* tree = get_tree();
    const auto* rifts = engine::find<V47Rifts>(tree);
    if (tree == nullptr || (rifts != nullptr && rifts->transition_in_progress)) {
        return;
    }
    const auto found = remotes.find(id);
    if (found == remotes.end() || !live(found->second.node.get())) {
        return;
    }
    // update_remote takes the pose of such a peer from the arena replication and never reads this
    // track for it, so nothing is added here.
    if (tree->service<V72Replication>().has_peer(id)) {
        return;
    }
    const auto* network = engine::find<V7Network>(tree);
    const double now = now_seconds();
    // The local clock in milliseconds is only the fallback, 12.345 s giving 12345. When the peer's
    // row has a usable pose_stamp, that one is passed on instead, so spacing between samples
    // follows the stamps and not the moment of arrival.
    int64_t stamp = static_cast<int64_t>(std::llround(now * 1000.0));
    if (network != nullptr) {
        if (const auto row = network->players.find(id); row != network->players.end()) {
            stamp = engine::clamped_int(engine::field(row->second, "pose_stamp"), 0, INT64_MAX, stamp);
        }
    }
    RemoteRecord& row = found->second;
    // The pose goes into the track; update_remote samples that track each frame to place the
    // figure.
    QNV42Sync::receive(row.sync, row.node.get(), glm::dvec3(pos), yaw, stamp, now);
}

// ------------------------------------------------------------------------------------------- other signals

void QNOnline::connect_remote_signals(V7Network& network) {
    // The signal carries only the id, so the position is read from the network's table; an id with
    // no row there is ignored.
    network.player_joined.connect(life(), [this, net = &network](int id) {
        if (const auto row = net->players.find(id); row != net->players.end()) {
            _join(id, row_position(row->second));
        }
    });
    network.player_left.connect(life(), [this](int id) { _left(id); });
    network.player_pose.connect(life(), [this](int id, glm::vec3 pos, double yaw) { _pose(id, pos, yaw); });
    network.player_action.connect(life(), [this](int id, int bits) { _action(id, bits); });
    network.weapon_changed.connect(life(), [this](int id, int index) { _weapon(id, index); });
    network.appearance_changed.connect(life(), [this](int id, const Variant& look) { _appearance(id, look); });
    network.player_renamed.connect(life(), [this](int id, const std::string& name) { _renamed(id, name); });
    network.player_respawned.connect(life(), [this](int id, glm::vec3 pos) { _respawned(id, pos); });
    network.player_warped.connect(life(), [this](int id, glm::vec3 pos) { _warped(id, pos); });
    network.tnt_thrown.connect(life(), [this](int id, glm::vec3 at, glm::vec3 speed) { _tnt_thrown(id, at, speed); });
    network.lesson_learned.connect(life(), [this](int id, int count) { _lesson_learned(id, count); });
    network.spell_approved.connect(life(),
                                   [this](int id, int index, glm::vec3 target) { _spell_approved(id, index, target); });
    network.mana_changed.connect(life(), [this](int id, double value) { _mana_changed(id, value); });
    network.rejected.connect(life(), [this](const std::string& message) { _rejected(message); });
}

void QNOnline::_renamed(int id, const std::string& name) {
    const auto found = remotes.find(id);
    if (found != remotes.end()) {
        if (engine::Label3D* label = found->second.name_label.get()) {
            show_name(label, name);
        }
    }
}

void QNOnline::_warped(int id, const glm::vec3& pos) {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    const auto* network = engine::find<V7Network>(tree);
    // Only the local player is moved by a warp. Other ids are ignored here, and their figures go
    // on following their pose samples.
    if (game == nullptr || network == nullptr || !finite(pos) || id != network->multiplayer.get_unique_id()) {
        return;
    }
    auto* world = QNWorld::of(*game);
    QNPlayer* player = world != nullptr ? world->player.get() : nullptr;
    if (!visual_scene_ready() || !live(player)) {
        return;
    }
    player->set_global_position(pos);
    // Without this the speed from before the warp, such as a long fall, would carry on at the new
    // place.
    player->velocity = glm::vec3(0.0f);
    QNV39World::authority_warp(pos);
}

void QNOnline::_respawned(int id, const glm::vec3& pos) {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    const auto* network = engine::find<V7Network>(tree);
    if (game == nullptr || network == nullptr || !finite(pos)) {
        return;
    }
    auto* world = QNWorld::of(*game);
    if (id == network->multiplayer.get_unique_id()) {
        QNPlayer* player = world != nullptr ? world->player.get() : nullptr;
        if (!visual_scene_ready() || !live(player)) {
            // With no scene or live player to move, the place is kept in the state as three
            // numbers, x, y and z, so that the respawn is not lost.
            game->state["position"] = Variant::array({pos.x, pos.y, pos.z});
            return;
        }
        player->set_global_position(pos);
        player->velocity = glm::vec3(0.0f);
        QNV28Movement::reset_pose(*player);
        // While a run is waiting, the player is turned to a fixed heading. Both values are set:
        // the player's own yaw, and the rig's yaw, which is the one send_local reports to the
        // others.
        if (engine::text_field(QNV28Movement::run(), "status") == "waiting") {
            player->yaw = -glm::half_pi<float>();
            set_model_yaw(player->model, -glm::half_pi<float>());
        }
        return;
    }
    const auto* rifts = engine::find<V47Rifts>(tree);
    const auto found = remotes.find(id);
    if ((rifts != nullptr && rifts->transition_in_progress) || found == remotes.end()) {
        return;
    }
    RemoteRecord& row = found->second;
    if (engine::Node3D* node = row.node.get()) {
        // The figure is put at the new place at once, and the track is given the same target and
        // restarted, so that smoothing does not draw it across the map from where it stood before.
        node->set_global_position(pos);
    }
    row.sync.target = pos;
    row.sync.restart();
}

void QNOnline::_tnt_thrown(int id, const glm::vec3& at, const glm::vec3& speed) {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    const auto* network = engine::find<V7Network>(tree);
    auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    if (world == nullptr || network == nullptr || world->zone.get() == nullptr || !live(world->player.get()) ||
        !visual_scene_ready() || !shares_scene(id)) {
        return;
    }
    // Throws by the local player and by others both arrive here and spawn the same way; this flag
    // is what tells them apart. The local player is passed in either case.
    const bool own = id == network->multiplayer.get_unique_id();
    QNTNT::spawn(*world, at, speed, own, world->player.get());
}

void QNOnline::_lesson_learned(int id, int count) {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    const auto* network = engine::find<V7Network>(tree);
    if (game == nullptr || network == nullptr || id != network->multiplayer.get_unique_id()) {
        return;
    }
    QNAcademy::grant_lesson(*game, count);
    // The menu is drawn again only if it is the one open, so that it shows the new lesson at once
    // without opening over another menu.
    if (auto* ui = dynamic_cast<QNUI*>(game->ui.get()); ui != nullptr && ui->current_menu == "university") {
        ui->show_university();
    }
}

void QNOnline::_spell_approved(int id, int index, const glm::vec3& target) {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    const auto* network = engine::find<V7Network>(tree);
    auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    if (network == nullptr || world == nullptr || !visual_scene_ready() || !live(world->player.get()) || index < 0 ||
        static_cast<size_t>(index) >= network->SPELLS.size() || !shares_scene(id)) {
        return;
    }
    const std::string& spell = network->SPELLS[static_cast<size_t>(index)];
    // For the local player the approval runs the cast itself through its QNMagic. For anyone else
    // only the effect is drawn below: a burst at the caster, and for the three beam spells a rod
    // to the target.
    if (id == network->multiplayer.get_unique_id()) {
        if (QNMagic* magic = world->player->magic.get()) {
            magic->cast(spell, true);
        }
        return;
    }
    const auto found = remotes.find(id);
    if (found == remotes.end() || !remote_ready(found->second)) {
        return;
    }
    const engine::Color color =
        engine::Color::hex(engine::text_field(engine::field(QNMagic::SPELLS, spell), "color", "ffffff"));
    const glm::vec3 from = found->second.node->global_position() + glm::vec3(0.0f, SPELL_HEIGHT, 0.0f);
    world->burst(from, color, SPELL_PARTICLES);
    // The target is tested only here, since the burst does not use it: a spell with an unusable
    // target still shows its burst. The rod is temporary and is freed after 0.2 seconds.
    if (among(BEAM_SPELLS, spell) && finite(target)) {
        engine::MeshInstance3D* rod = QNVisual::segment(world->zone.get(), from, target, SPELL_BEAM_RADIUS, color);
        rod->name = "RemoteSpellBeam";
        engine::Tween::on(*rod).sequence().wait(SPELL_BEAM_SECONDS).free_when_done(rod);
    }
}

void QNOnline::_mana_changed(int id, double value) {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    const auto* network = engine::find<V7Network>(tree);
    // A value that is not finite is refused because it is written straight into the state. The
    // signal follows the write, so listeners read the new amount.
    if (game == nullptr || network == nullptr || id != network->multiplayer.get_unique_id() || !std::isfinite(value)) {
        return;
    }
    game->state["mana"] = value;
    game->changed.emit();
}

void QNOnline::_rejected(const std::string& message) {
    if (Game* game = engine::find<Game>(get_tree())) {
        game->say(message);
    }
}

// ------------------------------------------------------------------------------------------------ sending

double QNOnline::pose_interval(bool arena_fight, bool combat, double speed, bool turning) {
    // The order of the tests sets the priority. Outside a fight the wait is 0.05 s whatever the
    // player does. In a fight, blocking while standing still gives 0.10, a speed of 7 gives 0.10,
    // a speed of 3 or turning on the spot gives 0.125, and standing idle gives 0.6.
    if (!arena_fight) {
        return POSE_SECONDS;
    }
    if (combat || speed > FAST_SPEED) {
        return ARENA_COMBAT_SECONDS;
    }
    return speed > MOVING_SPEED || turning ? ARENA_MOVING_SECONDS : ARENA_IDLE_SECONDS;
}

bool QNOnline::pose_transition(bool moving, bool airborne) {
    // The first call always returns false, since there is no earlier frame to compare with. After
    // that, going from standing to running gives true for one frame, and the next running frame
    // gives false.
    const bool changed = v80_motion_seen && (moving != v80_was_moving || airborne != v80_was_airborne);
    v80_motion_seen = true;
    v80_was_moving = moving;
    v80_was_airborne = airborne;
    return changed;
}

void QNOnline::send_local(Game& game, const QNPlayer& player, double delta) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    if (network == nullptr) {
        return;
    }
    appearance_clock += delta;
    if (appearance_clock >= APPEARANCE_SECONDS) {
        // The clock restarts from zero instead of keeping the remainder, so two looks are never
        // compared less than 0.6 seconds apart.
        appearance_clock = 0.0;
        const auto* arena = engine::find<V10Arena>(tree);
        const Variant look{
            {"gender", engine::text_field(game.state, "gender", "male")},
            {"equipped", engine::field(game.state, "v15_equipped")},
            {"levels", engine::field(game.state, "v15_gear")},
            {"mode", engine::bool_field(game.state, "v15_gear_mode") && !(arena != nullptr && arena->local_active)}};
        // The look is compared as JSON text with the one last sent, so an unchanged look costs no
        // message. Inside an arena where the player is active, mode is sent as false whatever the
        // state says, so entering and leaving can each count as a change.
        if (std::string text = engine::to_json(look); text != last_appearance) {
            network->choose_appearance(look);
            last_appearance = std::move(text);
        }
    }

    const glm::vec3 velocity = player.velocity;
    const double speed = std::hypot(velocity.x, velocity.z);
    const bool moving = speed > MOVING_SPEED;
    const bool airborne = !player.is_on_floor();
    const double yaw = model_yaw(player.model);
    // Being in the air counts as combat here, so a jump in an arena fight is sent at the quick
    // 0.10 s rate.
    const bool combat =
        player.attack_timer > 0.0f || player.dodge_timer > 0.0f || player.blocking || player.aiming || airborne;
    // Before the first send there is no stored yaw; the current one stands in for it, the
    // difference is zero and the player does not count as turning.
    const bool turning =
        std::abs(QNV42Sync::angle_difference(engine::to_float(get_meta("v71_sent_yaw"), yaw), yaw)) > TURNING_RADIANS;
    const double interval = pose_interval(tree->service<V72Replication>().active(), combat, speed, turning);
    pose_clock += delta;
    // Called on every frame, ahead of the test, because it also remembers the flags. Moved into
    // the condition below it would be skipped on frames where the wait is over, and the next
    // comparison would use old flags. A transition cuts the wait short: a player who starts
    // running 0.1 s into the 0.6 s idle wait is sent on that frame.
    const bool transition = pose_transition(moving, airborne);
    if (pose_clock < interval && !transition) {
        return;
    }
    pose_clock = 0.0;
    network->push_local_pose(glm::dvec3(player.global_position()), yaw, player.pose_action());
    set_meta("v71_sent_yaw", yaw);
    // Reached only on frames that send a pose, so a weapon change can wait as long as the pose
    // does. A weapon that is not in the network's list is sent as -1.
    if (const std::string weapon = engine::text_field(game.state, "weapon"); weapon != last_weapon) {
        last_weapon = weapon;
        const auto at = std::find(network->WEAPONS.begin(), network->WEAPONS.end(), weapon);
        network->choose_weapon(at == network->WEAPONS.end() ? -1 : static_cast<int>(at - network->WEAPONS.begin()));
    }
}

// ------------------------------------------------------------------------------------------- frame update

bool QNOnline::seen_locally(const Game& game, int peer, const Variant& player_row, const glm::vec3& at) const {
    const engine::SceneTree* tree = get_tree();
    const auto* world = QNWorld::of(game);
    if (tree == nullptr || world == nullptr || world->player.get() == nullptr) {
        return false;
    }
    // The cheap tests come first, ahead of the session lookups. The distance limit is exclusive: a
    // player at exactly 150 metres is hidden.
    if (engine::text_field(player_row, "join_phase") != "JOIN_COMPLETE" ||
        glm::distance(at, world->player->global_position()) >= VISIBLE_METRES) {
        return false;
    }
    const QNV26Maps::Session session = QNV26Maps::session(*tree);
    const Variant& local = QNV26Maps::local_record(session, game.state);
    if (engine::int_field(player_row, "era") != engine::int_field(local, "era")) {
        return false;
    }
    const std::string key = QNV26Maps::local_key(session, game.state);
    if (QNV26Maps::peer_key(session, peer) != key) {
        return false;
    }
    // For most maps an equal key is enough. On the instanced ones the instance must match too: two
    // players who both have the key "mission" see each other only if they are in the same mission
    // instance.
    return !among(INSTANCED_MAPS, key) ||
           QNV26Maps::instance(session, peer) == QNV26Maps::local_instance(session, game.state);
}

void QNOnline::update_remotes(Game& game, double delta) {
    const auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return;
    }
    remote_repair_clock += delta;
    // Four times a second every other peer is joined again. _join returns at once for healthy
    // records, so in practice this adds peers that have become ready or entered the scene, and
    // rebuilds figures that died.
    if (remote_repair_clock >= REPAIR_SECONDS) {
        remote_repair_clock = 0.0;
        const int own = network->multiplayer.get_unique_id();
        // Ids and positions are copied out first, so the table is not being walked while _join
        // runs.
        std::vector<std::pair<int, glm::vec3>> rows;
        for (const auto& [peer, row] : network->players) {
            if (peer != own) {
                rows.emplace_back(peer, row_position(row));
            }
        }
        for (const auto& [peer, at] : rows) {
            _join(peer, at);
        }
    }
    const double now = now_seconds();
    // update_remote may erase its own record, which would break a loop running directly over the
    // map. The ids are copied and each one is looked up again.
    std::vector<int> ids;
    ids.reserve(remotes.size());
    for (const auto& [id, row] : remotes) {
        ids.push_back(id);
    }
    for (const int id : ids) {
        if (const auto found = remotes.find(id); found != remotes.end()) {
            update_remote(game, found->second, delta, now);
        }
    }
}

void QNOnline::update_remote(Game& game, RemoteRecord& row, double delta, double now) {
    engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    engine::Node3D* zone = local_zone();
    // Copied out of the record, because remove_remote below destroys the record that row refers
    // to; nothing may read row after that call.
    const int peer = row.peer;
    if (!remote_ready(row) || zone == nullptr || !zone->is_ancestor_of(row.node.get()) || !shares_scene(peer)) {
        remove_remote(peer);
        return;
    }
    // A static empty object, so the reference below stays valid when the peer has no row. Such a
    // peer reads as full health with an empty join_phase, which seen_locally rejects.
    static const Variant no_row = Variant::object();
    const auto player_row_at = network->players.find(peer);
    const Variant& player_row = player_row_at != network->players.end() ? player_row_at->second : no_row;
    engine::Node3D* node = row.node.get();

    const QNV48VehicleSync::Link link = QNV48VehicleSync::occupant(peer, vehicle_manager(game));
    // Compared as text, so this runs only when the peer boards, leaves or changes its seat. The
    // track is restarted because samples from before the change belong to another place, and the
    // model is restored only once the peer is out of the vehicle.
    if (const std::string text = link.text(); text != row.v48_link) {
        row.v48_link = text;
        row.sync.restart();
        if (link.empty()) {
            QNV35Vehicle::restore(row.model);
        }
    }

    const V72Replication& replication = tree->service<V72Replication>();
    const bool arena_peer = replication.has_peer(peer);
    // Either source can have nothing to show yet. The figure then stays where it is, and its speed
    // counts as zero.
    const std::optional<QNV42Sync::Shown> shown =
        arena_peer ? replication.sample_peer(peer) : QNV42Sync::sample(row.sync.samples, now);
    const double moving = std::clamp((shown ? shown->speed : 0.0) / WALK_SPEED, 0.0, 1.0);
    // The phase runs on every frame, also for hidden figures and on frames the distance thinning
    // skips, so the stride is up to date when the figure is next animated. The faster rate begins
    // at a blend above 0.1, a speed of 0.56.
    row.phase += delta * (moving > 0.1 ? WALK_RATE : 1.0);
    if (shown) {
        const glm::vec3 to(shown->position);
        // Arena peers ease toward the sampled place, while the others are put on it exactly. The
        // yaw is eased for both, and only on the rig; render_yaw keeps the uneased value, which
        // the mount uses.
        if (arena_peer) {
            const glm::vec3 from = node->global_position();
            node->set_global_position(from + (to - from) * static_cast<float>(1.0 - std::exp(-NODE_FOLLOW * delta)));
        } else {
            node->set_global_position(to);
        }
        row.render_yaw = shown->yaw;
        const double current = model_yaw(row.model);
        const double turn = QNV42Sync::angle_difference(current, shown->yaw) * (1.0 - std::exp(-MODEL_TURN * delta));
        set_model_yaw(row.model, static_cast<float>(current + turn));
    }
    // Comes after the sampled position is applied, so that the vehicle has the last word on where
    // the figure is. The position used for visibility is read after this.
    if (!link.empty()) {
        QNV48VehicleSync::attach(row, link);
    }
    // Runs before the visibility return, so a death goes on while the figure is hidden. A row
    // without hp counts as 100 and is never taken for dead.
    QNV65Combat::death(*node, row.model, engine::float_field(player_row, "hp", 100.0) <= 0.0, delta);
    if (engine::has_field(player_row, "hp") && row.name_label.get() != nullptr) {
        QNV53Profile::nameplate(row.name_label.get(), player_row);
    }

    const glm::vec3 at = node->global_position();
    // In the local battle a replicated arena peer is shown without the distance, era and instance
    // tests; everyone else has to pass seen_locally.
    const bool visible =
        (arena_peer && QNV26Maps::local_key(game) == "battle") || seen_locally(game, peer, player_row, at);
    show(node, visible);
    row.shown = visible;
    if (!visible) {
        return;
    }
    const auto* world = QNWorld::of(game);
    const int level = QNV36Visual::lod(glm::distance(at, world->player->global_position()));
    row.lod_clock += delta;
    // Distant figures are animated less often, but their position, turn and phase above are still
    // updated on every frame, so they glide smoothly between poses.
    if (row.lod_clock < QNV36Visual::interval(level)) {
        return;
    }
    // All the time since the last animated frame is passed on, not just this frame's. With an
    // interval of 0.1 and frames of 0.04, the third frame goes through with a step of 0.12, so
    // swings and strides keep their real speed at any distance.
    const double step = row.lod_clock;
    row.lod_clock = 0.0;
    // Level 0 is applied only on the change back to it. Farther levels are applied again on each
    // animated frame, which also covers gear that _appearance or _weapon put on in between.
    if (level != row.lod || level > 0) {
        QNV36Visual::details(row.model, level);
    }
    row.lod = level;
    animate_remote(game, row, step, player_row, static_cast<float>(moving));
}

void QNOnline::animate_remote(Game& game, RemoteRecord& row, double step, const Variant& player_row, float moving) {
    if (row.attacking) {
        // The floor keeps a zero or tiny cooldown in the data from dividing by zero or finishing a
        // swing in one frame. With the default 0.53, a step of 0.106 advances the phase by 0.2; at
        // 1 it holds until the attack ends or the combo changes.
        const double cooldown =
            std::max(MIN_COOLDOWN, engine::float_field(engine::field(engine::field(game.data, "weapons"), row.weapon),
                                                       "cooldown", DEFAULT_COOLDOWN));
        row.attack_phase = std::min(1.0, row.attack_phase + step / cooldown);
    } else {
        // -1 marks no swing, as distinct from 0, the start of one. _action sets it to 0 when the
        // next attack begins.
        row.attack_phase = -1.0;
    }
    QNAvatar::animate(row.model, static_cast<float>(row.phase), moving, static_cast<float>(row.attack_phase), row.combo,
                      row.block, row.dodge, row.weapon, row.airborne);

    const std::string family = QNEconomy::visual_weapon(game.data, row.weapon);
    // These families are held in a fixed grip in front of the body, so the arm pose that animate
    // just set is replaced. This block must therefore stay after it.
    if (family == "staff" || family == "chainsaw" || family == "rifle") {
        engine::Node3D* rig = row.model.rig.get();
        // The axes come from the rig, so the grip follows the body's turn: column 0 points right
        // and column 2 points backward, hence the minus sign for forward.
        const glm::mat3 basis = rig->global_transform().basis;
        const glm::vec3 right = glm::normalize(basis[0]);
        const glm::vec3 forward = -glm::normalize(basis[2]);
        const glm::vec3 down(0.0f, -1.0f, 0.0f);
        const float height = family == "rifle" ? 1.32f : 1.1f;
        const glm::vec3 grip =
            row.node->global_position() + glm::vec3(0.0f, height, 0.0f) + right * 0.25f + forward * 0.28f;
        // Arm 1 reaches the grip first, and the socket is then aligned with the body. The hold
        // point for arm 0 is given in the socket's space, so it is right only after both; a staff
        // skips it and leaves arm 0 as animate posed it.
        QNHumanoid::solve_arm(row.model, 1, grip, glm::normalize(right + down));
        if (row.model.hands.size() > 1) {
            align_to_model(row.model.hands[1].get(), basis);
        }
        align_to_model(row.model.socket.get(), basis);
        if (family != "staff" && row.model.socket.get() != nullptr) {
            const glm::vec3 hold = row.model.socket->global_transform().xform({-0.10f, 0.03f, -0.34f});
            QNHumanoid::solve_arm(row.model, 0, hold, glm::normalize(-right + down));
        }
        QNHumanoid::sync(row.model);
    }

    if (row.swimming) {
        QNV16Combat::swim_pose(row.model, row.phase, moving);
    } else {
        // Out of the water the socket is shown again on each animated frame, and the shield
        // follows gear_mode alone.
        show(row.model.socket.get(), true);
        show(row.model.shield.get(), row.gear_mode);
    }
    const engine::Node3D* human = row.model.rig.get();
    QNV22Forms::sync(*row.node.get(), row.model, row.form, step, moving, human != nullptr ? human->rotation().y : 0.0,
                     row.attack_phase);

    // Mount, seat and peer poses come last because each works on the same model and must override
    // the walking pose, not be overwritten by it.
    ride_mount(row, engine::text_field(player_row, "mount"), step, row.node->global_position());
    if (!row.v48_link.empty()) {
        QNV48VehicleSync::seated_pose(row, QNV48VehicleSync::occupant(row.peer, vehicle_manager(game)));
    }
    QNV36Visual::peer_pose(row.peer, row.model);
}

void QNOnline::ride_mount(RemoteRecord& row, const std::string& mount, double step, const glm::vec3& at) {
    // Dismounted, the model waits hidden for the same mount.
    if (mount.empty()) {
        show(row.horse.get(), false);
        // Kept up to date on foot as well, so that the first mounted frame measures one step and
        // not the whole walk since the last ride.
        row.mount_from = at;
        return;
    }
    // A different mount cannot reuse the model. The old one is queued for deletion and the fields
    // are cleared, so the block below builds the new one in the same call.
    if (row.horse.get() != nullptr && row.horse_mount != mount) {
        row.horse->queue_free();
        row.horse = nullptr;
        row.horse_data = MountModel{};
        row.horse_mount.clear();
    }
    if (row.horse.get() == nullptr) {
        row.horse_data = QNV26Horse::model_of(row.node.get(), mount);
        row.horse = row.horse_data.root;
        row.horse_mount = mount;
        if (engine::Node3D* root = row.horse.get()) {
            // The node stays at the rider's place and the mount is hung below it: a seat height of
            // 1.2 puts the root at y = -1.2, which brings the saddle up to the rider.
            root->set_position({0.0f, -static_cast<float>(QNV26Mounts::seat_height(mount)), 0.0f});
        }
        row.mount_from = at;
    }
    engine::Node3D* root = row.horse.get();
    // If no model came of it, the reference stays null and the next animated frame tries again.
    if (root == nullptr) {
        return;
    }
    show(root, true);
    root->set_rotation({0.0f, static_cast<float>(row.render_yaw), 0.0f});
    // Horizontal speed since the last animated frame: 0.6 metres in a step of 0.1 gives 6. Height
    // is left out, so a jump or a slope does not quicken the gait, and the floor of 0.001 avoids
    // dividing by a zero step.
    const double moved = std::hypot(at.x - row.mount_from.x, at.z - row.mount_from.z);
    QNV28Horse::animate(row.horse_data, step, moved / std::max(0.001, step));
    row.mount_from = at;
    QNV26Mounts::ride_pose(row.model, true);
}
