// QNMapView — the drawn map of the current era in the map screen: 8-metre cells of terrain (dark where not yet
// explored), shelters, world places, near enemies, the tracked objectives, the crossed rifts and the player
// with a heading line. It takes no input; its picture is worked out once when first drawn and again only when
// its size changes, and every frame of the interface replays that picture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/ui/control.h"

class QNUI;

class QNMapView : public engine::Control {
    BEHAVIOUR_CLASS(QNMapView, engine::Control)

public:
    static constexpr glm::vec2 MIN_SIZE{400.0f, 450.0f};
    // The frame sits this far inside every edge.
    static constexpr float INSET = 12.0f;
    // Enemies this near the player (m) are shown.
    static constexpr float ENEMY_REACH = 20.0f;
    // Cells whose centre is nearer than this (m, on both axes) to the crater are painted as the crater.
    static constexpr double CRATER_REACH = 7.0;
    static constexpr glm::vec2 CRATER{145.0f, 94.0f};
    // Lightening of an explored cell per metre of height.
    static constexpr double HEIGHT_LIGHT = 0.012;

    static const engine::Color UNEXPLORED;
    static const engine::Color WATER;
    static const engine::Color CRATER_COLOUR;

    // Where the world position p falls on a view of this size; outside the frame for a point off the grid.
    static glm::vec2 map_point(const glm::vec3& p, glm::vec2 size);
    // The cell id of p, taking the nearest edge cell for a point off the grid.
    static int cell_of(const glm::vec3& p);
    // Whether p lies in an explored cell of the state's current era.
    static bool known(const engine::Variant& state, const glm::vec3& p);
    // The colour of an explored cell of this era with terrain height h and water level `water` at its centre.
    static engine::Color cell_colour(int era, double h, double water, glm::vec2 centre);
    // The era's base terrain colour (era held within 0..5).
    static engine::Color base_colour(int era);

    // The shell whose frame style and icons the picture uses; set before the view enters the tree.
    QNUI* shell = nullptr;

    // How often the picture was worked out (each evaluates every cell's height and water once).
    uint64_t builds() const { return builds_; }

    glm::vec2 get_minimum_size() override;

protected:
    void _ready() override;
    void _draw(engine::Canvas& canvas) override;

private:
    using Stroke = std::function<void(engine::Canvas&)>;

    void build();
    void add_frame(glm::vec2 size);
    void add_cells(glm::vec2 size, const engine::Variant& state);
    void add_places(glm::vec2 size, const engine::Variant& state);
    void add_enemies(glm::vec2 size, const engine::Variant& state, const glm::vec3& player);
    void add_objectives(glm::vec2 size, const engine::Variant& state);
    void add_player(glm::vec2 size);
    void marker(glm::vec2 size, const glm::vec3& p, const engine::Color& c, float r);
    void ring(glm::vec2 size, const glm::vec3& p, const engine::Color& c, float r, float width);
    void icon(glm::vec2 size, const glm::vec3& p, const std::string& id, float side);

    std::vector<Stroke> picture_;
    glm::vec2 built_size_{-1.0f};
    uint64_t builds_ = 0;
};
