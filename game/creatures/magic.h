// QNMagic — the player's classic staff magic: the seven academy spells, their cooldowns, the astral shield and the
// temple aegis, the shield bubble and the mana springs. The staff attack casts through it; online it asks the
// server (or the arena's server) and casts again once approved.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"

namespace engine {
class MeshInstance3D;
}
class Game;
class QNPlayer;
class QNWorld;

class QNMagic : public engine::Node3D {
    BEHAVIOUR_CLASS(QNMagic, engine::Node3D)

    // id to name, mana cost, cooldown in seconds, colour and the spell menus' description, in table order.
    static inline const engine::Variant SPELLS{
        {"fire",
         {{"name", "Flacără"},
          {"cost", 11.0},
          {"cooldown", 0.8},
          {"color", "ff744f"},
          {"description", "Proiectil de foc • 38 daune"}}},
        {"ice",
         {{"name", "Îngheț"},
          {"cost", 14.0},
          {"cooldown", 1.5},
          {"color", "76e8ff"},
          {"description", "24 daune • încetinește 4 secunde"}}},
        {"lightning",
         {{"name", "Fulger"},
          {"cost", 20.0},
          {"cooldown", 2.3},
          {"color", "ffe58a"},
          {"description", "Rază instantanee • 48 daune"}}},
        {"shield",
         {{"name", "Scut astral"},
          {"cost", 18.0},
          {"cooldown", 8.0},
          {"color", "bc90ff"},
          {"description", "Reduce daunele cu 75% pentru 5 secunde"}}},
        {"heal",
         {{"name", "Vindecare"},
          {"cost", 21.0},
          {"cooldown", 7.0},
          {"color", "7bf2b5"},
          {"description", "Reface 40 viață și elimină otrava"}}},
        {"wave",
         {{"name", "Undă de șoc"},
          {"cost", 22.0},
          {"cooldown", 4.0},
          {"color", "f49ce8"},
          {"description", "30 daune și întrerupere în raza de 5 m"}}},
        {"blink",
         {{"name", "Pas eteric"},
          {"cost", 13.0},
          {"cooldown", 3.0},
          {"color", "c7adff"},
          {"description", "Avansează până la 5 m fără a trece prin ziduri"}}},
    };

    static constexpr double FIRE_DAMAGE = 38.0;
    static constexpr double ICE_DAMAGE = 24.0;
    static constexpr double LIGHTNING_DAMAGE = 48.0;
    static constexpr double WAVE_DAMAGE = 30.0;
    static constexpr double WAVE_RADIUS = 5.0;
    // Aimed spells reach this far; lightning draws its beam to the shorter BEAM_REACH when it meets nothing.
    static constexpr double SPELL_RANGE = 38.0;
    static constexpr double BEAM_REACH = 36.0;
    static constexpr double SHIELD_SECONDS = 5.0;
    static constexpr double HEAL_AMOUNT = 40.0;
    static constexpr double SPRING_RANGE = 4.2;
    static constexpr double SPRING_RATE = 28.0;
    static constexpr double SPRING_AFFINITY_RATE = 35.0;
    static constexpr double MAX_MANA = 100.0;
    // Online, at most one cast request per this many milliseconds.
    static constexpr int64_t REQUEST_GAP_MS = 250;
    static constexpr float CAST_SECONDS = 0.45f;

    engine::NodeRef<QNPlayer> player;
    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
    // Millisecond clock before which no online cast request is sent.
    int64_t request_until = 0;
    double shield_time = 0.0;
    // Set by the temple spells, as are the guardians.
    double aegis_time = 0.0;
    std::vector<engine::NodeRef<engine::Node>> guardians;
    // The shield bubble, hidden at rest.
    engine::NodeRef<engine::MeshInstance3D> shield_mesh;
    bool near_spring = false;

    // Casts id (the selected spell when empty); true when the spell took effect here. approved: the server has
    // approved and charged an online cast.
    bool cast(const std::string& id = "", bool approved = false);
    // The expanding ring of a wave at the player's feet.
    void pulse(const engine::Color& color, double radius);
    // On respawn: the shield, the aegis, the cooldowns, the pending request clock and the guardians end.
    void clear_effects();

    // The spells' strength: 1 + 0.12 per staff level, and the two elemental hearts' quarter more.
    static double power(const engine::Variant& state, const std::string& id);

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    // The step's parts.
    void count_down(double dt);
    void spin_bubble(double dt);
    void drink_springs(double dt);

    // The cast's parts: the refusals of an unapproved cast, the blink destination (none when blocked), the
    // online requests (true when one took the cast) and the spell's own effect.
    bool refuse(const std::string& id, double cost);
    std::optional<glm::vec3> blink_offset() const;
    bool send_request(const std::string& id, const std::optional<glm::vec3>& offset);
    void pay(const std::string& id, double cost, bool approved);
    void start_animation();
    bool server_job(const std::string& id, const glm::vec3& tip, const engine::Color& color);
    void release(const std::string& id, const glm::vec3& origin, const glm::vec3& tip, const glm::vec3* cover,
                 const engine::Color& color, const std::optional<glm::vec3>& offset);
    void bolt(const std::string& id, const glm::vec3& tip, const glm::vec3* cover, const engine::Color& color);
    void lightning(const glm::vec3& tip, const glm::vec3* cover, const engine::Color& color);
    void shield();
    void heal(const glm::vec3& origin);
    void wave(const glm::vec3& origin, const engine::Color& color);
    void blink(const glm::vec3& origin, const glm::vec3& offset);
    void beam(const glm::vec3& from, const glm::vec3& to, const engine::Color& color, double seconds);
    void finish_cast();

    Game* game() const;
    QNWorld* world() const;
    bool online() const;
    // The player's point of aim at that reach.
    glm::vec3 aim(double reach) const;
};
