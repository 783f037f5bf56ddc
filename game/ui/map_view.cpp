// QNMapView — the map's picture, worked out once per size from the save, the terrain and the world's lists.
#include "game/ui/map_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/ui/canvas.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

// Turns the save, the terrain and the world's lists into a list of drawing strokes and replays
// that list on every draw. A draw rebuilds it when the view's size differs from the last built
// one, so changes in the world alone do not show up. build runs its steps in painting order, from
// the frame and cells up to the player, and later strokes cover earlier ones. Positions become
// pixels through map_point during the build, so the strokes hold finished values and replaying
// them reads neither game nor world.
const Color QNMapView::UNEXPLORED = Color::hex("12232d");
const Color QNMapView::WATER = Color::hex("358ab0");
const Color QNMapView::CRATER_COLOUR = Color::hex("eb723c");

namespace {

// Indexed by era number. base_colour clamps to eras::LAST, so that value has to stay below the
// number of entries here.
constexpr std::array<std::string_view, 6> BASES{"416c3e", "6c7742", "304b64", "b69c60", "67866b", "8b816b"};
const Color FRAME = Color::hex("1d3c35");
const Color FRAME_BORDER = Color::hex("577a6b");
const Color SHELTER = Color::hex("f3c976");
const Color ARENA = Color::hex("ec8468");
const Color ENEMY = Color::hex("db7960");
const Color EXPEDITION = Color::hex("80f4cd");
const Color MENTOR = Color::hex("e7b7ff");
const Color RIFT_DOT = Color::hex("68ffe0");
const Color RIFT_RING = Color::hex("dcfff7");
const Color PLAYER_DOT = Color::hex("a6ffe2");
const Color PLAYER_RING = Color::hex("b7fce7");

constexpr float PLACE_ICON = 18.0f;
constexpr float QUEST_ICON = 16.0f;
constexpr float HEADING_LENGTH = 24.0f;
constexpr float TWO_PI = 6.28318531f;

// The types quest_icon accepts. "mana_spring" and "magic_rune" must stay in the list to reach
// their own icons, because a type not found here is turned away first.
constexpr std::array<std::string_view, 16> QUEST_TYPES{
    "v18_quest",    "v18_delivery",     "v18_seal",    "v18_summit",   "v18_raid",      "mission",
    "adventure",    "magic_rune",       "mana_spring", "ancient",      "present_quest", "temple",
    "present_bank", "present_pharmacy", "v15_mentor",  "v15_chronicle"};

// The icon of a world place of this type, "" for types the map does not show as icons.
std::string place_icon(std::string_view type) {
    if (type == "rift") {
        return "rune";
    }
    if (type == "v8_shop") {
        return "merchant";
    }
    if (type == "v8_guide" || type == "v8_relic") {
        return "portal_key";
    }
    if (type == "v7_professor") {
        return "mana";
    }
    // An empty name sends add_places on to quest_icon, so an icon chosen here takes precedence.
    return "";
}

std::string quest_icon(std::string_view type) {
    if (std::find(QUEST_TYPES.begin(), QUEST_TYPES.end(), type) == QUEST_TYPES.end()) {
        return "";
    }
    if (type == "mana_spring") {
        return "spring";
    }
    return type == "magic_rune" ? "rune" : "quest";
}

float lit(float c, double k) {
    // Moves the channel the share k of its way to white: 0.4 with k 0.12 gives 0.4 + 0.6 * 0.12 =
    // 0.472. A negative k, from ground below height zero, darkens instead, and the clamp holds
    // both ends.
    return static_cast<float>(std::clamp(c + (1.0 - c) * k, 0.0, 1.0));
}

glm::vec2 frame_size(glm::vec2 size) {
    // The inset is taken off on both sides: a 400 by 450 view leaves a frame of 376 by 426.
    return size - glm::vec2(2.0f * QNMapView::INSET);
}

template <class Node> bool present(const Node* n) {
    // The null test comes first, so the others never run on a null pointer. A node outside the
    // tree or waiting for deletion is left off the map.
    return n != nullptr && n->is_inside_tree() && !n->is_queued_for_deletion();
}

} // namespace

glm::vec2 QNMapView::map_point(const glm::vec3& p, glm::vec2 size) {
    // World x from -MAP_X to MAP_X becomes a share from 0 to 1, and z likewise for the vertical.
    // In a 400 by 450 view the world's origin lands at 12 + 0.5 * 376 = 200 and 12 + 0.5 * 426 =
    // 225.
    const glm::vec2 share((p.x + QNTerrain::MAP_X) / (2.0 * QNTerrain::MAP_X),
                          (p.z + QNTerrain::MAP_Z) / (2.0 * QNTerrain::MAP_Z));
    return glm::vec2(INSET) + share * frame_size(size);
}

int QNMapView::cell_of(const glm::vec3& p) {
    const auto index = [](double v, double origin, int count) {
        const double cell = std::floor((v + origin) / QNTerrain::MAP_CELL);
        // A coordinate that is not finite takes index 0, because converting such a value to int is
        // undefined. With 8-metre cells, 20 m from the low edge gives floor(2.5) = 2, and the far
        // edge itself is clamped into the last cell.
        return static_cast<int>(std::clamp(std::isfinite(cell) ? cell : 0.0, 0.0, static_cast<double>(count - 1)));
    };
    // Ids run row by row, z choosing the row and x the column. The saved exploration lists and
    // add_cells rely on the same layout, so changing it would misplace what players have explored.
    return index(p.z, QNTerrain::MAP_Z, QNTerrain::MAP_H) * QNTerrain::MAP_W +
           index(p.x, QNTerrain::MAP_X, QNTerrain::MAP_W);
}

bool QNMapView::known(const Variant& state, const glm::vec3& p) {
    // Explored cells are listed per era under the era number as text. An era without a list counts
    // as wholly unexplored.
    const Variant& cells = engine::field(engine::field(state, "explored"), std::to_string(eras::current(state)));
    if (!cells.is_array()) {
        return false;
    }
    const int id = cell_of(p);
    return std::any_of(cells.begin(), cells.end(),
                       [id](const Variant& c) { return engine::is_number(c) && engine::to_int(c) == id; });
}

Color QNMapView::base_colour(int era) {
    return Color::hex(BASES[static_cast<size_t>(std::clamp(era, 0, eras::LAST))]);
}

Color QNMapView::cell_colour(int era, double h, double water, glm::vec2 centre) {
    // Tested before the water, so the crater keeps its colour at any height and in every era. The
    // area is a square: centres with x between 138 and 152 and y between 87 and 101, edges
    // excluded, which takes in one or two cells per axis.
    if (std::abs(centre.x - CRATER.x) < CRATER_REACH && std::abs(centre.y - CRATER.y) < CRATER_REACH) {
        return CRATER_COLOUR;
    }
    if (h < water) {
        return WATER;
    }
    const Color base = base_colour(era);
    // Ten metres of height give k = 0.12, so each channel moves 12 percent of its way to white.
    const double k = h * HEIGHT_LIGHT;
    return {lit(base.r, k), lit(base.g, k), lit(base.b, k), base.a};
}

glm::vec2 QNMapView::get_minimum_size() {
    return MIN_SIZE;
}

void QNMapView::_ready() {
    mouse_filter = engine::MouseFilter::Ignore;
}

void QNMapView::_draw(engine::Canvas& canvas) {
    // built_size_ starts at -1 by -1, which no laid-out view has, so the first draw always builds.
    if (get_size() != built_size_) {
        build();
    }
    for (const Stroke& stroke : picture_) {
        stroke(canvas);
    }
}

void QNMapView::build() {
    ++builds_;
    // Recorded before the game is looked up: a view built without a game stays empty until its
    // size changes, instead of trying again on each draw.
    built_size_ = get_size();
    picture_.clear();
    const Game* g = game_context::game_of(*this);
    if (g == nullptr) {
        return;
    }
    const glm::vec2 size = built_size_;
    add_frame(size);
    add_cells(size, g->state);
    add_places(size, g->state);
    const QNWorld* w = QNWorld::of(*g);
    const QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    // Enemies are chosen by distance to the player, so without one in the world none are drawn.
    if (present(p)) {
        add_enemies(size, g->state, p->global_position());
    }
    add_objectives(size, g->state);
    add_player(size);
}

void QNMapView::add_frame(glm::vec2 size) {
    const auto box = QNUI::style(FRAME, FRAME_BORDER);
    const engine::Rect2 rect(glm::vec2(INSET), frame_size(size));
    picture_.emplace_back([box, rect](engine::Canvas& c) { c.draw_style_box(*box, rect); });
}

void QNMapView::add_cells(glm::vec2 size, const Variant& state) {
    engine::SceneTree* tree = get_tree();
    const int era = eras::current(state);
    const Variant& list = engine::field(engine::field(state, "explored"), std::to_string(era));
    // The list is turned into one flag per cell first, so the loop below looks each cell up
    // directly instead of searching the list for every cell as known() would.
    std::vector<bool> explored(static_cast<size_t>(QNTerrain::MAP_W * QNTerrain::MAP_H), false);
    if (list.is_array()) {
        for (const Variant& c : list) {
            // -1 marks an entry to drop, and the id >= 0 test keeps it from being used as an
            // index.
            if (const int64_t id = engine::clamped_int(c, -1, static_cast<int64_t>(explored.size()) - 1, -1); id >= 0) {
                explored[static_cast<size_t>(id)] = true;
            }
        }
    }
    const glm::vec2 cell = frame_size(size) / glm::vec2(QNTerrain::MAP_W, QNTerrain::MAP_H);
    const QNTerrainState* ground = tree != nullptr ? &tree->service<QNTerrainState>() : nullptr;
    for (int y = 0; y < QNTerrain::MAP_H; ++y) {
        for (int x = 0; x < QNTerrain::MAP_W; ++x) {
            Color colour = UNEXPLORED;
            // Height and water are worked out for explored cells alone. A non-null ground also
            // means there is a tree, which the water lookup below dereferences; without a tree the
            // whole grid is drawn as unexplored.
            if (explored[static_cast<size_t>(y * QNTerrain::MAP_W + x)] && ground != nullptr) {
                // The 4.0 is half of an 8-metre cell and moves the point from the cell's corner to
                // its centre, so it has to change along with MAP_CELL.
                const glm::dvec3 centre(x * QNTerrain::MAP_CELL - QNTerrain::MAP_X + 4.0, 0.0,
                                        y * QNTerrain::MAP_CELL - QNTerrain::MAP_Z + 4.0);
                colour = cell_colour(era, QNTerrain::height_at(*ground, centre.x, centre.z),
                                     QNWaters::water_level(*tree, centre), glm::vec2(centre.x, centre.z));
            }
            // Each rectangle is one pixel larger than its cell, so fractional cell sizes leave no
            // gaps. The next cell to the right and below paints over the surplus.
            const engine::Rect2 rect(glm::vec2(INSET) + glm::vec2(x, y) * cell, cell + glm::vec2(1.0f));
            picture_.emplace_back([rect, colour](engine::Canvas& c) { c.draw_rect(rect, colour); });
        }
    }
}

void QNMapView::add_places(glm::vec2 size, const Variant& state) {
    const Game* g = game_context::game_of(*this);
    const QNWorld* w = g != nullptr ? QNWorld::of(*g) : nullptr;
    if (w == nullptr) {
        return;
    }
    for (const auto& home : w->home_points) {
        const engine::Node3D* node = home.node.get();
        // Shelters and world places appear once their cell is explored, unlike the objectives and
        // rifts, which are not tested.
        if (present(node) && known(state, node->global_position())) {
            marker(size, node->global_position(), SHELTER, 7.0f);
        }
    }
    for (const auto& entry : w->interactables) {
        const engine::Node3D* node = entry.node.get();
        if (!present(node) || !known(state, node->global_position())) {
            continue;
        }
        const std::string type = engine::text_field(entry.data, "type");
        const glm::vec3 at = node->global_position();
        // The first match wins: arena, then place icon, then quest icon. A type that fits none of
        // them leaves no mark.
        if (type == "arena") {
            marker(size, at, ARENA, 7.0f);
        } else if (const std::string id = place_icon(type); !id.empty()) {
            icon(size, at, id, PLACE_ICON);
        } else if (const std::string quest = quest_icon(type); !quest.empty()) {
            icon(size, at, quest, QUEST_ICON);
        }
    }
}

void QNMapView::add_enemies(glm::vec2 size, const Variant& state, const glm::vec3& player) {
    const Game* g = game_context::game_of(*this);
    const QNWorld* w = g != nullptr ? QNWorld::of(*g) : nullptr;
    if (w == nullptr) {
        return;
    }
    for (const auto& ref : w->enemies) {
        // The cast gives null for an enemy that is not a QNCreature, and present() turns that away
        // before alive() is asked.
        const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
        if (!present(creature) || !creature->alive()) {
            continue;
        }
        const glm::vec3 at = creature->global_position();
        // The distance includes height and must be below the reach: an enemy 12 m away and 16 m
        // higher is exactly 20 m off and is not shown.
        if (known(state, at) && glm::distance(at, player) < ENEMY_REACH) {
            marker(size, at, ENEMY, 2.5f);
        }
    }
}

void QNMapView::add_objectives(glm::vec2 size, const Variant& state) {
    const Game* g = game_context::game_of(*this);
    const QNWorld* w = g != nullptr ? QNWorld::of(*g) : nullptr;
    if (w != nullptr) {
        if (const auto* content = dynamic_cast<const QNV18Content*>(w->v18_content.get())) {
            // No target means no mark. A target is drawn even on unexplored ground, so the player
            // can head for it.
            if (const auto at = content->target()) {
                marker(size, *at, EXPEDITION, 8.0f);
                ring(size, *at, EXPEDITION, 12.0f, 2.0f);
            }
        }
        if (const auto* mentors = dynamic_cast<const QNV15Quests*>(w->v15_quests.get())) {
            if (const auto at = mentors->target()) {
                marker(size, *at, MENTOR, 8.0f);
                ring(size, *at, MENTOR, 12.0f, 2.0f);
            }
        }
    }
    // The rifts come from the save, so they are drawn even when there is no world to ask for
    // objectives.
    const Variant& rifts = engine::field(engine::field(state, "v151_rifts"), std::to_string(eras::current(state)));
    if (!rifts.is_array()) {
        return;
    }
    for (const Variant& row : rifts) {
        // The infinite fallback makes a row without a usable position fail the finite test, so it
        // is skipped and not drawn at the map's centre.
        const glm::vec3 at = engine::to_vec3(engine::field(row, "position"), glm::vec3(INFINITY));
        if (engine::finite(at)) {
            marker(size, at, RIFT_DOT, 8.0f);
            ring(size, at, RIFT_RING, 11.0f, 2.0f);
        }
    }
}

void QNMapView::add_player(glm::vec2 size) {
    const Game* g = game_context::game_of(*this);
    const QNWorld* w = g != nullptr ? QNWorld::of(*g) : nullptr;
    const QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (!present(p)) {
        return;
    }
    const glm::vec3 at = p->global_position();
    marker(size, at, PLAYER_DOT, 8.0f);
    ring(size, at, PLAYER_RING, 13.0f, 1.5f);
    const glm::vec2 from = map_point(at, size);
    // Yaw 0 points the line towards smaller z, and a quarter turn, with sine 1, towards smaller x.
    // The length is in pixels, so it stays the same at any map size.
    const glm::vec2 to = from + glm::vec2(-std::sin(p->yaw), -std::cos(p->yaw)) * HEADING_LENGTH;
    picture_.emplace_back([from, to](engine::Canvas& c) { c.draw_line(from, to, Color::white(), 3.0f); });
}

void QNMapView::marker(glm::vec2 size, const glm::vec3& p, const Color& c, float r) {
    // Worked out now because the stroke captures the pixel position, not the world point. The
    // radius is in pixels and does not scale with the view.
    const glm::vec2 at = map_point(p, size);
    picture_.emplace_back([at, c, r](engine::Canvas& canvas) { canvas.draw_circle(at, r, c); });
}

void QNMapView::ring(glm::vec2 size, const glm::vec3& p, const Color& c, float r, float width) {
    const glm::vec2 at = map_point(p, size);
    picture_.emplace_back(
        [at, c, r, width](engine::Canvas& canvas) { canvas.draw_arc(at, r, 0.0f, TWO_PI, c, width); });
}

void QNMapView::icon(glm::vec2 size, const glm::vec3& p, const std::string& id, float side) {
    // Without a shell there are no icon textures, so icons are left out while circles and cells
    // are still drawn.
    if (shell == nullptr) {
        return;
    }
    auto texture = shell->icon_texture(id);
    // Half the side is taken off so the icon is centred on its place: an 18-pixel icon starts 9
    // pixels before the point on both axes.
    const engine::Rect2 rect(map_point(p, size) - glm::vec2(side * 0.5f), glm::vec2(side));
    picture_.emplace_back([texture, rect](engine::Canvas& c) { c.draw_texture_rect(texture, rect, Color::white()); });
}
