// QNV11Magic — the red staff's magic, a node under the local player: seven spells with delayed area impacts, a
// channelled beam, a meteor and a damage-absorbing shield. Solo it resolves them itself; online it asks the arena
// service and applies the cast once approved. It also builds the staff, poses the caster and draws every red effect.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/player/avatar.h"

namespace engine {
class MeshInstance3D;
}
class Game;
class QNPlayer;
class QNWorld;

class QNV11Magic : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV11Magic, engine::Node3D)

    // id to name, mana cost, cooldown (s), damage, radius (m) and HUD icon.
    static inline const engine::Variant SPELLS{
        {"red_bolt",
         {{"name", "Red Bolt"},
          {"cost", 6.0},
          {"cooldown", 0.55},
          {"damage", 27.0},
          {"radius", 0.9},
          {"icon", "spell_fire"}}},
        {"fire_blast",
         {{"name", "Fire Blast"},
          {"cost", 13.0},
          {"cooldown", 3.0},
          {"damage", 48.0},
          {"radius", 4.0},
          {"icon", "spell_fire"}}},
        {"shockwave",
         {{"name", "Shockwave"},
          {"cost", 15.0},
          {"cooldown", 5.0},
          {"damage", 25.0},
          {"radius", 6.0},
          {"icon", "spell_wave"}}},
        {"red_beam",
         {{"name", "Red Beam"},
          {"cost", 7.0},
          {"cooldown", 8.0},
          {"damage", 11.0},
          {"radius", 0.65},
          {"icon", "spell_lightning"}}},
        {"meteor_strike",
         {{"name", "Meteor Strike"},
          {"cost", 28.0},
          {"cooldown", 18.0},
          {"damage", 130.0},
          {"radius", 6.0},
          {"icon", "spell_fire"}}},
        {"red_shield",
         {{"name", "Red Shield"},
          {"cost", 17.0},
          {"cooldown", 12.0},
          {"damage", 0.0},
          {"radius", 2.0},
          {"icon", "spell_shield"}}},
        {"temporal_storm",
         {{"name", "Temporal Storm"},
          {"cost", 46.0},
          {"cooldown", 45.0},
          {"damage", 17.0},
          {"radius", 8.0},
          {"icon", "spell_lightning"}}},
    };
    // The cycle order.
    static constexpr std::array<std::string_view, 7> ORDER{"red_bolt",      "fire_blast", "shockwave",     "red_beam",
                                                           "meteor_strike", "red_shield", "temporal_storm"};
    static inline const engine::Color RED = engine::Color::hex("ff4058");

    // Where the server resolves the beam, its seven ticks of 6 mana are paid with the cast.
    static constexpr double BEAM_PREPAID = 42.0;
    static constexpr double BEAM_SECONDS = 1.4;
    static constexpr double BEAM_PERIOD = 0.2;
    static constexpr double BEAM_TICK_MANA = 6.0;
    static constexpr double BEAM_TICK_DAMAGE = 11.0;
    static constexpr double SHIELD_SECONDS = 5.0;
    static constexpr double SHIELD_FACTOR = 0.30;
    static constexpr double PENDING_SECONDS = 0.6;
    static constexpr double MANA_REGEN = 3.5;
    static constexpr double MAX_MANA = 100.0;
    static constexpr float CAST_SECONDS = 0.52f;
    static constexpr float AIM_REACH = 38.0f;
    static constexpr float METEOR_REACH = 35.0f;
    static constexpr float METEOR_AHEAD = 19.0f;
    static constexpr double METEOR_SECONDS = 1.2;
    static constexpr float LIGHT_FADE_BEGIN = 7.0f;
    inline static const std::string MANA_TEXT = "Mana insuficientă pentru ";

    // A delayed impact: seconds left before it strikes the target.
    struct Job {
        std::string id;
        glm::vec3 target{0.0f};
        double time = 0.0;
    };

    engine::NodeRef<QNPlayer> player;
    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
    double shield_time = 0.0;
    double beam_time = 0.0;
    double beam_clock = 0.0;
    // Seconds an online request is awaited; no new cast meanwhile.
    double pending = 0.0;
    std::vector<Job> jobs;
    engine::NodeRef<engine::MeshInstance3D> shield_mesh;

    // The saved v11_spell, red_bolt when unset or unknown.
    static std::string selected(const engine::Variant& state);
    std::string selected() const;
    // The next spell of ORDER, wrapping; saved and announced.
    void cycle();
    // The aim point's contact within 38 m from the chest, or the point 38 m along that line.
    glm::vec3 target_point();
    // Casts id (the selected spell when empty): solo at once, online as a request; false when refused.
    bool cast(const std::string& id = "");
    // Applies a cast (solo, or the server's cast effect reaching the caster).
    void approved(const std::string& id, const glm::vec3& origin, const glm::vec3& target, bool local_damage);
    void area_hit(const glm::vec3& point, double radius, double damage, double push);
    // Respawn or leaving the arena: shield, beam, jobs, the pending request and the cooldowns end.
    void clear_effects();

    // Whether the equipped weapon looks like the red staff (the prison's chrono staff does).
    static bool red_staff_held(const Game& game, const std::string& weapon);
    // The red staff in a weapon socket.
    static void make_staff(engine::Node* socket);
    // The caster's arms at the cast's phase (-1 when not casting) and the animation clock.
    static void pose(AvatarModel& model, float phase, float t);
    // The effect of a stage ("cast", "tick" or "impact") of a red spell in the world's zone.
    static void fx(QNWorld* w, const std::string& id, const glm::vec3& origin, const glm::vec3& target,
                   const std::string& stage = "cast");

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    Game* game() const;
    QNWorld* world() const;
    bool online() const;
    bool in_arena_match() const;
    // The local map is one whose server resolves the staffs' spells.
    bool combat_map() const;
    double price(const std::string& id) const;
    glm::vec3 meteor_ground(glm::vec3 target) const;
    void count_down(double dt);
    void run_jobs(double dt);
    void run_beam(double dt);
    void beam_tick();
};
