// Where the packaged assets (data/, assets/, shaders/) are read from.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// The asset root: $QUARNEL_ASSET_DIR when set, else the project folder the program was built from.
std::filesystem::path asset_root();
// A packaged file such as "data/game.json" under the asset root.
std::filesystem::path asset_path(std::string_view relative);

} // namespace engine
