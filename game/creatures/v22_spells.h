// QNV22Spells — the supreme spells: their table in menu order, the behaviour each borrows, how many targets one
// pulse may strike, a deferred free that holds its node weakly, and the short-lived effect every client draws.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace engine {
class Node;
class SceneTree;
} // namespace engine
struct SpellJob;

namespace QNV22Spells {

// Spell id to name, crystal unlock price, mana cost, cooldown seconds, damage per hit (per pulse for the
// tornado), radius and range in metres, colour, icon and menu description, in menu order.
inline const engine::Variant SPELLS{
    {"v22_tornado",
     {{"name", "Tornadă astrală"},
      {"unlock", 60},
      {"cost", 32.0},
      {"cooldown", 12.0},
      {"damage", 18.0},
      {"radius", 4.0},
      {"range", 30.0},
      {"color", "bc86ff"},
      {"icon", "spell_v22_tornado"},
      {"description", "Vârtej de 4 m • 4 impulsuri de daune • încetinire."}}},
    {"v22_wave",
     {{"name", "Undă de șoc supremă"},
      {"unlock", 45},
      {"cost", 28.0},
      {"cooldown", 8.0},
      {"damage", 60.0},
      {"radius", 8.0},
      {"range", 8.0},
      {"color", "e5acff"},
      {"icon", "spell_v22_wave"},
      {"description", "Undă de 8 m • întrerupere și împingere în aventură."}}},
    {"v22_meteor",
     {{"name", "Ploaie de meteoriți"},
      {"unlock", 100},
      {"cost", 45.0},
      {"cooldown", 20.0},
      {"damage", 125.0},
      {"radius", 5.0},
      {"range", 38.0},
      {"color", "ff9e3d"},
      {"icon", "spell_v22_meteor"},
      {"description", "Impact la distanță • zona de 5 m este marcată înainte de cădere."}}},
    {"v22_lightning",
     {{"name", "Fulger în lanț"},
      {"unlock", 70},
      {"cost", 30.0},
      {"cooldown", 9.0},
      {"damage", 75.0},
      {"radius", 6.0},
      {"range", 38.0},
      {"color", "a8eaff"},
      {"icon", "spell_v22_lightning"},
      {"description", "Fulger de la distanță • maximum trei ținte apropiate în aventură."}}},
    {"v22_frost",
     {{"name", "Sanctuar de gheață"},
      {"unlock", 90},
      {"cost", 38.0},
      {"cooldown", 18.0},
      {"damage", 0.0},
      {"radius", 5.0},
      {"range", 5.0},
      {"color", "74dcff"},
      {"icon", "spell_v22_frost"},
      {"description", "Protecție 4 s • rază 5 m • inamicii obișnuiți îngheață 2 s; boss-urile încetinesc."}}},
    {"v62_sunfire",
     {{"name", "Sunfire Covenant"},
      {"unlock", 0},
      {"cost", 38.0},
      {"cooldown", 16.0},
      {"damage", 110.0},
      {"radius", 5.0},
      {"range", 38.0},
      {"color", "ffd476"},
      {"icon", "spell_v22_meteor"},
      {"description", "Solar impact • 110 damage • 5 m radius"}}},
    {"v62_void",
     {{"name", "Void Resonance"},
      {"unlock", 0},
      {"cost", 32.0},
      {"cooldown", 12.0},
      {"damage", 20.0},
      {"radius", 4.0},
      {"range", 30.0},
      {"color", "c275ff"},
      {"icon", "spell_v22_tornado"},
      {"description", "Void vortex • 4 pulses • 20 damage per pulse"}}},
    {"v62_tempest",
     {{"name", "Eternal Tempest"},
      {"unlock", 0},
      {"cost", 36.0},
      {"cooldown", 10.0},
      {"damage", 90.0},
      {"radius", 6.0},
      {"range", 38.0},
      {"color", "6fe8ff"},
      {"icon", "spell_v22_lightning"},
      {"description", "Storm chain • 90 damage • up to 3 nearby targets"}}},
};

// At most this many effects live on one client; a cast beyond them is not drawn at all.
constexpr int MAX_EFFECTS = 8;
// What the lightning behaviour strikes at most per pulse, and the bound that is no bound for the others.
constexpr int CHAIN_TARGETS = 3;
constexpr int NO_LIMIT = 1000;
inline constexpr const char* EFFECT_NAME = "V22Effect";

// The behaviour a spell borrows: the three late spells each borrow one of the first five; any other id is its
// own behaviour.
std::string behavior(const std::string& id);
int target_limit(const std::string& id);
int target_limit(const SpellJob& job);
// Frees the node after the seconds unless it is gone by then.
void dispose_later(engine::Node* node, double seconds);
// Draws the spell's effect at `at` with a flash at the caster's `origin`, in the current zone of the tree's
// world; nothing for an unknown id, without a zone, or while MAX_EFFECTS live.
void visual(engine::SceneTree& tree, const std::string& id, const glm::vec3& origin, const glm::vec3& at);

} // namespace QNV22Spells
