// Stand-in: QNV22Spells — the supreme spells unlocked with crystals, only their ids, names, crystal prices, mana
// costs and icons; a row marked `not_sold` is never sold for crystals.
#pragma once

#include "engine/core/variant.h"

namespace QNV22Spells {
inline const engine::Variant SPELLS{
    {"v22_tornado", {{"name", "Tornadă astrală"}, {"unlock", 60}, {"cost", 32.0}, {"icon", "spell_v22_tornado"}}},
    {"v22_wave", {{"name", "Undă de șoc supremă"}, {"unlock", 45}, {"cost", 28.0}, {"icon", "spell_v22_wave"}}},
    {"v22_meteor", {{"name", "Ploaie de meteoriți"}, {"unlock", 100}, {"cost", 45.0}, {"icon", "spell_v22_meteor"}}},
    {"v22_lightning", {{"name", "Fulger în lanț"}, {"unlock", 70}, {"cost", 30.0}, {"icon", "spell_v22_lightning"}}},
    {"v22_frost", {{"name", "Sanctuar de gheață"}, {"unlock", 90}, {"cost", 38.0}, {"icon", "spell_v22_frost"}}},
    {"v62_sunfire", {{"name", "Sunfire Covenant"}, {"unlock", 0}, {"cost", 38.0}, {"icon", "spell_v22_meteor"}}},
    {"v62_void", {{"name", "Void Resonance"}, {"unlock", 0}, {"cost", 32.0}, {"icon", "spell_v22_tornado"}}},
    {"v62_tempest", {{"name", "Eternal Tempest"}, {"unlock", 0}, {"cost", 36.0}, {"icon", "spell_v22_lightning"}}},
};
} // namespace QNV22Spells
