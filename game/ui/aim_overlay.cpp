// QNAimOverlay — the reticle drawn from the player's aim state each frame.
#include "game/ui/aim_overlay.h"

#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/ui/canvas.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/v50_aim.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {

const engine::Color AIMING = engine::Color::hex("e9fff8");
const engine::Color RESTING = engine::Color::hex("fff1ce");
const engine::Color BRACKETS = engine::Color::hex("7af0bc");
const engine::Color HIT = engine::Color::hex("ffd477");
const engine::Color SHADOW_DOT(0.0f, 0.0f, 0.0f, 0.85f);
const engine::Color SHADOW_ARM(0.0f, 0.0f, 0.0f, 0.8f);

constexpr glm::vec2 ARMS[] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
// These diagonals are not unit length, so the marker's offsets apply to x and y alike: 10 and 16
// give a stroke from (10, 10) to (16, 16), about 8.5 px long.
constexpr glm::vec2 QUADRANTS[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};

} // namespace

float QNAimOverlay::gap(float aim_blend, float recoil) {
    // With aim_blend 1 and no recoil the gap is 6 px; with aim_blend 0 and recoil 0.02 it is 6 + 4
    // + 3 = 13. Nothing is clamped here, so the inputs' range decides how far the arms spread.
    return GAP + (1.0f - aim_blend) * UNAIMED_GAP + recoil * RECOIL_GAP;
}

void QNAimOverlay::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    mouse_filter = engine::MouseFilter::Ignore;
}

QNPlayer* QNAimOverlay::shown_player() const {
    const Game* g = game_context::game_of(*this);
    if (g == nullptr || !g->started || g->paused) {
        return nullptr;
    }
    const auto* world = QNWorld::of(*g);
    if (world == nullptr || world->building) {
        return nullptr;
    }
    QNPlayer* p = world->player.get();
    // A player queued for deletion can still be reached until it is freed, so it counts as none
    // here, as does one outside the tree.
    return p != nullptr && p->is_inside_tree() && !p->is_queued_for_deletion() ? p : nullptr;
}

void QNAimOverlay::_draw(engine::Canvas& canvas) {
    const QNPlayer* p = shown_player();
    if (p == nullptr) {
        return;
    }
    const glm::vec2 size = get_size();
    const glm::vec2 centre = size * 0.5f;
    // Melee weapons skip the crosshair but keep the brackets and the hit marker, which are drawn
    // later and so lie on top.
    if (!p->melee_weapon()) {
        draw_crosshair(canvas, centre, gap(p->aim_blend, p->recoil), p->aiming ? AIMING : RESTING);
    }
    if (p->aiming) {
        draw_brackets(canvas, size, *p);
    }
    if (p->hit_marker > 0.0f) {
        draw_hit_marker(canvas, centre);
    }
}

void QNAimOverlay::draw_crosshair(engine::Canvas& canvas, glm::vec2 centre, float arm_gap,
                                  const engine::Color& color) const {
    canvas.draw_circle(centre, 3.5f, SHADOW_DOT);
    canvas.draw_circle(centre, 1.8f, color);
    for (const glm::vec2 arm : ARMS) {
        const glm::vec2 from = centre + arm * arm_gap;
        const glm::vec2 to = centre + arm * (arm_gap + ARM_LENGTH);
        // The dark 5 px stroke goes first: the 2 px coloured one covers its middle and leaves a
        // 1.5 px rim on both sides.
        canvas.draw_line(from, to, SHADOW_ARM, 5.0f, true);
        canvas.draw_line(from, to, color, 2.0f, true);
    }
}

void QNAimOverlay::draw_brackets(engine::Canvas& canvas, glm::vec2 size, const QNPlayer& p) const {
    const glm::vec3 target = QNV50Aim::locked(p);
    const engine::Camera3D* view = p.camera.get();
    // A point behind the camera has no meaningful place on the screen, so it is dropped before the
    // projection, as is a target that is not finite.
    if (view == nullptr || !engine::finite(target) || view->is_position_behind(target)) {
        return;
    }
    const glm::vec2 at = view->unproject_position(target, size);
    // The negated less-than also returns for a NaN distance. On an overlay 1280 px wide the reach
    // is a circle of 256 px round the centre.
    if (!(glm::length(at - size * 0.5f) < size.x * BRACKET_REACH)) {
        return;
    }
    for (const float side : {-1.0f, 1.0f}) {
        canvas.draw_line(at + glm::vec2(side * BRACKET_OFFSET.x, -BRACKET_OFFSET.y),
                         at + glm::vec2(side * BRACKET_OFFSET.x, BRACKET_OFFSET.y), BRACKETS, 2.0f);
    }
}

void QNAimOverlay::draw_hit_marker(engine::Canvas& canvas, glm::vec2 centre) const {
    for (const glm::vec2 q : QUADRANTS) {
        canvas.draw_line(centre + q * HIT_INNER, centre + q * HIT_OUTER, HIT, 3.0f, true);
    }
}
