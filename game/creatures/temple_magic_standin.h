// Stand-in: QNTempleMagic — the spells learned in the ancient temples, only their ids and names.
#pragma once

#include "engine/core/variant.h"

namespace QNTempleMagic {
inline const engine::Variant SPELLS{
    {"aegis", {{"name", "Egida Atenei"}}},
    {"bronze", {{"name", "Străjerii de bronz"}}},
    {"ra", {{"name", "Sigiliul lui Ra"}}},
};
} // namespace QNTempleMagic
