// Stand-in: QNV19Materials — the cached gear material of a gear entry in a colour; here the kit's plain colour
// material (rough, not metallic, as the leather family of tier-0 entries).
#pragma once

#include <memory>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "game/geometry/visual.h"

namespace QNV19Materials {
inline std::shared_ptr<engine::Material> material(const engine::Variant& /*entry*/, const engine::Color& color) {
    return QNVisual::mat(color);
}
} // namespace QNV19Materials
