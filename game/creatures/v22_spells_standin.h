// Stand-in: QNV22Spells — the supreme spells unlocked with crystals, only their ids and names.
#pragma once

#include "engine/core/variant.h"

namespace QNV22Spells {
inline const engine::Variant SPELLS{
    {"v22_tornado", {{"name", "Tornadă astrală"}}},    {"v22_wave", {{"name", "Undă de șoc supremă"}}},
    {"v22_meteor", {{"name", "Ploaie de meteoriți"}}}, {"v22_lightning", {{"name", "Fulger în lanț"}}},
    {"v22_frost", {{"name", "Sanctuar de gheață"}}},   {"v62_sunfire", {{"name", "Sunfire Covenant"}}},
    {"v62_void", {{"name", "Void Resonance"}}},        {"v62_tempest", {{"name", "Eternal Tempest"}}},
};
} // namespace QNV22Spells
