// QNUI's orientation screens: the explorer's map of the current era (or the card of an independent map), the
// hand-off to the profile's companions tab and the entry to the online menus.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/quests/adventure.h"
#include "game/quests/v30_quests.h"
#include "game/scenery/v39_hud.h"
#include "game/ui/map_view.h"
#include "game/ui/ui.h"
#include "game/ui/v16_profile.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

constexpr const char* STORM_LINE = "Învinge Gardianul Furtunii, apoi folosește EXIT.";
constexpr const char* LEGEND = "Verde: tu • Auriu: adăpost • Turcoaz: falie • Roșu: arenă • Violet: misiuni";
constexpr const char* FOG_LINE = "Zonele întunecate se deschid când le explorezi. Descoperirile rămân salvate "
                                 "separat pentru fiecare epocă.";
constexpr float VIEW_MARGIN = 110.0f;
constexpr float VIEW_WIDTH = 650.0f;
// Share of the root's height that the map drawing may take, so that the legend and travel rows
// still have room on a tall screen.
constexpr float VIEW_HEIGHT_SHARE = 0.43f;

std::string era_name(const Game& game) {
    const Variant& names = engine::field(game.data, "eras");
    // A negative era would turn into a huge unsigned index here, so the single size check below
    // rejects values out of range on both sides and yields an empty name.
    const size_t era = static_cast<size_t>(eras::current(game.state));
    return names.is_array() && era < names.size() ? engine::to_text(names.at(era)) : "";
}

// The HUD line of the course running on this map key, "" for a key with no course.
std::string course_text(const engine::Node& node, const std::string& key) {
    if (key == "lava") {
        const auto* course = engine::find<V23Obby>(node);
        return course != nullptr ? course->hud_text() : "";
    }
    if (key == "sky") {
        const auto* course = engine::find<V25Sky>(node);
        return course != nullptr ? course->hud_text() : "";
    }
    if (key == "escape") {
        const auto* course = engine::find<V30Escape>(node);
        return course != nullptr ? course->hud_text() : "";
    }
    if (key == "school") {
        const auto* course = engine::find<V31School>(node);
        return course != nullptr ? course->hud_text() : "";
    }
    // Keys other than the four above fall through to this fixed text. An empty string comes
    // instead from a listed course whose node is not found in the tree.
    return STORM_LINE;
}

std::string printed(const char* format, int a) {
    char text[160];
    // snprintf stops at the buffer size and still terminates the text, so a long result is cut
    // rather than overrun. The format must hold exactly one int placeholder, as nothing checks it
    // against the argument.
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string printed(const char* format, int a, int b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

// Counts the entries saved for the current era under "explored", keyed by the era number as text,
// and relates them to the size of the terrain grid. A missing or non-array record gives 0.
int QNUI::explored_percent(const Variant& state) {
    const Variant& cells = engine::field(engine::field(state, "explored"), std::to_string(eras::current(state)));
    const int64_t count = cells.is_array() ? static_cast<int64_t>(cells.size()) : 0;
    // Extra entries are capped at the grid size, so the result stays within 0 to 100. Integer
    // division rounds down, which means 100 appears only once the count reaches the full grid.
    return static_cast<int>(std::min<int64_t>(count, QNTerrain::MAP_W * QNTerrain::MAP_H) * 100 /
                            (QNTerrain::MAP_W * QNTerrain::MAP_H));
}

void QNUI::show_map() {
    Game* game = engine::find<Game>(*this);
    if (game == nullptr) {
        return;
    }
    const QNWorld* world = QNWorld::of(*game);
    // Without a world the explorer's map is still shown. map_rows accepts the null pointer and
    // leaves out the shelter buttons.
    const std::string key = world != nullptr ? world->map_key : "world";
    // Must be tested before the general check below, which would otherwise give the nexus an arena
    // card.
    if (key == "nexus") {
        QNV39HUD::map_menu();
        return;
    }
    if (key != "world") {
        std::string heading(QNV26Maps::title(key));
        // A map without a title of its own borrows the era's name as heading.
        open_modal(heading.empty() ? era_name(*game) : heading,
                   "Hartă de arenă independentă • EXIT revine la lumea de origine", "map");
        if (body) {
            label(body.get(), course_text(*this, key), 20)->set_autowrap_mode(engine::AutowrapMode::WordSmart);
        }
        return;
    }
    open_modal("HARTA EXPLORATORULUI", era_name(*game) + printed(" • %d%% descoperit", explored_percent(game->state)),
               "map");
    if (body) {
        map_rows(*game, world);
    }
}

void QNUI::map_rows(Game& game, const QNWorld* world) {
    engine::Node* rows = body.get();
    auto* view = rows->add_new<QNMapView>();
    view->name = "V54MapFirst";
    view->shell = this;
    const glm::vec2 area = root ? root->get_size() : glm::vec2(0.0f);
    // Width and height are both bounded by the root's width less the margin, so the drawing fits
    // narrow screens. A 600 by 1200 root gives 490 wide and min(516, 490) = 490 high; a 1000 by
    // 2000 root gives 650 by 860.
    view->set_custom_minimum_size(
        {std::min(VIEW_WIDTH, area.x - VIEW_MARGIN), std::min(VIEW_HEIGHT_SHARE * area.y, area.x - VIEW_MARGIN)});
    label(rows, LEGEND, 16, MUTED);
    const int era = eras::current(game.state);
    if (era == eras::PRESENT || era == eras::INDUSTRIAL) {
        button(
            rows, "MISIUNI • ORAȘ / TITANIC", [this] { QNV30Quests::directory(*this); }, {460.0f, 52.0f}, true);
    }
    const Variant& shelters = engine::field(game.state, "shelters");
    // Stands in for the home list when there is no world, so the loop runs zero times.
    const std::vector<NodeEntry> none;
    for (const NodeEntry& home : world != nullptr ? world->home_points : none) {
        const std::string uid = engine::text_field(home.data, "uid");
        const engine::Node3D* node = home.node.get();
        // A travel button needs a node that still exists, a uid, and that uid in the saved
        // shelters. Homes failing one of these are skipped silently.
        if (node == nullptr || uid.empty() || !records::holds(shelters, uid)) {
            continue;
        }
        const glm::vec3 at = node->global_position();
        const std::string title = QNFurnishing::title(engine::text_field(home.data, "id"));
        // Coordinates are x and z, rounded to the nearest whole number with halves going away from
        // zero: (-12.5, 31.4) prints as (-13, 31).
        const std::string caption =
            "CĂLĂTOREȘTE: " + title +
            printed(" (%d, %d)", static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.z)));
        // The uid is captured by copy because the press comes long after this loop pass has ended.
        button(rows, caption, [this, uid] { travel_home(uid); }, {500.0f, 48.0f});
    }
    const Variant& rifts = engine::field(engine::field(game.state, "v151_rifts"), std::to_string(era));
    if (rifts.is_array()) {
        for (const Variant& row : rifts) {
            // The infinite fallback marks a position that can't be read, and the finite check then
            // drops the row. A zero fallback would list a rift at (0, 0) instead.
            const glm::vec3 at = engine::to_vec3(engine::field(row, "position"), glm::vec3(INFINITY));
            const std::string name = engine::text_field(row, "label");
            if (engine::finite(at) && !name.empty()) {
                label(rows,
                      "Falie traversată → " + name +
                          printed(" • (%d, %d)", static_cast<int>(std::lround(at.x)),
                                  static_cast<int>(std::lround(at.z))),
                      17, ACCENT);
            }
        }
    }
    label(rows, FOG_LINE, 17)->set_autowrap_mode(engine::AutowrapMode::WordSmart);
}

void QNUI::travel_home(const std::string& uid) {
    Game* game = engine::find<Game>(*this);
    QNWorld* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    // Each link may be absent: the game, the world or its adventure, and a null pointer passes
    // through dynamic_cast as null. The map closes in those cases too.
    if (auto* adventure = world != nullptr ? dynamic_cast<QNAdventure*>(world->adventure.get()) : nullptr) {
        adventure->fast_travel(uid);
    }
    clear_modal();
}

void QNUI::show_companions() {
    QNV16UI::profile(*this, "companions");
}

void QNUI::show_online() {
    QNV44OnlineUI::menu(*this);
}
