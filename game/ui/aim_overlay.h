// QNAimOverlay — the HUD's aim reticle: the crosshair of ranged weapons, brackets round the target the aim
// assist locked while aiming, and the hit marker. It fills the screen, ignores the pointer and is drawn anew
// with every frame of the interface.
#pragma once

#include <glm/vec2.hpp>

#include "engine/image/color.h"
#include "engine/ui/control.h"

class QNPlayer;

class QNAimOverlay : public engine::Control {
    BEHAVIOUR_CLASS(QNAimOverlay, engine::Control)

    static constexpr float GAP = 6.0f;
    // Extra gap (px) when not aimed at all, and per unit of recoil.
    static constexpr float UNAIMED_GAP = 4.0f;
    static constexpr float RECOIL_GAP = 150.0f;
    static constexpr float ARM_LENGTH = 9.0f;
    // Brackets show for a target projected nearer the centre than this share of the width.
    static constexpr float BRACKET_REACH = 0.2f;
    static constexpr glm::vec2 BRACKET_OFFSET{15.0f, 12.0f};
    // The hit marker's strokes run between these offsets from the centre, on both axes.
    static constexpr float HIT_INNER = 10.0f;
    static constexpr float HIT_OUTER = 16.0f;

    // The crosshair's gap from the centre to the arms' inner ends.
    static float gap(float aim_blend, float recoil);

protected:
    void _ready() override;
    void _draw(engine::Canvas& canvas) override;

private:
    // The player the reticle is for: none before the game starts, while paused or building.
    QNPlayer* shown_player() const;
    void draw_crosshair(engine::Canvas& canvas, glm::vec2 centre, float gap, const engine::Color& color) const;
    // size is the overlay's, the target projected into it.
    void draw_brackets(engine::Canvas& canvas, glm::vec2 size, const QNPlayer& p) const;
    void draw_hit_marker(engine::Canvas& canvas, glm::vec2 centre) const;
};
