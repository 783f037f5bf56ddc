// QNV26Maps — the special maps' build: one builder per key, the player kept inside the small arenas, and the
// map's sky and sun.
#include "game/root/v26_maps_build.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/battle/v49_battle_standin.h"
#include "game/battle/v49_battle_world_standin.h"
#include "game/colosseum/v83_colosseum_view_standin.h"
#include "game/colosseum/v83_siege_map_standin.h"
#include "game/colosseum/v83_siege_ui_standin.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/courses/v23_content_standin.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/courses/v30_escape_content_standin.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/courses/v31_school_content_standin.h"
#include "game/online/online.h"
#include "game/player/player.h"
#include "game/quests/v43_mission.h"
#include "game/raids/v22_arena_standin.h"
#include "game/raids/v52_flood_content_standin.h"
#include "game/raids/v55_escape_content_standin.h"
#include "game/scenery/v32_nexus.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV26Maps {

namespace {

// The flood layout a solo record is brought to, its position moving to the record's checkpoint.
constexpr int64_t FLOOD_LAYOUT = 53;
constexpr int64_t WIDE = std::numeric_limits<int32_t>::max();
const std::string COLOSSEUM_STEP = "Preparing Colosseum…";
const Variant NO_RECORD = Variant::object();

// The zone to go on building into after a wait: null once the world root or its zone went away meanwhile
// (the world root replaced mid-transfer, a new load), as the run that awaits the build outlives them.
engine::Node3D* zone_after_wait(const engine::NodeRef<QNWorld>& world) {
    const QNWorld* w = world.get();
    return w != nullptr ? w->zone.get() : nullptr;
}

// Awaited answers are kept in a local before they are tested: GCC 12 can skip the whole body of a coroutine
// that tests an awaited value in place.
engine::Task<bool> build_colosseum(QNWorld& w, int64_t ticket) {
    const engine::NodeRef<QNWorld> world(&w);
    const bool stepped = co_await w._load_step(ticket, COLOSSEUM_STEP);
    engine::Node3D* zone = stepped ? zone_after_wait(world) : nullptr;
    if (zone == nullptr) {
        co_return false;
    }
    QNV83ColosseumView::add_arena(*zone);
    co_return true;
}

engine::Task<bool> build_siege(QNWorld& w, int64_t ticket) {
    const engine::NodeRef<QNWorld> world(&w);
    auto* map = w.zone->add_new<QNV83SiegeMap>();
    map->name = "CastleSiege";
    const bool created = co_await map->create(&w, ticket);
    engine::Node3D* zone = created ? zone_after_wait(world) : nullptr;
    if (zone == nullptr) {
        co_return false;
    }
    QNV83SiegeUI::install_hud(*zone);
    co_return true;
}

// Offline, a flood record of an older layout restarts from its checkpoint on the current route.
void migrate_solo_flood(Variant& state) {
    if (!state.is_object() || !state.contains("v52_flood") || !state["v52_flood"].is_object()) {
        return;
    }
    Variant& flood = state["v52_flood"];
    if (engine::clamped_int(engine::field(flood, "layout"), -WIDE, WIDE, 0) >= FLOOD_LAYOUT) {
        return;
    }
    flood["layout"] = FLOOD_LAYOUT;
    const int64_t checkpoint = engine::clamped_int(engine::field(flood, "checkpoint"), -WIDE, WIDE, 0);
    state["position"] = engine::from_vec3(QNV52FloodContent::checkpoint(checkpoint));
}

engine::Task<bool> build_flood(QNWorld& w, int64_t ticket) {
    engine::SceneTree& tree = *w.get_tree();
    Game* game = tree.find<Game>();
    if (game != nullptr && !session(tree).active) {
        migrate_solo_flood(game->state);
    }
    co_return co_await QNV52FloodContent::build(w, ticket);
}

engine::Task<bool> build_prison(QNWorld& w, int64_t ticket) {
    co_return co_await QNV55EscapeContent::build(w, ticket);
}

engine::Task<bool> build_nexus(QNWorld& w, int64_t ticket) {
    co_return co_await QNV32Nexus::build(w, ticket);
}

// One row per special map: an awaited builder runs loading steps of its own and answers false once the ticket
// died; a plain one cannot fail. The light hand-off runs last, after the map's own sky and sun.
struct Builder {
    std::string_view key;
    engine::Task<bool> (*awaited)(QNWorld&, int64_t) = nullptr;
    void (*plain)(QNWorld&, const std::string&) = nullptr;
    void (*light)(engine::Environment&, engine::DirectionalLight3D&) = nullptr;
};
const Builder BUILDERS[] = {
    {.key = "colosseum", .awaited = build_colosseum, .light = QNV83ColosseumView::light},
    {.key = "castle_siege", .awaited = build_siege, .light = QNV83SiegeMap::configure_light},
    {.key = "prison", .awaited = build_prison},
    {.key = "flood", .awaited = build_flood},
    {.key = "battle", .plain = [](QNWorld& w, const std::string&) { QNV49BattleWorld::build(w); }},
    {.key = "mission", .plain = [](QNWorld& w, const std::string&) { QNV43Mission::build(w); }},
    {.key = "nexus", .awaited = build_nexus},
    {.key = "school", .plain = [](QNWorld& w, const std::string&) { QNV31SchoolContent::build(w); }},
    {.key = "ancient_arena", .plain = QNV31Arenas::build},
    {.key = "industrial_arena", .plain = QNV31Arenas::build},
    {.key = "present_arena", .plain = QNV31Arenas::build},
    {.key = "escape", .plain = [](QNWorld& w, const std::string&) { QNV30EscapeContent::build(w); }},
    {.key = "sky", .plain = [](QNWorld& w, const std::string&) { QNV25SkyContent::build(w); }},
    {.key = "lava", .plain = [](QNWorld& w, const std::string&) { QNV23Content::build(w); }},
    {.key = "storm", .plain = [](QNWorld& w, const std::string&) { QNV22Arena::build(w); }},
};

const Builder* builder(std::string_view key) {
    const auto found =
        std::find_if(std::begin(BUILDERS), std::end(BUILDERS), [key](const Builder& b) { return b.key == key; });
    return found == std::end(BUILDERS) ? nullptr : &*found;
}

// The stored position of the local record; an online profile without one falls back to the solo state's.
glm::vec3 start_position(const Variant& record, const Variant& solo) {
    const Variant& stored = engine::field(record, "position");
    return QNV18Catalog::vector(stored.is_null() ? engine::field(solo, "position") : stored);
}

bool outside_prison(const glm::vec3& p) {
    using QNV55EscapeContent::ROOF;
    return p.y < ROOF - 0.1 || p.y > ROOF + 8.0 || std::abs(p.z) > 10.0f || p.x < -5.0f ||
           p.x > QNV55EscapeContent::car(42).x + 8.0f;
}

bool outside_battle(const glm::vec3& p) {
    return std::abs(p.x) > 27.0f || std::abs(p.z) > 27.0f || p.y < 0.0f || p.y > 12.0f;
}

// Puts a player who loads outside one of the two small arenas back on it.
void keep_inside(const std::string& key, QNPlayer& player, const Variant& record) {
    const glm::vec3 p = player.position();
    if (key == "prison" && outside_prison(p)) {
        const int64_t checkpoint =
            engine::clamped_int(engine::field(engine::field(record, "v55_escape"), "checkpoint"), 0, 14, 0);
        player.set_position(QNV55EscapeContent::checkpoint(checkpoint));
    } else if (key == "battle" && outside_battle(p)) {
        const int64_t slot =
            engine::clamped_int(engine::field(engine::field(record, "v49_battle"), "slot"), -WIDE, WIDE, 0);
        player.set_position(V49Battle::spawn(slot));
    }
}

// A map's sky, fog and sun: every setting left empty keeps what is there.
struct Look {
    std::string_view key;
    double fog_density = -1.0;
    std::string_view sky_top = {};
    std::string_view sky_horizon = {};
    std::string_view ground_bottom = {};
    std::string_view ground_horizon = {};
    std::string_view fog_light = {};
};
// First the row of the key ("" for every other key), then every override of the key in order.
constexpr Look LOOKS[] = {
    {.key = "sky",
     .fog_density = 0.0008,
     .sky_top = "#5e9bd4",
     .sky_horizon = "#ddecf6",
     .ground_bottom = "#8eaecb",
     .ground_horizon = "#ddecf6"},
    {.key = "storm",
     .fog_density = 0.003,
     .sky_top = "#34415d",
     .sky_horizon = "#9195b6",
     .ground_bottom = "#34394c",
     .ground_horizon = "#9195b6"},
    {.key = "",
     .fog_density = 0.003,
     .sky_top = "#492838",
     .sky_horizon = "#d47b44",
     .ground_bottom = "#281c26",
     .ground_horizon = "#9b5940"},
};
constexpr Look OVERRIDES[] = {
    {.key = "nexus", .fog_density = 0.0006, .sky_top = "#252c60", .sky_horizon = "#8c9dcc"},
    {.key = "flood",
     .fog_density = 0.0016,
     .sky_top = "#344f64",
     .sky_horizon = "#859fa7",
     .ground_bottom = "#263d49",
     .ground_horizon = "#859fa7",
     .fog_light = "#718a92"},
    {.key = "escape", .fog_density = 0.003, .sky_top = "#241c35", .sky_horizon = "#92635c"},
    {.key = "school", .fog_density = 0.003, .sky_top = "#241c35", .sky_horizon = "#92635c"},
    {.key = "prison", .fog_density = 0.003, .sky_top = "#241c35", .sky_horizon = "#92635c"},
};

void paint(engine::Color& target, std::string_view hex) {
    if (!hex.empty()) {
        target = engine::Color::hex(hex);
    }
}

void apply(engine::Environment& env, const Look& look) {
    if (look.fog_density >= 0.0) {
        env.fog_density = static_cast<float>(look.fog_density);
    }
    paint(env.sky_top_color, look.sky_top);
    paint(env.sky_horizon_color, look.sky_horizon);
    paint(env.ground_bottom_color, look.ground_bottom);
    paint(env.ground_horizon_color, look.ground_horizon);
    paint(env.fog_light_color, look.fog_light);
}

void set_look(engine::Environment& env, std::string_view key) {
    const auto own = std::find_if(std::begin(LOOKS), std::end(LOOKS), [key](const Look& l) { return l.key == key; });
    apply(env, own != std::end(LOOKS) ? *own : LOOKS[std::size(LOOKS) - 1]);
    for (const Look& look : OVERRIDES) {
        if (look.key == key) {
            apply(env, look);
        }
    }
}

// The map's sky and sun replace whatever its builder set; the two event maps then light themselves.
void light_map(QNWorld& w, const Builder& row) {
    engine::Environment* env = w.environment ? w.environment->environment.get() : nullptr;
    engine::DirectionalLight3D* sun = w.sun.get();
    if (env != nullptr) {
        set_look(*env, row.key);
    }
    if (sun != nullptr) {
        sun->light_color = engine::Color::hex(row.key == "sky" ? "#d9edff" : "#ece3da");
    }
    if (row.light != nullptr && env != nullptr && sun != nullptr) {
        row.light(*env, *sun);
    }
}

// The online node re-creates the remote players once the new zone is in place, at the end of the frame.
void restore_remotes_at_frame_end(const Game& game) {
    if (auto* online = dynamic_cast<QNOnline*>(game.online.get())) {
        online->call_deferred([online] { online->restore_remotes(); });
    }
}

} // namespace

engine::Task<bool> build(QNWorld& w, const std::string& key, int64_t ticket) {
    const Builder* row = builder(key);
    engine::SceneTree* tree = w.get_tree();
    if (row == nullptr || tree == nullptr || !w.zone) {
        co_return false;
    }
    if (row->awaited != nullptr) {
        const engine::NodeRef<QNWorld> world(&w);
        const bool built = co_await row->awaited(w, ticket);
        // A zone that went away while the builder waited is no longer the one being loaded.
        if (!built || zone_after_wait(world) == nullptr) {
            co_return false;
        }
    } else {
        row->plain(w, key);
    }
    Game* game = tree->find<Game>();
    const Variant& solo = game != nullptr ? game->state : NO_RECORD;
    const Variant& record = local_record(session(*tree), solo);

    auto* player = w.zone->add_new<QNPlayer>();
    w.player.reset(player);
    player->set_position(start_position(record, solo));
    keep_inside(key, *player, record);

    auto* marker = w.zone->add_new<engine::Node3D>("MissionWaypoint");
    marker->hide();
    marker->set_meta("mission_marker", true);
    w.marker.reset(marker);

    light_map(w, *row);
    if (game != nullptr) {
        restore_remotes_at_frame_end(*game);
        game->changed.emit();
    }
    co_return true;
}

} // namespace QNV26Maps
