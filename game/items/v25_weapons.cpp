// QNV25Weapons — the solo unlock, the recipe lookup, the firearm models and the tsar costume.
#include "game/items/v25_weapons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/game.h"
#include "game/core/records.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v20_progress.h"

using engine::Color;
using engine::MeshInstance3D;
using engine::Node;
using engine::Variant;
using glm::vec3;

namespace QNV25Weapons {

namespace {

// Reads the game data for a firearm's unlock and recipe, builds firearm models out of simple
// shapes, and dresses a figure as the tsar. For a model, make adds a marked holder, resolves a
// reskin to its older gun, then lets frame build the common body, marks add that gun's own parts
// and accents add the reskin's trim; the crossbow skips all of these. The costume hides worn gear,
// overrides cloth materials and hangs new pieces on torso and head. Model code shares the barrel
// axis and start constants below, so parts from different functions line up.
constexpr float HALF_TURN = 3.1415927f;
constexpr std::string_view WOOD = "725036";
constexpr std::string_view STEEL = "65747c";
constexpr std::string_view DARK = "28313a";
constexpr std::string_view BRASS = "d0a65e";
constexpr std::string_view OLIVE = "59613e";
constexpr float ACCENT_GLOW = 0.6f;
constexpr float BARREL_Y = 0.1f;
constexpr float MUZZLE_FROM = -0.25f;

// The era's place in the campaign order, -1 for an unknown era.
int order_position(int64_t era) {
    const auto& order = QNV20Progress::ORDER;
    const auto at = std::find(order.begin(), order.end(), era);
    // -1 lies below every real place, so a visited era that is not in the order can never meet a
    // requirement, which is at least 0.
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

MeshInstance3D* named(MeshInstance3D* node, std::string_view name) {
    if (node != nullptr) {
        node->name = std::string(name);
    }
    return node;
}

MeshInstance3D* part(Node* h, std::string_view name, const std::string& kind, const vec3& at, const vec3& size,
                     std::string_view colour, float glow = 0.0f) {
    return named(QNVisual::mesh(h, kind, at, size, Color::hex(colour), glow), name);
}

// Placed by its two end points, so slanted parts such as limbs and bipod legs need no rotation of
// their own.
MeshInstance3D* rod(Node* h, std::string_view name, const vec3& a, const vec3& b, float r, std::string_view colour) {
    return named(QNVisual::segment(h, a, b, r, Color::hex(colour)), name);
}

// A cylinder or torus laid along z.
MeshInstance3D* along_z(MeshInstance3D* node) {
    if (node != nullptr) {
        // A quarter turn about x brings the y axis onto z, so the y size given to the part becomes
        // its length along the barrel.
        node->set_rotation({HALF_TURN / 2.0f, 0, 0});
    }
    return node;
}

bool is_old(std::string_view id) {
    // Expects the id after base_of: the ocean legendary arrives as the lever rifle and so counts
    // as old.
    return id == "v25_revolver" || id == "v25_lever_rifle" || id == "v25_double_barrel" || id == "v25_crank_gun";
}

bool is_compact(std::string_view id) {
    // Compact guns get the short, thin barrel and no stock from frame.
    return id == "v25_revolver" || id == "v25_compact_auto" || id == "v29_aeronaut_legendary";
}

float barrel_length(std::string_view id) {
    if (is_compact(id)) {
        return 0.44f;
    }
    return id == "v25_marksman" || id == "v25_rail_accelerator" || id == "v25_lever_rifle" ? 1.20f : 0.94f;
}

// The late legendaries are built as an older gun: the model they reskin.
std::string_view base_of(std::string_view id) {
    if (id == "v30_ocean_legendary") {
        return "v25_lever_rifle";
    }
    // An id that is no reskin comes back unchanged, and make relies on that to decide whether to
    // add accents. The aeronaut legendary is not resolved here; compact_auto gives it its extra
    // parts through a flag.
    return id == "v30_carnival_legendary" || id == "v31_school_legendary" ? "v25_compact_auto" : id;
}

std::string_view accent_of(std::string_view id) {
    if (id == "v31_school_legendary") {
        return "91dd7d";
    }
    // The last colour serves the ocean legendary, the one remaining reskin.
    return id == "v30_carnival_legendary" ? "d774bf" : "6398b7";
}

void crossbow(Node* h) {
    part(h, "V25Stock", "box", {0, 0.06f, -0.05f}, {0.07f, 0.08f, 0.75f}, WOOD);
    // Mirrors the two halves. Each string starts exactly where its limb ends and runs back to a
    // shared point at z -0.1, so the limb tip has to be changed in both lines together.
    for (const float s : {-1.0f, 1.0f}) {
        rod(h, "V25Limb", {0, 0.08f, -0.38f}, {s * 0.38f, 0.08f, -0.52f}, 0.025f, STEEL);
        rod(h, "V25String", {s * 0.38f, 0.08f, -0.52f}, {0, 0.1f, -0.1f}, 0.006f, "d9d2bf");
    }
    part(h, "V25Rail", "box", {0, 0.11f, -0.2f}, {0.03f, 0.02f, 0.5f}, STEEL);
    part(h, "V25Grip", "box", {0, -0.03f, 0.03f}, {0.045f, 0.13f, 0.06f}, WOOD);
}

void barrel(Node* h, std::string_view id, float x) {
    const float r = is_compact(id) ? 0.028f : 0.04f;
    rod(h, "V25Barrel", {x, BARREL_Y, MUZZLE_FROM}, {x, BARREL_Y, MUZZLE_FROM - barrel_length(id)}, r, STEEL);
}

void frame(Node* h, std::string_view id) {
    const bool old = is_old(id);
    part(h, "V25Receiver", "box", {0, 0.08f, -0.12f}, {0.075f, 0.11f, 0.26f}, old ? STEEL : DARK);
    // The two energy guns have their own grip colour, tested first; otherwise old guns get wood
    // and the rest dark.
    const std::string_view grip = id == "v25_ion_repeater" || id == "v25_rail_accelerator" ? "6c7d8c"
                                  : old                                                    ? WOOD
                                                                                           : DARK;
    part(h, "V25Grip", "box", {0, -0.03f, 0.02f}, {0.045f, 0.13f, 0.06f}, grip);
    // compact_auto adds a slimmer stock of its own, which leaves the revolver as the gun without
    // one.
    if (!is_compact(id)) {
        part(h, "V25Stock", "box", {0, 0.05f, 0.22f}, {0.06f, 0.11f, 0.32f}, old ? WOOD : DARK);
    }
    // These two place their own barrels in marks; a centre barrel here would come on top of the
    // pair or the ring.
    if (id != "v25_double_barrel" && id != "v25_crank_gun") {
        barrel(h, id, 0.0f);
    }
}

void revolver(Node* h) {
    along_z(part(h, "V25Drum", "cylinder", {0, BARREL_Y, -0.19f}, {0.1f, 0.09f, 0.1f}, STEEL));
    for (int i = 0; i < 6; ++i) {
        // A third of a half turn is 60 degrees, so six chambers close the circle. Chamber 1 sits
        // at x 0.015 and about y 0.126, on a radius of 0.03 around the barrel axis.
        const float a = static_cast<float>(i) * HALF_TURN / 3.0f;
        along_z(part(h, "V25Chamber", "cylinder", {std::cos(a) * 0.03f, BARREL_Y + std::sin(a) * 0.03f, -0.24f},
                     {0.018f, 0.01f, 0.018f}, DARK));
    }
}

void lever_rifle(Node* h) {
    part(h, "V25Forestock", "box", {0, 0.06f, -0.5f}, {0.06f, 0.05f, 0.42f}, WOOD);
    // This turn is about z, unlike along_z: the torus's thin y side comes to face x, so the loop
    // stands upright and is open to the side.
    named(QNVisual::mesh(h, "torus", {0, -0.03f, -0.08f}, {0.09f, 0.02f, 0.09f}, Color::hex(BRASS)), "V25LeverLoop")
        ->set_rotation({0, 0, HALF_TURN / 2.0f});
}

void double_barrel(Node* h) {
    // The id is passed only for the size: not compact, so each barrel is 0.94 long. The x offsets
    // put the pair side by side around the centre.
    barrel(h, "v25_double_barrel", -0.025f);
    barrel(h, "v25_double_barrel", 0.025f);
    part(h, "V25Forestock", "box", {0, 0.05f, -0.45f}, {0.08f, 0.05f, 0.34f}, WOOD);
}

void crank_gun(Node* h) {
    part(h, "V25Hub", "box", {0, BARREL_Y, -0.27f}, {0.09f, 0.09f, 0.04f}, BRASS);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * HALF_TURN / 3.0f;
        // Six barrels ring the axis at a radius of 0.04. Their length is a literal 0.94, equal to
        // barrel_length's default, and does not follow a change there.
        const vec3 at(std::cos(a) * 0.04f, BARREL_Y + std::sin(a) * 0.04f, MUZZLE_FROM);
        rod(h, "V25Barrel", at, at - vec3(0, 0, 0.94f), 0.018f, BRASS);
    }
    part(h, "V25Magazine", "box", {0, 0.2f, -0.14f}, {0.05f, 0.12f, 0.1f}, BRASS);
    rod(h, "V25Crank", {0.05f, 0.08f, -0.05f}, {0.12f, 0.02f, -0.05f}, 0.012f, STEEL);
}

void support_mg(Node* h) {
    part(h, "V25AmmoBox", "box", {0.07f, 0.02f, -0.12f}, {0.08f, 0.1f, 0.12f}, OLIVE);
    // The cartridges stand upright in a row going sideways, from x 0.11 to 0.182 in steps of
    // 0.012.
    for (int i = 0; i < 7; ++i) {
        rod(h, "V25Cartridge", {0.11f + 0.012f * static_cast<float>(i), 0.06f, -0.1f},
            {0.11f + 0.012f * static_cast<float>(i), 0.1f, -0.1f}, 0.008f, BRASS);
    }
    for (const float s : {-1.0f, 1.0f}) {
        rod(h, "V25Bipod", {0, 0.07f, -0.9f}, {s * 0.12f, -0.2f, -0.95f}, 0.01f, DARK);
    }
}

void compact_auto(Node* h, bool aeronaut) {
    part(h, "V25Magazine", "box", {0, -0.07f, -0.12f}, {0.035f, 0.16f, 0.05f}, DARK);
    part(h, "V25Stock", "box", {0, 0.06f, 0.14f}, {0.03f, 0.07f, 0.2f}, DARK);
    part(h, "V25FrontSight", "box", {0, 0.15f, -0.62f}, {0.01f, 0.04f, 0.01f}, STEEL);
    part(h, "V25TopRail", "box", {0, 0.145f, -0.14f}, {0.03f, 0.015f, 0.22f}, STEEL);
    // The carnival and school legendaries also come through here as the compact auto, without
    // these brass parts. The lens at z -0.7 sits just past the compact barrel's end at -0.69.
    if (aeronaut) {
        part(h, "V25SidePlate", "box", {0.04f, 0.08f, -0.12f}, {0.005f, 0.07f, 0.18f}, BRASS);
        part(h, "V25Top", "box", {0, 0.16f, -0.12f}, {0.05f, 0.015f, 0.12f}, BRASS);
        part(h, "V25Lens", "sphere", {0, 0.1f, -0.7f}, vec3(0.035f), "4fa8ff", 1.4f);
    }
}

void marksman(Node* h) {
    along_z(part(h, "V25Scope", "cylinder", {0, 0.19f, -0.18f}, {0.045f, 0.3f, 0.045f}, DARK));
    // The scope is 0.3 long around z -0.18, so its front end is at -0.33, where the lens goes.
    part(h, "V25ScopeLens", "sphere", {0, 0.19f, -0.33f}, {0.035f, 0.035f, 0.01f}, "9ad8ff", 0.8f);
    part(h, "V25Forestock", "box", {0, 0.05f, -0.5f}, {0.065f, 0.05f, 0.4f}, OLIVE);
}

void energy(Node* h, std::string_view glow) {
    for (const float s : {-1.0f, 1.0f}) {
        part(h, "V25SideRail", "box", {s * 0.055f, BARREL_Y, -0.5f}, {0.015f, 0.03f, 0.6f}, STEEL);
        // The strip lies slightly further out than its rail, 0.064 against 0.055, so that it shows
        // on the outer side instead of being buried in it.
        part(h, "V25Glow", "box", {s * 0.064f, BARREL_Y, -0.5f}, {0.004f, 0.012f, 0.55f}, glow, 1.4f);
    }
    part(h, "V25Core", "sphere", {0, 0.08f, -0.12f}, vec3(0.06f), glow, 1.8f);
}

// Needs the reskin's own id, not its base, since accent_of tells the reskins apart by it.
void accents(Node* h, std::string_view id) {
    for (const float s : {-1.0f, 1.0f}) {
        part(h, "V25SideRail", "box", {s * 0.045f, 0.08f, -0.2f}, {0.012f, 0.02f, 0.36f}, "c7a66c");
        part(h, "V25Accent", "box", {s * 0.05f, 0.11f, -0.2f}, {0.004f, 0.008f, 0.3f}, accent_of(id), ACCENT_GLOW);
    }
}

// Takes the base id. One without a branch here ends up as the bare frame, so a new firearm needs
// either a branch or an entry in base_of.
void marks(Node* h, std::string_view id) {
    if (id == "v25_revolver") {
        revolver(h);
    } else if (id == "v25_lever_rifle") {
        lever_rifle(h);
    } else if (id == "v25_double_barrel") {
        double_barrel(h);
    } else if (id == "v25_crank_gun") {
        crank_gun(h);
    } else if (id == "v25_support_mg") {
        support_mg(h);
    } else if (id == "v25_compact_auto" || id == "v29_aeronaut_legendary") {
        compact_auto(h, id == "v29_aeronaut_legendary");
    } else if (id == "v25_marksman") {
        marksman(h);
    } else if (id == "v25_ion_repeater" || id == "v25_rail_accelerator") {
        energy(h, id == "v25_ion_repeater" ? "71e4fb" : "d29dff");
    }
}

void show(engine::Node3D* node, bool on) {
    if (node != nullptr) {
        node->set_visible(on);
    }
}

void linen_body(const AvatarModel& m) {
    const auto linen = QNV14Materials::get_mat("linen", Color::hex("722c32"));
    for (const auto& ref : m.body_meshes) {
        MeshInstance3D* body = ref.get();
        // The body and its mesh are tested in the loop condition, so an empty reference or a body
        // without a mesh is simply passed over.
        for (size_t s = 0; body != nullptr && body->mesh && s < body->mesh->surface_count(); ++s) {
            const auto& own = body->surface_material(s);
            if (own && (own->resource_name == "Tunic" || own->resource_name == "Trousers")) {
                // The override belongs to this instance, so the mesh and its own materials stay
                // unchanged for other figures. Surfaces with other names, leather among them, keep
                // their look.
                body->set_surface_override_material(s, linen);
            }
        }
    }
}

void caftan(engine::Node* torso) {
    using QNV15Equipment::piece;
    // One holder for all torso pieces, so they can be found or removed together; the head gets
    // another of the same name.
    auto* h = torso->add_new<engine::Node3D>("V25Tsar");
    const auto gold = QNV14Materials::get_mat("gold");
    piece(h, {0, 0.1f, -0.02f}, {0.42f, 0.95f, 0.32f}, QNV14Materials::get_mat("linen", Color::hex("a74447")));
    for (const float s : {-1.0f, 1.0f}) {
        piece(h, {s * 0.17f, 0.54f, 0}, {0.2f, 0.12f, 0.26f}, QNVisual::mat(Color::hex("d9cfb8")));
        // The override takes the place of the material made from the colour, so the strip is drawn
        // in gold.
        QNVisual::box(h, {s * 0.05f, 0.1f, -0.18f}, {0.025f, 0.9f, 0.012f}, Color::hex("e2b864"))->material_override =
            gold;
    }
    for (int i = 0; i < 4; ++i) {
        // Four gold studs down the front, from y 0.45 to 0.15.
        piece(h, {0, 0.45f - 0.1f * static_cast<float>(i), -0.19f}, vec3(0.03f), gold);
    }
    for (int i = 0; i < 7; ++i) {
        QNVisual::box(h, {0, 0.35f - 0.09f * static_cast<float>(i), -0.175f}, {0.36f, 0.008f, 0.008f},
                      Color::hex("d8b25a"));
    }
}

void cap_and_beard(engine::Node* head) {
    using QNV15Equipment::piece;
    auto* h = head->add_new<engine::Node3D>("V25Tsar");
    const auto gold = QNV14Materials::get_mat("gold");
    piece(h, {0, 0.15f, 0.01f}, {0.27f, 0.07f, 0.28f}, QNVisual::mat(Color::hex("d9cfb8")));
    piece(h, {0, 0.22f, 0.01f}, {0.22f, 0.16f, 0.23f}, gold);
    QNVisual::box(h, {0, 0.33f, 0.01f}, {0.012f, 0.07f, 0.012f}, Color::hex("e2b864"))->material_override = gold;
    QNVisual::box(h, {0, 0.345f, 0.01f}, {0.045f, 0.012f, 0.012f}, Color::hex("e2b864"))->material_override = gold;
    for (int i = 0; i < 6; ++i) {
        // Six stones 60 degrees apart on a slightly oval ring, 0.135 in x and 0.14 in z, centred
        // at z 0.01 like the cap. The two colours alternate, three stones each.
        const float a = static_cast<float>(i) * HALF_TURN / 3.0f;
        QNVisual::ball(h, {std::sin(a) * 0.135f, 0.16f, 0.01f + std::cos(a) * 0.14f}, vec3(0.03f),
                       Color::hex(i % 2 == 0 ? "9c313b" : "507573"));
    }
    for (int i = 0; i < 6; ++i) {
        // Two rows of three: i % 3 gives x -0.045, 0 or 0.045, and the integer division i / 3
        // below drops the second row by 0.05.
        const float x = (static_cast<float>(i % 3) - 1.0f) * 0.045f;
        QNVisual::ball(h, {x, -0.06f - 0.05f * static_cast<float>(i / 3), -0.1f}, {0.07f, 0.09f, 0.06f},
                       Color::hex("9a9a96"));
    }
}

} // namespace

bool unlocked(const Game& game, std::string_view id, const Variant& visited) {
    const Variant& row = engine::field(engine::field(game.data, "weapons"), id);
    // A required era that is not in the campaign order is raised from -1 to place 0, so any known
    // visited era then opens the weapon.
    const int needed = std::max(order_position(engine::int_field(row, "required_era")), 0);
    if (!visited.is_array()) {
        return false;
    }
    // One era far enough along is enough: with a need of place 3, visits to places 1 and 4 unlock
    // it, visits to 1 and 2 do not. An empty list unlocks nothing.
    return std::any_of(visited.begin(), visited.end(),
                       [needed](const Variant& era) { return order_position(engine::to_int(era, -1)) >= needed; });
}

const Variant& recipe(const Variant& data, std::string_view id) {
    const Variant& rows = engine::field(data, "equipment_recipes");
    if (rows.is_array()) {
        for (const Variant& row : rows) {
            if (engine::text_field(row, "id") == id) {
                // Returns a reference into the caller's data, so it is valid only while that data
                // lives and its rows are not changed.
                return row;
            }
        }
    }
    // Static, so that the reference to the empty map stays valid after the return.
    static const Variant none = Variant::object();
    return none;
}

void make(Node* socket, std::string_view id) {
    // Checked before anything is added, so a refused id leaves the socket untouched. An earlier
    // model is not removed here; the caller empties the socket first.
    if (socket == nullptr || !records::listed(IDS, id)) {
        return;
    }
    // The model's own holder carries the mark, so that it goes with the model when the socket is emptied.
    auto* holder = socket->add_new<engine::Node3D>(std::string(HOLDER));
    // The mark stores the id asked for, not the base, so a reskin can still be told from the gun
    // it is built on.
    holder->set_meta(WEAPON_MARK, std::string(id));
    if (id == "v25_siege_crossbow") {
        crossbow(holder);
        // The crossbow is complete on its own; going on would give it a receiver and a barrel.
        return;
    }
    const std::string_view base = base_of(id);
    frame(holder, base);
    marks(holder, base);
    if (base != id) {
        accents(holder, id);
    }
}

void tsar(AvatarModel& m) {
    // Worn gear is hidden rather than removed, so it can be shown again later. Each body part is
    // optional here: a missing one only loses its share of the costume.
    show(m.helmet.get(), false);
    show(m.pack.get(), false);
    show(m.shield.get(), false);
    linen_body(m);
    if (engine::Node3D* torso = m.torso.get()) {
        caftan(torso);
    }
    if (engine::Node3D* head = m.head.get()) {
        cap_and_beard(head);
    }
    if (engine::Node3D* rig = m.rig.get()) {
        // The mark is set but not read here, so dressing a figure only once is up to the caller.
        rig->set_meta(TSAR_MARK, true);
    }
}

} // namespace QNV25Weapons
