// QNV18Content — the expeditions to the boss sites, the present-era contracts and the summit armour: their tables,
// records and rules, the ground and placement rules the sites impose on the whole world, the "v18_" costumes, and
// one "V18Missions" instance per loaded era that builds the sites and contract buildings, spawns their foes, and
// answers the interactions, the HUD line and the waypoint.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"

class Game;
class QNWorld;
namespace engine {
class SceneTree;
}

class QNV18Content : public engine::Node {
    BEHAVIOUR_CLASS(QNV18Content, engine::Node)

    struct Site {
        std::string_view key;
        int era = 0;
        glm::dvec2 p;
        std::string_view title;
        std::string_view character;
        std::string_view boss;
        std::string_view colour;
        // The court's flat height in metres.
        double flat = 0.0;
    };
    struct Contract {
        std::string_view key;
        std::string_view name;
        std::string_view text;
        int64_t coins = 0;
    };
    static const std::array<Site, 5>& sites();
    static const std::array<Contract, 4>& contracts();
    static const Site* site(std::string_view key);
    static const Contract* contract(std::string_view key);
    // The era of one of the nine keys, -1 for any other.
    static int era_of(std::string_view key);
    // The summit armour's point and the solo reach.
    static constexpr glm::dvec3 SUMMIT{254.0, 24.85, 220.18};
    static constexpr double SUMMIT_REACH_M = 3.0;
    static constexpr double HAND_IN_REACH_M = 5.0;

    // ---- Records and rules (v18_content.cpp) ----
    // The nine records made dictionaries (existing ones kept), the tracking as text, and once per run the
    // "v18_" creature rows in the game data.
    static void ensure(Game& game);
    static const engine::Variant& q(Game& game, std::string_view id);
    // Not online and no local arena match.
    static bool enabled(const Game& game);
    static bool accept(Game& game, const std::string& id);
    static bool claim(Game& game, const std::string& id);
    static bool finished(const Game& game, const std::string& id);
    static bool seal(Game& game, int64_t index);
    static bool summit(Game& game);
    // The Karnak seals taken: the distinct stored indices within 0..2.
    static int seals(const Game& game);
    static std::string tracked_text(Game& game);
    static void modern_board(Game& game);
    // The fixed creature ids of the foes.
    static std::string boss_id(std::string_view key);

    // ---- Rules the sites impose on the whole world (v18_content_rules.cpp) ----
    static double level_ground(int era, double x, double z, double h);
    static bool reserved(const glm::vec3& p, int64_t era);
    static bool raid_line_blocked(const std::string& id, const glm::vec3& a, const glm::vec3& b);
    // The court's point: the highest of nine ground samples over the court, 0.22 m up.
    static glm::vec3 court_position(engine::SceneTree* tree, const std::string& id);
    static void costume(AvatarModel& model, const std::string& variant);
    // Every world-space glass mesh under the node becomes white stone tinted with the colour.
    static void themed_walls(engine::Node* node, const engine::Color& colour);

    // ---- The loaded era (v18_content_world.cpp, v18_content_build.cpp) ----
    void setup(QNWorld& world);
    void restore();
    void dialogue(const std::string& id);
    void delivery(const std::string& task);
    std::optional<glm::vec3> target() const;
    engine::Node3D* marker(engine::Node3D* parent, const std::string& id, const std::string& title, const glm::vec3& at,
                           const std::string& kind = "v18_quest",
                           const engine::Variant& extra = engine::Variant::object());
    void build_site(const std::string& id);
    void build_summit();
    void build_modern();

    std::map<std::string, engine::NodeRef<engine::Node3D>> roots;
    std::map<std::string, engine::NodeRef<engine::Node3D>> markers;
    static constexpr double ROOT_SHOW_RANGE_M = 210.0;

protected:
    void _process(double delta) override;

private:
    QNWorld* world_ = nullptr;
    double clock_ = 0.0;
    Game* game() const;
    // Where the site's boss stands: inside the sanctuary at Karnak, before the keep elsewhere.
    glm::vec3 boss_spot(const Site& site) const;
    void spawn_site(Game& game, const Site& site);
    void spawn_present(Game& game);
    void open_gate(Game& game);
    void show_near_roots();
};
