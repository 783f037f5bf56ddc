// Asset root lookup.
#include "engine/core/assets.h"

#include <cstdlib>

namespace engine {

std::filesystem::path asset_root() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("QUARNEL_ASSET_DIR"); dir != nullptr && *dir != '\0') {
        return std::filesystem::path(dir);
    }
    return std::filesystem::path(QUARNEL_SOURCE_DIR);
}

std::filesystem::path asset_path(std::string_view relative) {
    // An absolute argument replaces the root, as path's operator/ does.
    return asset_root() / std::filesystem::path(relative);
}

} // namespace engine
