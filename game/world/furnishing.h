// QNFurnishing — the catalogue of homes and furniture: builds each from textured boxes, registers built homes and
// furniture with the world, and carries out what using them does (doors, rest, cooking, crafting, clothes,
// journal, storage). Its box, sphere, flame and door builders serve many other builders too.
//
// The id lists and the footprints, defined in this header, build no geometry: the dedicated server reads them
// through the catalogue's extents.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/world/v24_decor.h"

class QNWorld;
struct NodeEntry;

namespace QNFurnishing {

inline constexpr std::array<std::string_view, 6> HOMES = {"cavehome", "lodge",  "techhome",
                                                          "villa",    "castle", "bunkerhome"};
// The furniture ids in order: the workshop and household pieces, then the decor items.
inline constexpr std::array<std::string_view, 27> SMALL = {"table",         "chair",           "sofa",
                                                           "wardrobe",      "bookshelf",       "rug",
                                                           "torch",         "forge",           "workbench",
                                                           "furnace",       "fridge",          "terminal_decor",
                                                           "aquarium",      "planter",         "v24_basin_primitive",
                                                           "v24_bucket",    "v24_bath_stone",  "v24_bath_wood",
                                                           "v24_latrine",   "v24_sink",        "v24_wc",
                                                           "v24_shower",    "v24_shower_tech", "v24_bed_reed",
                                                           "v24_bed_linen", "v24_bed_tech",    "v24_lantern"};

// What using furniture says.
inline constexpr const char* STEP_BACK = "Fă un pas înapoi pentru a închide ușa.";
inline constexpr const char* NEED_FOOD = "Ai nevoie de fructe sau hrană.";
inline constexpr const char* COOKED = "Hrană preparată: +35 viață.";
inline constexpr const char* RESTED = "Te odihnești în locuință: +8 viață.";
inline constexpr const char* DECOR = "Decorațiune: ";
inline constexpr const char* USE = "Folosește ";
inline constexpr const char* DOOR_TEXT = "O ușă: deschide / închide";
inline constexpr const char* SOLO_ONLY = "Mobilierul de atelier este disponibil în campania individuală.";

// A door closes only when the player stands farther than this from it.
inline constexpr float CLOSE_CLEARANCE = 1.5f;
inline constexpr float COOK_HEAL = 35.0f;
inline constexpr float REST_HEAL = 8.0f;
inline constexpr float OPEN_TURN = 1.5707964f;

inline bool is_door(std::string_view id) {
    return id == "door" || id == "gate" || id == "glass_door";
}

// The item's footprint in its unturned axes (width, height, depth).
inline glm::vec3 size_of(std::string_view id) {
    for (const std::string_view decor : QNV24Decor::IDS) {
        if (id == decor) {
            return QNV24Decor::size_of(id);
        }
    }
    struct Size {
        std::string_view id;
        glm::vec3 size;
    };
    static constexpr std::array<Size, 18> SIZES = {{{"villa", {13.5f, 7.5f, 13.5f}},
                                                    {"bunkerhome", {13.5f, 7.5f, 13.5f}},
                                                    {"castle", {13.5f, 11.0f, 13.5f}},
                                                    {"lodge", {8.5f, 6.5f, 8.5f}},
                                                    {"cavehome", {8.5f, 4.5f, 8.5f}},
                                                    {"techhome", {8.5f, 4.5f, 8.5f}},
                                                    {"rug", {2.4f, 0.04f, 1.7f}},
                                                    {"table", {2.0f, 1.0f, 1.1f}},
                                                    {"workbench", {2.0f, 1.8f, 1.1f}},
                                                    {"wardrobe", {1.5f, 2.2f, 0.65f}},
                                                    {"bookshelf", {1.5f, 2.2f, 0.65f}},
                                                    {"fridge", {1.5f, 2.2f, 0.65f}},
                                                    {"sofa", {2.0f, 1.3f, 0.9f}},
                                                    {"forge", {1.7f, 2.6f, 1.4f}},
                                                    {"furnace", {1.7f, 2.6f, 1.4f}},
                                                    {"stairs", {2.5f, 3.1f, 6.4f}},
                                                    {"floor_upper", {3.0f, 0.2f, 3.0f}},
                                                    {"gate", {3.8f, 2.8f, 0.35f}}}};
    for (const Size& entry : SIZES) {
        if (entry.id == id) {
            return entry.size;
        }
    }
    return id == "torch" ? glm::vec3(0.3f, 1.7f, 0.3f) : glm::vec3(0.9f, 1.6f, 0.9f);
}

// A kit box of the colour with the atlas material of the tile, in world space; with collision also a box
// collider of the same position and size. Returns the mesh.
engine::MeshInstance3D* box(engine::Node* node, const glm::vec3& position, const glm::vec3& size, int tile = 4,
                            const engine::Color& colour = engine::Color::white(), bool collision = false);
// A kit ball with the atlas material of the tile.
engine::MeshInstance3D* sphere(engine::Node* node, const glm::vec3& position, const glm::vec3& size, int tile = 2,
                               const engine::Color& colour = engine::Color::white());
// Two flame cones and a point light, blue or orange.
void fire(engine::Node* node, const glm::vec3& position, bool blue = false);
// Builds the item of the id into the node (already placed and turned) and returns the node.
engine::Node3D* make(engine::Node3D* node, const std::string& id, bool collision = true);
// A door frame 3.0 m wide (3.8 m when large) with its leaf "DoorLeaf" hinged at the left jamb, closed.
void door(engine::Node3D* node, bool collision, bool large = false);
// The furniture stairs: an accessible flight 2.2 m wide climbing 3.0 m towards -z from the position.
engine::Node3D* stairs(engine::Node* node, const glm::vec3& position, bool collision);
// The 8.5 m shell of a small home (cave home, lodge, tech home), its door open.
void home(engine::Node3D* node, const std::string& id, bool collision);
// Registers a built home (a home point and its door) or piece of furniture with the world (`register` is a
// keyword here).
void register_item(QNWorld& world, engine::Node3D* node, const std::string& id, const std::string& uid);
// The name of the game data's first recipe of the id; the id itself without one.
std::string title(std::string_view id);
// Uses a furniture entry: the world's interact action calls it.
void interact(QNWorld& world, NodeEntry& entry);

} // namespace QNFurnishing
