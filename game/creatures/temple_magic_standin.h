// Stand-in: QNTempleMagic — the spells learned in the ancient temples, only their ids, names and mana costs.
#pragma once

#include "engine/core/variant.h"

namespace QNTempleMagic {
inline const engine::Variant SPELLS{
    {"aegis", {{"name", "Egida Atenei"}, {"cost", 20.0}}},
    {"bronze", {{"name", "Străjerii de bronz"}, {"cost", 27.0}}},
    {"ra", {{"name", "Sigiliul lui Ra"}, {"cost", 21.0}}},
};
} // namespace QNTempleMagic
