// QNV17Gear — inset materials and the insets of each slot.
#include "game/items/v17_gear.h"

#include <map>
#include <string>

#include "game/geometry/visual.h"
#include "game/items/v15_equipment_look.h"

using engine::Color;
using glm::vec3;

namespace QNV17Gear {

namespace {

using Mat = std::shared_ptr<engine::Material>;
using Bones = std::vector<engine::NodeRef<engine::Node3D>>;

// Built on first use and kept until the program ends. Figures with the same rarity and tier share
// one material object, so a change to it shows on all of them.
std::map<std::string, std::shared_ptr<engine::StandardMaterial>>& cache() {
    static std::map<std::string, std::shared_ptr<engine::StandardMaterial>> materials;
    return materials;
}

// Both bones of a pair with the x of the left side mirrored on the right.
template <typename Draw> void each_side(const Bones& bones, Draw draw) {
    // The first bone gets +1 and any later one -1, so the order inside the pair decides which side
    // is mirrored. An empty list draws nothing.
    for (size_t i = 0; i < bones.size(); ++i) {
        draw(bones[i].get(), i == 0 ? 1.0f : -1.0f);
    }
}

// Two upright strips at the sides and one running front to back over the top; the largest
// component of each size gives the strip's direction.
void head_insets(const AvatarModel& m, const Mat& glow) {
    for (const float s : {-1.0f, 1.0f}) {
        strip(m.head.get(), {s * 0.125f, 0.12f, -0.02f}, {0.012f, 0.1f, 0.012f}, glow);
    }
    strip(m.head.get(), {0, 0.235f, 0.0f}, {0.012f, 0.012f, 0.22f}, glow);
}

void torso_insets(const AvatarModel& m, const Mat& glow) {
    for (const float s : {-1.0f, 1.0f}) {
        strip(m.torso.get(), {s * 0.08f, 0.33f, -0.165f}, {0.014f, 0.22f, 0.012f}, glow);
    }
    strip(m.torso.get(), {0, 0.53f, -0.14f}, {0.2f, 0.014f, 0.012f}, glow);
}

// The sign moves the upright strip along x and the level one along y, so two passes draw four
// strips that form a frame.
void shield_insets(const AvatarModel& m, const Mat& glow) {
    for (const float s : {-1.0f, 1.0f}) {
        strip(m.shield.get(), {s * 0.17f, 0, -0.07f}, {0.014f, 0.42f, 0.012f}, glow);
        strip(m.shield.get(), {0, s * 0.25f, -0.07f}, {0.28f, 0.014f, 0.012f}, glow);
    }
}

// A slot not named here falls through every branch and draws nothing.
void limb_insets(const AvatarModel& m, std::string_view slot, const Mat& glow) {
    if (slot == "pants") {
        each_side(m.legs, [&glow](engine::Node* leg, float s) {
            // Only this strip sits off the bone's centre and needs the side's sign; the next one
            // is centred and is the same on both legs.
            strip(leg, {s * 0.075f, -0.2f, -0.02f}, {0.012f, 0.18f, 0.012f}, glow);
            strip(leg, {0, -0.3f, -0.08f}, {0.1f, 0.012f, 0.012f}, glow);
        });
    } else if (slot == "boots") {
        each_side(m.knees, [&glow](engine::Node* knee, float) {
            strip(knee, {0, -0.2f, -0.095f}, {0.09f, 0.012f, 0.012f}, glow);
            strip(knee, {0, -0.4f, -0.17f}, {0.08f, 0.012f, 0.012f}, glow);
        });
    } else if (slot == "elbows") {
        each_side(m.elbows, [&glow](engine::Node* elbow, float) {
            strip(elbow, {0, 0, 0.08f}, {0.06f, 0.012f, 0.012f}, glow);
        });
    } else if (slot == "gloves") {
        each_side(m.hands, [&glow](engine::Node* hand, float) {
            strip(hand, {0, -0.05f, -0.04f}, {0.07f, 0.012f, 0.012f}, glow);
        });
    }
}

} // namespace

bool glows(std::string_view rarity) {
    return rarity == "Epic" || rarity == "Mythic" || rarity == "Legendary";
}

// The tier is part of the name and so of the cache key, but changes nothing in the look: Epic at
// tiers 1 and 2 gives two equal materials under two names.
std::shared_ptr<engine::StandardMaterial> material(std::string_view rarity, int64_t tier) {
    const std::string name = std::string(MATERIAL_PREFIX) + std::string(rarity) + std::to_string(tier);
    // A new key puts an empty pointer in the map, and the reference lets the block below fill that
    // same entry.
    std::shared_ptr<engine::StandardMaterial>& made = cache()[name];
    if (!made) {
        const bool legendary = rarity == "Legendary";
        // Any rarity other than Legendary and Epic takes the last colour; apply_slot() lets only
        // Mythic through to it.
        const Color colour = Color::hex(legendary ? "ffe329" : rarity == "Epic" ? "a85dff" : "ee78ff");
        made = std::make_shared<engine::StandardMaterial>();
        made->resource_name = name;
        made->albedo_color = colour.darkened(0.55f);
        made->emission_enabled = true;
        made->emission = colour;
        made->emission_energy_multiplier = legendary ? 2.0f : 1.45f;
        made->roughness = 0.32f;
        made->metallic = 0.18f;
    }
    return made;
}

engine::MeshInstance3D* strip(engine::Node* bone, const vec3& position, const vec3& size, const Mat& material) {
    // The inset hangs under the same holder as the rest of the bone's gear, so it goes when a new
    // dressing removes that holder. Insets must therefore be added after the old holders are gone.
    // A null bone gives a null inset, which the check below passes over.
    engine::MeshInstance3D* inset = QNV15Equipment::piece(QNV15Equipment::anchor(bone), position, size, material);
    if (inset != nullptr) {
        inset->name = std::string(INSET);
        inset->cast_shadow = engine::ShadowCasting::Off;
        inset->set_meta(std::string(MARK), true);
    }
    return inset;
}

// Adds strips without looking for earlier ones, so a second call for the same slot on an uncleared
// figure doubles them.
void apply_slot(AvatarModel& m, std::string_view slot, const engine::Variant& entry) {
    const std::string rarity = engine::text_field(entry, "rarity");
    if (!glows(rarity)) {
        return;
    }
    const Mat glow = material(rarity, engine::int_field(entry, "tier"));
    if (slot == "helmet") {
        head_insets(m, glow);
    } else if (slot == "torso") {
        torso_insets(m, glow);
    } else if (slot == "shield") {
        shield_insets(m, glow);
    } else {
        limb_insets(m, slot, glow);
    }
}

// Counts the distinct pairs of rarity and tier asked for so far; no entry is ever removed here.
size_t material_count() {
    return cache().size();
}

} // namespace QNV17Gear
