// QNAvatar — the explorer's model files as the figure builder and the start-up check read them: one reader of
// the rig files and the process-wide caches of the rigs and the imported bodies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene3d/gltf_body.h"

namespace QNAvatar {

// A rig file: joint names, absolute rest positions and parents (-1 for the root, else an earlier joint).
struct Rig {
    std::vector<std::string> names;
    std::vector<glm::vec3> positions;
    std::vector<int64_t> parents;
};

// Reads the rig file at an asset path into rig; "" when it is sound, else what is wrong (rig then holds
// nothing).
std::string read_rig(std::string_view file, Rig& rig);

// The rig file of the sex, read on first use and kept like the body below; null when it is not sound, with
// what is wrong in error when asked.
const Rig* rig(bool female, std::string* error = nullptr);

// The imported body of the sex, read on first use and kept for the process; null when its file cannot be read,
// with the reader's message in error when asked. Keyed by the file the asset root resolves to, read again only
// when that file's size or time of writing changes.
const engine::SkinnedBody* body(bool female, std::string* error = nullptr);

} // namespace QNAvatar
