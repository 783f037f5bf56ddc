// QNV32Nexus — the Temporal Nexus hub's centre: the plaza and its heart, the spawn ring, seven portals with their
// signs, eight service stations, Lyra and her crystal, the hooks through which other builders add their Nexus
// content, and the hub's small menus. The geometry is built on the client only; the server uses `spawn`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/image/color.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNV32Nexus : public engine::Node3D {
    BEHAVIOUR_IDENTITY(QNV32Nexus)

public:
    QNV32Nexus() : engine::Node3D("TemporalNexus") {}

    // A portal row: its era (-1 for the arenas), name and the level band shown on its sign.
    struct Portal {
        int64_t era;
        std::string_view name;
        std::string_view level;
    };
    static constexpr std::array<Portal, 7> PORTALS{{{0, "JURASSIC", "1–4"},
                                                    {3, "ANTICHITATE", "4–7"},
                                                    {1, "MEDIEVAL", "7–10"},
                                                    {5, "INDUSTRIALĂ", "10–13"},
                                                    {4, "PREZENT", "13–16"},
                                                    {2, "VIITOR", "16–99"},
                                                    {-1, "MULTIPLAYER ARENAS", "1–99"}}};
    static constexpr std::array<std::string_view, 8> STATIONS{"MISIUNI",  "MARKETPLACE",     "CRAFTING / BLACKSMITH",
                                                              "STORAGE",  "PARTY / FRIENDS", "GUILDS",
                                                              "TRAINING", "ARENA GATE"};
    static constexpr std::string_view ARENAS_TINT = "f285a5";
    static constexpr double REFRESH_PERIOD = 0.5;
    static constexpr std::string_view LYRA = "ARHIVARA LYRA • MISIUNI NEXUS";
    static constexpr glm::vec3 LYRA_AT{-11.0f, 0.16f, 23.0f};
    static constexpr glm::vec3 CRYSTAL_AT{56.0f, 0.15f, 21.0f};
    static constexpr glm::vec3 ARENAS_PORTAL_AT{62.0f, 0.0f, 0.0f};
    static constexpr float STATION_RADIUS = 49.0f;
    static constexpr float STATION_ANGLE = 0.25f;

    struct Sign {
        engine::NodeRef<engine::Label3D> label;
        int64_t era;
        size_t row;
    };
    struct Detail {
        engine::NodeRef<engine::Node3D> group;
        engine::NodeRef<engine::Node3D> root;
    };

    engine::NodeRef<QNWorld> world;
    std::vector<engine::NodeRef<engine::Node3D>> rings;
    std::vector<Sign> signs;
    std::vector<Detail> details;
    double refresh_clock = REFRESH_PERIOD;

    // The point of a spawn slot on the central ring; any slot is reduced to 0..99 first.
    static glm::vec3 spawn(int64_t slot);
    // A box mesh that is never culled, and with collide a static box collider of the same size and place.
    static engine::MeshInstance3D* b(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                                     const engine::Color& colour, bool collide = true);
    // A standing attendant in the explorer outfit, unarmed, its title 2.7 m over its feet.
    static engine::Node3D* npc(engine::Node* parent, const std::string& title, const glm::vec3& position);
    // Builds the hub into the world's zone; false when the loading ticket was cancelled.
    static engine::Task<bool> build(QNWorld& w, int64_t ticket);
    // The sign of a portal: name, level band and players, and whether it is open.
    static std::string sign_text(const Portal& portal, bool open, int64_t players);
    // The menus the hub opens: a portal's, the Nexus services and a station's.
    static void portal_menu(int64_t era);
    static void menu();
    static void service(int64_t index);

    // The signs from the active player state and the player table; the stations' details by distance.
    void refresh();

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    engine::Task<bool> create(int64_t ticket);
    void floor();
    void heart();
    void portal(size_t index);
    void station(size_t index);
    void quest_giver();
};
