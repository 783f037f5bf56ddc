// Stand-in: QNV19Progress::trophy_icon — the icon of an achievement: the trophy icon for every one.
#pragma once

#include <string>

namespace QNV19Progress {
inline std::string trophy_icon(const std::string& /*achievement*/) {
    return "trophy";
}
} // namespace QNV19Progress
