// Stand-in: QNMagic — the classic staff spells taught at the academy, by id and name (all a save check reads).
#pragma once

#include "engine/core/variant.h"

namespace QNMagic {
inline const engine::Variant SPELLS{
    {"fire", {{"name", "Flacără"}}},       {"ice", {{"name", "Îngheț"}}},     {"lightning", {{"name", "Fulger"}}},
    {"shield", {{"name", "Scut astral"}}}, {"heal", {{"name", "Vindecare"}}}, {"wave", {{"name", "Undă de șoc"}}},
    {"blink", {{"name", "Pas eteric"}}},
};
} // namespace QNMagic
