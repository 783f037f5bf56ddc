// Stand-ins for the creature and magic services that saving and loading read: the shape-shift and spell
// progress hook, and the four spell tables (only their ids and names, which is all a save check needs).
#pragma once

#include "engine/core/variant.h"

class Game;

namespace QNV22Progress {
void ensure(Game& game);
}

// The classic staff spells taught at the academy.
namespace QNMagic {
inline const engine::Variant SPELLS{
    {"fire", {{"name", "Flacără"}}},       {"ice", {{"name", "Îngheț"}}},     {"lightning", {{"name", "Fulger"}}},
    {"shield", {{"name", "Scut astral"}}}, {"heal", {{"name", "Vindecare"}}}, {"wave", {{"name", "Undă de șoc"}}},
    {"blink", {{"name", "Pas eteric"}}},
};
} // namespace QNMagic

// The spells learned in the ancient temples.
namespace QNTempleMagic {
inline const engine::Variant SPELLS{
    {"aegis", {{"name", "Egida Atenei"}}},
    {"bronze", {{"name", "Străjerii de bronz"}}},
    {"ra", {{"name", "Sigiliul lui Ra"}}},
};
} // namespace QNTempleMagic

// The supreme spells unlocked with crystals.
namespace QNV22Spells {
inline const engine::Variant SPELLS{
    {"v22_tornado", {{"name", "Tornadă astrală"}}},    {"v22_wave", {{"name", "Undă de șoc supremă"}}},
    {"v22_meteor", {{"name", "Ploaie de meteoriți"}}}, {"v22_lightning", {{"name", "Fulger în lanț"}}},
    {"v22_frost", {{"name", "Sanctuar de gheață"}}},   {"v62_sunfire", {{"name", "Sunfire Covenant"}}},
    {"v62_void", {{"name", "Void Resonance"}}},        {"v62_tempest", {{"name", "Eternal Tempest"}}},
};
} // namespace QNV22Spells

// The red staff's own spells.
namespace QNV11Magic {
inline const engine::Variant SPELLS{
    {"red_bolt", {{"name", "Red Bolt"}}},
    {"fire_blast", {{"name", "Fire Blast"}}},
    {"shockwave", {{"name", "Shockwave"}}},
    {"red_beam", {{"name", "Red Beam"}}},
    {"meteor_strike", {{"name", "Meteor Strike"}}},
    {"red_shield", {{"name", "Red Shield"}}},
    {"temporal_storm", {{"name", "Temporal Storm"}}},
};
} // namespace QNV11Magic
