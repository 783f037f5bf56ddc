// QNV8World — the solo fairs of eras 0 to 2: three stalls that open the shop, and in the Medieval era the Portal
// Archivist with the five seal missions, their relic markers and the guards a taken relic calls up. Kept by the
// world as its `v8`; in the other eras it knows only the world and the era and does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNV8World : public engine::Node {
    BEHAVIOUR_CLASS(QNV8World, engine::Node)

    static constexpr std::array<std::string_view, 3> FAIR_NAMES{"TÂRGUL EXPLORATORILOR", "TÂRGUL ROVUVARIV",
                                                                "BAZARUL MERIDIAN"};
    static constexpr std::array<std::string_view, 3> STALL_NAMES{"", "ARMURIER", "MAGAZIN MAGIC"};
    static constexpr std::array<std::string_view, 3> STALL_ICONS{"merchant", "dragon_sword", "crystal_pack"};
    static constexpr std::array<std::string_view, 3> STALL_TEXTS{
        "Târg • cumpără / vinde", "Armurier • echipament legendar", "Magazin magic • puteri și vrăji"};
    static constexpr std::string_view ARCHIVIST = "ARHIVARUL PORTALULUI";
    static constexpr std::string_view GUIDE_TEXT = "Arhivar • cele 5 sigilii ale portalului";
    static constexpr std::string_view RELIC_TEXT = "Recuperează ";

    QNWorld* w = nullptr;
    int era = 0;
    std::vector<engine::NodeRef<engine::Node3D>> relics;

    // Builds the stalls; in era 1 also the archivist, the relic markers and the guards of a mission at step 2.
    void setup(QNWorld& world, int era_index);
    // Created without stalls (eras 3 to 5).
    void attach(QNWorld& world, int era_index);
    // Marker i shows only while mission i is at step 1.
    void refresh_quests();
    // The mission's guards not dead and not living already (era 1 only).
    void spawn_guards(int64_t index);

private:
    void stall(int index);
    void archivist();
    void marker(int64_t index);
};
