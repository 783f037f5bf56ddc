// QNMaterials — the atlas materials and the face and garment materials of the character design sheet.
// Atlas materials sample the 4 × 4 texture atlas, projected by texture coordinates or in world space.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/image/texture.h"
#include "engine/scene3d/material.h"

namespace QNMaterials {

// The atlas texture, loaded once; other shaders (landscape, fur) sample it too.
std::shared_ptr<engine::Texture2D> atlas();
// The character design sheet behind the face and garment materials, loaded once.
std::shared_ptr<engine::Texture2D> sheet();
// The shared atlas shader (back faces culled).
std::shared_ptr<engine::Shader> atlas_shader();

// The shared atlas material of the five values. Tile i lies in column i mod 4, row i div 4 (row 0 at top).
std::shared_ptr<engine::ShaderMaterial> get_mat(int tile, const engine::Color& tint = engine::Color::white(),
                                                float uv_scale = 1.0f, bool world = false, float metallic = 0.0f);
// The metallic value apply gives a tile: the metal tiles 7 and 12 shine.
float metallic_of(int tile);
// Sets a geometry node's material override to the atlas material of the tile (world-space projection by
// default, unlike get_mat); other nodes are left alone. Returns the node.
engine::Node* apply(engine::Node* node, int tile, const engine::Color& tint = engine::Color::white(),
                    float uv_scale = 1.0f, bool world = true);
// Textures tree trunks: every cylinder mesh node under node gets the bark tile; nothing below such a trunk
// is searched.
void tree(engine::Node* node);
// The face material of either sex.
std::shared_ptr<engine::ShaderMaterial> face(bool female);
// A garment material: part 1 tunics, 2 trousers, 3 leather; the era tints the tunic.
std::shared_ptr<engine::ShaderMaterial> garment(int part, int era);

// Forgets every cached material (era load); the shader and the textures stay.
void clear_cache();
size_t cache_size();

} // namespace QNMaterials
