// QNV19Materials — gear families, their labels and the cached gear materials over one shader.
#include "game/items/v19_materials.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"

using engine::Variant;

namespace QNV19Materials {

namespace {

constexpr std::string_view RIFT_ARMOUR = "gear_v38_temporal_torso";
constexpr std::string_view LAVA_PREFIX = "gear_v23_";
constexpr std::string_view NEON_PREFIX = "gear_v22_";

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Keeps the tier within 0 to 4, so by_tier() and the cache key see the same value: a 9 counts as
// 4.
int tier_of(const Variant& entry) {
    return static_cast<int>(std::clamp<int64_t>(engine::int_field(entry, "tier"), 0, 4));
}

// The family of a base row by its tier and slot.
std::string_view by_tier(int tier, std::string_view slot) {
    // Tiers 1 to 3 depend on the slot as well: at tier 2 a torso is chain while boots are metal.
    // With the tier clamped beforehand, the default stands for tier 4.
    switch (tier) {
    case 0:
        return "leather";
    case 1:
        return slot == "pants" ? "cloth" : "metal";
    case 2:
        return slot == "torso" || slot == "pants" || slot == "elbows" ? "chain" : "metal";
    case 3:
        return slot == "boots" ? "leather" : "tech";
    default:
        return "tech";
    }
}

// Leather, cloth and arcane are not metallic at all; a family added later gets 0 too unless it is
// named here.
float metal_of(std::string_view family) {
    if (family == "metal" || family == "chain") {
        return 0.72f;
    }
    return family == "tech" ? 0.2f : 0.0f;
}

float rough_of(std::string_view family) {
    if (family == "metal") {
        return 0.36f;
    }
    return family == "chain" || family == "tech" ? 0.57f : 0.88f;
}

std::map<std::string, std::shared_ptr<engine::ShaderMaterial>>& cache() {
    static std::map<std::string, std::shared_ptr<engine::ShaderMaterial>> materials;
    return materials;
}

} // namespace

// The order of the tests decides. The id goes before the rarity, so a Mythic row with the neon
// prefix is metal, not arcane; tier and slot matter only when neither id nor rarity has settled
// the family.
std::string family(const Variant& entry) {
    const std::string id = engine::text_field(entry, "id");
    if (id == RIFT_ARMOUR) {
        return "arcane";
    }
    if (starts_with(id, LAVA_PREFIX)) {
        return "leather";
    }
    const std::string rarity = engine::text_field(entry, "rarity");
    if (starts_with(id, NEON_PREFIX)) {
        return rarity == "Epic" ? "tech" : "metal";
    }
    if (rarity == "Mythic") {
        return "arcane";
    }
    return std::string(by_tier(tier_of(entry), engine::text_field(entry, "slot")));
}

// An unknown name gives 0, the same as the first family, so the result can always serve as an
// index.
int family_index(std::string_view name) {
    const auto at = std::find(FAMILIES.begin(), FAMILIES.end(), name);
    return at == FAMILIES.end() ? 0 : static_cast<int>(at - FAMILIES.begin());
}

std::string family_label(const Variant& entry) {
    // Indexed by the family's place in FAMILIES, so both lists must keep the same order; a family
    // added there needs a label here.
    static constexpr std::array<const char*, 6> LABELS{"Piele cusută",   "Țesătură",          "Metal periat",
                                                       "Zale medievale", "Fibră tehnologică", "Țesătură runică"};
    return LABELS[static_cast<size_t>(family_index(family(entry)))];
}

std::shared_ptr<engine::Shader> shader() {
    // The lambda runs once, on the first call. Its result is kept even when the fallback was
    // taken, so a failed load is logged once and not tried again.
    static std::shared_ptr<engine::Shader> gear = [] {
        std::string error;
        auto loaded = engine::Shader::load(SHADER, &error);
        // A missing shader must not take the figures down: the surface keeps the engine's defaults.
        if (!loaded) {
            engine::log_error(error);
            loaded = engine::Shader::from_source(SHADER, "void surface(inout SurfaceData s) {}\n");
        }
        return loaded;
    }();
    return gear;
}

std::string hex(const engine::Color& color) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const float channel : {color.r, color.g, color.b}) {
        // Clamping first keeps each channel to two digits: 0.5 becomes 127.5, rounds to 128 and is
        // written as 80. Alpha takes no part in the text.
        const auto v = static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
        out += DIGITS[v / 16];
        out += DIGITS[v % 16];
    }
    return out;
}

std::shared_ptr<engine::ShaderMaterial> material(const Variant& entry, const engine::Color& color) {
    const std::string kind = family(entry);
    // Two rows share a material when slot, family, tier, rarity and colour all agree, whatever
    // their ids. A Rare torso of tier 1 from the base rows gives torso|metal|1|Rare| and the six
    // colour digits.
    const std::string key = engine::text_field(entry, "slot") + "|" + kind + "|" + std::to_string(tier_of(entry)) +
                            "|" + engine::text_field(entry, "rarity") + "|" + hex(color);
    std::shared_ptr<engine::ShaderMaterial>& made = cache()[key];
    if (!made) {
        // Every material uses the one shared shader and differs only in its parameters, which are
        // set once here; a later hit in the cache returns the object as it stands.
        made = std::make_shared<engine::ShaderMaterial>(shader());
        made->resource_name = "V19Gear_" + kind;
        made->set_shader_parameter("tint", color);
        made->set_shader_parameter("family", family_index(kind));
        made->set_shader_parameter("metal", metal_of(kind));
        made->set_shader_parameter("rough", rough_of(kind));
    }
    return made;
}

// Drops only the cache's own references: a material still held elsewhere lives on, and the next
// request for its key builds a separate one.
void clear_cache() {
    cache().clear();
}

size_t cache_size() {
    return cache().size();
}

} // namespace QNV19Materials
