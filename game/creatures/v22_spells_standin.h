// Stand-in: QNV22Spells — the supreme spells unlocked with crystals, only their ids, names, mana costs and icons.
#pragma once

#include "engine/core/variant.h"

namespace QNV22Spells {
inline const engine::Variant SPELLS{
    {"v22_tornado", {{"name", "Tornadă astrală"}, {"cost", 32.0}, {"icon", "spell_v22_tornado"}}},
    {"v22_wave", {{"name", "Undă de șoc supremă"}, {"cost", 28.0}, {"icon", "spell_v22_wave"}}},
    {"v22_meteor", {{"name", "Ploaie de meteoriți"}, {"cost", 45.0}, {"icon", "spell_v22_meteor"}}},
    {"v22_lightning", {{"name", "Fulger în lanț"}, {"cost", 30.0}, {"icon", "spell_v22_lightning"}}},
    {"v22_frost", {{"name", "Sanctuar de gheață"}, {"cost", 38.0}, {"icon", "spell_v22_frost"}}},
    {"v62_sunfire", {{"name", "Sunfire Covenant"}, {"cost", 38.0}, {"icon", "spell_v22_meteor"}}},
    {"v62_void", {{"name", "Void Resonance"}, {"cost", 32.0}, {"icon", "spell_v22_tornado"}}},
    {"v62_tempest", {{"name", "Eternal Tempest"}, {"cost", 36.0}, {"icon", "spell_v22_lightning"}}},
};
} // namespace QNV22Spells
