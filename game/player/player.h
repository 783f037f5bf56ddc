// QNPlayer — the one local player: a capsule body with its figure, its own camera and the fixed-rate step that
// moves it. The step hands each tick to one owner (rift transition, arena death pause, co-op downed, lift,
// vehicle, mount, lobby lock, lost position, death, pause, ladder, mantle) before the normal movement runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/random.h"
#include "engine/physics/character_body_3d.h"
#include "game/player/avatar.h"
#include "game/world/v42_surface.h"

namespace engine {
class Camera3D;
}
class Game;
class QNCreature;
class QNWorld;
class QNV8Combat;
class QNMagic;
class QNV11Magic;
class V10Arena;

class QNPlayer : public engine::CharacterBody3D {
    BEHAVIOUR_CLASS(QNPlayer, engine::CharacterBody3D)

    // The player's own collision layer (value 2) and what it bumps into: world, creatures, vehicles and pets.
    static constexpr uint32_t BODY_LAYER = 2;
    static constexpr uint32_t BODY_MASK = 1 | 4 | 8;
    // World geometry only: the camera probe, the kerb ray.
    static constexpr uint32_t WORLD_MASK = 1;
    static constexpr float HEIGHT = 1.85f;
    static constexpr float RADIUS = 0.34f;
    static constexpr float CENTRE = 0.96f;

    // The action bits of the pose the online client sends; other players' views read them.
    static constexpr int POSE_ATTACK = 1;
    static constexpr int POSE_BLOCK = 2;
    static constexpr int POSE_DODGE = 4;
    // The combo step sits in bits 3 and 4, only while attacking.
    static constexpr int POSE_COMBO_SHIFT = 3;
    static constexpr int POSE_SWIM = 32;
    static constexpr int POSE_AIM = 64;
    static constexpr int POSE_AIRBORNE = 128;

    // Look and movement input.
    float yaw = 0.65f;
    float pitch = 0.26f;
    // The on-screen stick: x right, y down (forward is negative y).
    glm::vec2 touch_move{0.0f};
    bool sprinting = false;
    bool dragging = false;
    bool jump_requested = false;
    float coyote_time = 0.0f;
    float jump_buffer = 0.0f;
    bool swimming = false;
    float landing = 0.0f;
    bool previous_floor = true;
    float motion_blend = 0.0f;
    float anim = 0.0f;
    float steps = 0.0f;

    // Health and hazards.
    double stamina = 100.0;
    bool dead = false;
    float invulnerable = 0.0f;
    float environmental_tick = 0.0f;
    float poison_timer = 0.0f;
    float poison_tick = 0.0f;
    float hit_reaction = 0.0f;

    // Attacks.
    float attack_timer = 0.0f;
    float attack_duration = 0.53f;
    float attack_elapsed = 0.0f;
    bool hit_pending = false;
    bool heavy_attack = false;
    int combo = 0;
    float combo_window = 0.0f;
    bool attack_buffer = false;
    engine::NodeRef<engine::Node3D> target;
    float counter_timer = 0.0f;
    bool counter_strike = false;
    bool aerial_strike = false;
    int strike_count = 0;

    // Guard and dodge.
    bool blocking = false;
    bool aiming = false;
    float parry_timer = 0.0f;
    float dodge_timer = 0.0f;
    float dodge_cooldown = 0.0f;
    glm::vec3 dodge_direction{0.0f};
    float dodge_side = 0.0f;
    bool sliding = false;

    // Stance, kick and camera state.
    float combat_ready = 0.0f;
    float recoil = 0.0f;
    float hit_marker = 0.0f;
    float camera_shake = 0.0f;
    float aim_blend = 0.0f;
    bool camera_ready = false;
    float camera_aim_blend = 0.0f;
    bool camera_blocked = false;

    // Posing and the blade trail.
    // The ten eased joints: hips, torso, the legs, the knees, the arms, the elbows (left first); their rotations
    // from before this step's posing.
    std::vector<engine::NodeRef<engine::Node3D>> pose_nodes;
    std::vector<glm::quat> pose_rotations;
    std::optional<glm::vec3> blade_previous;
    float trail_clock = 0.0f;
    // Millisecond clock in seconds.
    double staff_equip_until = 0.0;

    // Mantle and the last safe standing point.
    float mantle_time = 0.0f;
    glm::vec3 mantle_from{0.0f};
    glm::vec3 mantle_to{0.0f};
    float mantle_cooldown = 0.0f;
    std::optional<glm::vec3> safe_position;
    float safe_clock = 0.0f;
    int void_recoveries = 0;

    // The parts made when the body enters the scene.
    AvatarModel model;
    engine::NodeRef<engine::Camera3D> camera;
    engine::NodeRef<QNV8Combat> legendary;
    engine::NodeRef<QNMagic> magic;
    engine::NodeRef<QNV11Magic> red_magic;

    // Where the liquid sample comes from; the surface service by default (tests put a pool anywhere).
    std::function<QNV42Surface::Sample(const QNPlayer&)> surface_sample;
    // Counted by the cosmetics refresh.
    int cosmetics_refreshes = 0;

    // The action field of the pose: attacking (with the combo step), blocking, dodging, swimming, aiming and
    // airborne (neither on the floor nor swimming).
    int pose_action() const;

    // The look heading's forward (tilted down by pitch) and right vectors.
    static glm::vec3 heading_forward(float yaw, float pitch = 0.0f);
    static glm::vec3 heading_right(float yaw);
    // The share of the way an exponential approach at rate covers in dt.
    static float smoothing(double rate, double dt);

    // Turns the view by a motion in screen units.
    void look(glm::vec2 delta);
    // Places the camera for this step, then lets the form follow.
    void update_camera(double dt);
    // The camera's placement point from anchor toward desired, pulled in before level geometry; sets
    // camera_blocked.
    glm::vec3 camera_safe_position(glm::vec3 anchor, glm::vec3 desired);

    // Dresses and arms the figure from the save (a new figure when the gender changed), resets the attack
    // state and rebuilds the eased joints (player_pose.cpp).
    void refresh_cosmetics();
    // The arms' hold of the weapon family, after the shared animation.
    void update_weapon_pose();
    // Samples the blade tip in the middle of a melee swing and draws the trail between samples.
    void update_blade_trail(double dt);
    // The step's posing after the body moved: the shared animation, look turn, aim arms, accents, eased joints,
    // the weapon hold, the swim pose, then the skeleton synchronised. flinch follows the strike timing.
    void pose_model(double dt);
    void flinch();

    // Attacks (player_attack.cpp). attack is true when an attack started or an owner took the press; the strike
    // lands later, at the swing's impact phase (at once for firearms), through resolve_strike.
    bool attack(bool heavy = false);
    void resolve_strike();
    // What the solo strike of the current attack deals to its target.
    double strike_damage() const;
    // The point the view aims at for a reach of distance metres, through the aim assist.
    glm::vec3 aim_point(float distance = 30.0f);
    // Where shots leave the weapon.
    glm::vec3 muzzle_position() const;
    // Hit feedback, wherever a hit by the player lands.
    void confirm_hit();
    // The nearest visible live creature within range: all around close by, only in front beyond.
    QNCreature* acquire_target(double range);
    // Where a strike goes instead of the solo resolution (player_routes.cpp), in this order: online the Colosseum
    // and the Castle Siege, the battle map's arena weapons, the solo prison and flood maps, a local arena match,
    // then any other online map; true when one took it.
    bool route_strike();
    // A press of a battle-map arena weapon: sent to the arena's lease with a short local lock only (true when sent).
    bool arena_special_attack();
    // Called when the arena weapon changes: the attack, the guard, the aim and both staffs' pending casts end.
    void reset_arena_weapon_controller();
    // The TNT throw (player_tnt.cpp): a charge toward the aim point, online through the server.
    bool throw_tnt();

    // The swing's timing fields: the stance an attack keeps, and the muzzle kick of a shot.
    static constexpr float COMBAT_READY = 4.5f;
    static constexpr float RECOIL_KICK = 0.018f;
    static constexpr float RECOIL_MOST = 0.035f;

    // Defence and harm, built in player_defence.cpp.
    void set_block(bool on);
    void dodge();
    // source: the world point the harm comes from (the guard only turns hits that have one); boss: a boss dealt it.
    void take_damage(double amount, std::optional<glm::vec3> source = std::nullopt, bool boss = false);
    void respawn();
    // Below this height the body is out of the world and is put back.
    static constexpr float VOID_DEPTH = -10.0f;
    void recover_from_void();
    // A local arena match runs; a ladder climb runs (the tag v16_climbing).
    bool arena_active() const;
    bool climbing() const;
    // The mantle (player_mantle.cpp): where the body would stand on the ledge ahead in direction (none when no
    // ledge fits), the start of one, and its step while mantle_time runs.
    std::optional<glm::vec3> mantle_destination(glm::vec3 direction);
    bool try_mantle(glm::vec3 direction);
    void advance_mantle(double dt);
    void sample_safe_point();
    // Defence and harm are built (player_defence.cpp): set_block raises the guard only with a melee weapon and
    // 10 stamina, each raise opening a parry window, and aims with other weapons; dodge is a short invulnerable
    // burst, a slide when sprinting forward; respawn stands the player at the era's checkpoint or start, or hands
    // it to the map or mode that returns it; recover_from_void puts the body on the last firm, free standing
    // point, which sample_safe_point keeps once a second. The dead body's step counts respawn_timer down (seconds
    // until the respawn, 0 when none is due).
    float respawn_timer = 0.0f;
    void await_respawn(double dt);
    // The saved weapon's type in the game data ("melee" when the row says nothing).
    std::string weapon_type() const;
    bool melee_weapon() const { return weapon_type() == "melee"; }
    // The weapon the save holds (the sword without a game).
    std::string weapon() const;

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    // Parts of the step (player_step.cpp).
    bool run_gates(double dt);
    void place_camera(double dt);
    void count_down_timers(double dt);
    void sample_surface(double dt);
    glm::vec2 input_vector(double dt);
    float target_speed(glm::vec3& direction, double dt);
    void face_model(glm::vec3 direction, double dt);
    float acceleration(bool grounded, float input_length) const;
    void try_jump(bool grounded, bool dodging);
    void step_up(glm::vec3 direction);
    void apply_knock(double dt);
    // Whether the world map's bounds and its shore current hold here (the world map, outside the arena).
    bool map_bounds_apply() const;
    void clamp_to_map(bool over_sea);
    void shore_current(double dt);
    void look_turn(double dt);
    void aim_arms();
    void dodge_and_landing();
    void ease_joints(double dt);
    void hold_two_handed(engine::Node3D& rig, float up, float right, float forward);
    void hold_firearm(engine::Node3D& rig, const std::string& alias);
    void footsteps(float speed, double dt);
    // The mantle's pose at its progress t (0..1): the base pose, the torso over the edge, arms up, knees bent.
    void pose_mantle(float t);
    // Parts of the harm (player_defence.cpp): the guard turns a hit of amount from source and answers what
    // goes through; the spell shields scale the amount; the map's own respawn; the standing-up of a respawn;
    // whether a recovery may put the body at p.
    double guard(double amount, glm::vec3 source);
    void spell_shields(double& amount);
    bool map_respawn();
    void revive();
    bool safe_to_stand(glm::vec3 p);
    // Parts of attack (player_attack.cpp): the result when a check or another owner decides the press, the
    // running swing's buffer and the refusing states with the price paid (false: nothing paid), the swing.
    std::optional<bool> press_owner();
    bool pay_for_attack(bool heavy);
    void start_attack(bool heavy);
    // The saved weapon's reach and swing length from its row, bounded.
    double weapon_range() const;
    double weapon_cooldown() const;
    // The figure's facing (the look heading without one), and the melee front point: the weapon's reach ahead of
    // the body, 1 m up.
    glm::vec3 model_forward() const;
    glm::vec3 front_point(double range) const;
    // What an arena's server is handed: the front point for melee, the aim point at the reach otherwise.
    glm::vec3 strike_aim(double range);
    // Whether online strikes reach a creature (the raid bosses and the present era's shared enemies).
    static bool online_target(const QNCreature& creature);
    // Steps of route_strike (player_routes.cpp): a local arena match's strike, and the strike on any other online
    // map with its aim: a boss or shared enemy, the nearest battle opponent ahead, or the map's own target.
    void local_arena_strike(V10Arena& arena);
    void online_strike();
    glm::vec3 online_aim(double range, bool melee);
    std::optional<glm::vec3> battle_opponent(double range) const;
    glm::vec3 map_target(const std::string& map, double range);

    // Helpers over the tree's services.
    Game* game() const;
    QNWorld* world() const;
    bool online() const;
    bool course_active() const;
    // The arena's death pause runs, the body stands in a moving lift cabin or on a ladder, or the player is down
    // in co-op.
    bool arena_dead() const;
    bool lifting() const;
    bool coop_downed() const;
    int64_t now_ms() const;
    double world_time() const;
    // The saved weapon's row of the game data (null when it has none), and whether it is an arena special weapon.
    const engine::Variant& weapon_row() const;
    bool arena_weapon() const;
    bool mounted() const;
    // The millisecond clock in seconds.
    double now_seconds() const { return static_cast<double>(now_ms()) / 1000.0; }
    std::string map_key() const;
    bool on_era_sea() const;
    bool input_open() const;
    void press(const engine::InputEvent& event);

    // The body's parts (shape, figure, camera, casters) are made on the first entry only.
    bool parts_made_ = false;
    // This step's water level, for the float.
    double water_level_ = QNV42Surface::DRY;
    engine::Rng rng_;
};
