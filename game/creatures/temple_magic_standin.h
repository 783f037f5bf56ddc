// Stand-in: QNTempleMagic — the spells learned in the ancient temples, only their ids, names and mana costs, and
// a cast that is only recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class QNMagic;

namespace QNTempleMagic {
inline const engine::Variant SPELLS{
    {"aegis", {{"name", "Egida Atenei"}, {"cost", 20.0}}},
    {"bronze", {{"name", "Străjerii de bronz"}, {"cost", 27.0}}},
    {"ra", {{"name", "Sigiliul lui Ra"}, {"cost", 21.0}}},
};

// The casts asked for, in order; whether one took effect is the test's answer.
inline std::vector<std::string> casts;
inline bool cast_result = true;
inline bool cast(QNMagic& /*magic*/, const std::string& id) {
    standin_record(casts, id);
    return cast_result;
}
} // namespace QNTempleMagic
