// Stand-in for the profile schema repair: adds the profile keys with neutral defaults.
#pragma once

#include "engine/core/variant.h"

namespace QNV32Profile {
void ensure(engine::Variant& state);
}
