// Stand-in: QNMagic — the classic staff spells taught at the academy: id, name and mana cost (all a save check and
// the HUD read).
#pragma once

#include "engine/core/variant.h"

namespace QNMagic {
inline const engine::Variant SPELLS{
    {"fire", {{"name", "Flacără"}, {"cost", 11.0}}},     {"ice", {{"name", "Îngheț"}, {"cost", 14.0}}},
    {"lightning", {{"name", "Fulger"}, {"cost", 20.0}}}, {"shield", {{"name", "Scut astral"}, {"cost", 18.0}}},
    {"heal", {{"name", "Vindecare"}, {"cost", 21.0}}},   {"wave", {{"name", "Undă de șoc"}, {"cost", 22.0}}},
    {"blink", {{"name", "Pas eteric"}, {"cost", 13.0}}},
};
} // namespace QNMagic
