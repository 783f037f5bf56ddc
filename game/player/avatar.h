// QNAvatar — every human figure: the rigged build of QNHumanoid into its record (AvatarModel, kept with the
// visual kit), the animation and arm reach, and the builder pieces and lathe that costumes share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/skeleton_3d.h"
#include "game/geometry/avatar_model.h"

namespace QNAvatar {

// The explorer's two bodies and their rig files under assets/models, by sex (male first).
inline constexpr std::string_view BODIES[] = {"assets/models/explorer_male.glb", "assets/models/explorer_female.glb"};
inline constexpr std::string_view RIGS[] = {"assets/models/explorer_male_rig.json",
                                            "assets/models/explorer_female_rig.json"};
// The rig's joints with fixed roles (hips, torso, head, the legs' three joints each, the arms' three each).
inline constexpr int ROLE_JOINTS = 15;

// Checks both bodies and rig files as the figures rely on them, and the camel's body mesh; "" when sound, else
// what is wrong, starting with the file's asset path. The client checks them once at start and stops on a fault, as it
// does for the game data: a figure has no fallback body.
std::string check_models();

// Builds a figure under parent (QNHumanoid::create). The npc flag changes nothing.
AvatarModel create(engine::Node* parent, bool npc = false, bool female = false);

// Builder pieces for figures and costumes: an empty pivot at pos (named, or "Pivot"); an ellipsoid of full extents s; a
// rod of thickness r from a to b. Colours are hexadecimal text.
engine::Node3D* named_pivot(engine::Node* p, const glm::vec3& pos, std::string name);
engine::Node3D* pivot(engine::Node* p, const glm::vec3& pos);
engine::MeshInstance3D* ell(engine::Node* p, const glm::vec3& pos, const glm::vec3& s, std::string_view c);
engine::MeshInstance3D* rod(engine::Node* p, const glm::vec3& a, const glm::vec3& b, float r, std::string_view c);

// Poses the figure's joints from the gait clock t (one stride is 2 pi), the walking amount and the combat
// flags, then synchronises its skeleton. phase is the attack's progress 0..1, or -1 when not attacking.
void animate(AvatarModel& m, float t, float motion, float phase = -1.0f, int combo = 0, bool blocking = false,
             bool dodging = false, std::string_view weapon_id = "sword", bool air = false, bool heavy = false,
             bool combat_ready = false);

// Dresses the figure in the armour look of id: the id's look alias ("dragon_armor" keeps its own), then
// QNHumanoid::outfit. shield_on shows or hides the shield.
void outfit(AvatarModel& m, std::string_view id, bool shield_on);
// The look era of the running game: its era, with eras 3 and 4 dressed as 1 (0 without a game).
int look_era();
// Replaces the weapon in the figure's socket by the model of weapon id ("" leaves the hand empty). With hands,
// the socket moves to the left hand for a bow and to the right one otherwise; a figure with only a socket keeps
// it where it is. Sets bow_strings and bow_arrow.
void weapon(AvatarModel& m, std::string_view id);

// A body of revolution about y. Each profile row is (height, radius along x, radius along z); the rows are
// sorted by height (on a copy) and each consecutive pair is joined by a band of 20 quads; the ends stay open.
// The mesh node gets the kit's colour material of the hexadecimal colour, is added to the parent and
// returned.
engine::MeshInstance3D* form(engine::Node* parent, const std::vector<glm::vec3>& profile, std::string_view color);

} // namespace QNAvatar

namespace QNHumanoid {

// The rigged humanoid behind every figure: the imported body of that sex, the rig's joint pivots and the
// attachments, dressed as an explorer without shield, holding a sword, synchronised.
AvatarModel create(engine::Node* parent, bool npc = false, bool female = false);
// Dresses the figure completely for the look alias in the look era (garments per surface of the body meshes,
// scarf, helmet, chest light, plates, shield); nothing of an earlier dressing remains.
void outfit(AvatarModel& m, std::string_view alias, bool shield_on, int era);
void outfit(AvatarModel& m, std::string_view alias, bool shield_on);
// Copies the pivots' local positions and rotations onto the skeleton's bones (scale is not copied).
void sync(AvatarModel& m);
// The first skeleton in a depth-first walk from n (n itself first), or null.
engine::Skeleton3D* find_skeleton(engine::Node* n);
// Appends every mesh node under n (n included), depth first, parents before children.
void find_meshes(engine::Node* n, std::vector<engine::MeshInstance3D*>& result);
// Turns the upper arm and forearm of side index (0 left) so that the hand reaches target (world space) with
// the elbow bent toward pole (a world direction). Does not synchronise.
void solve_arm(AvatarModel& m, int index, const glm::vec3& target, const glm::vec3& pole);

} // namespace QNHumanoid
