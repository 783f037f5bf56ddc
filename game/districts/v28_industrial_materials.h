// QNV28Industrial — the Industrial era's materials: one world-space shader (industrial.glsl) drawing brick courses
// with mortar and soot, wet setts, planks with grain, corroded metal, paint and dressed stone; one material per kind
// and tint, made on first use and kept for the program's life, so the era's many boxes share a few.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/image/color.h"
#include "engine/scene3d/material.h"

namespace QNV28Industrial {

// True for the kinds the industrial shader draws: brick, paving, wood, paint, metal, limestone, white_stone.
bool industrial_kind(const std::string& kind);
// The industrial shader's style number of a kind; -1 for a kind it does not draw.
int industrial_style(const std::string& kind);
// The shared industrial shader.
std::shared_ptr<engine::Shader> shader();
// The era's material of (kind, tint): the industrial one for its kinds, else the ordinary world-space one.
std::shared_ptr<engine::ShaderMaterial> material(const std::string& kind,
                                                 const engine::Color& tint = engine::Color::white());
// How many industrial materials have been made so far.
size_t material_count();

} // namespace QNV28Industrial
