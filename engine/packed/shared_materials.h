// Materials a packed file names by reference instead of holding: for files this process writes and reads
// back itself (scenery caches), so that restored meshes share the very material objects they had, textures
// and shaders included. The table only watches the materials; whoever keeps such a file keeps them alive.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Material;

namespace shared_materials {

// Notes the material (by its process-unique id) and answers that id.
uint64_t share(const std::shared_ptr<Material>& material);
// The material of that id while something still holds it; null otherwise.
std::shared_ptr<Material> find(uint64_t id);

} // namespace shared_materials

} // namespace engine
