// The rules the expedition sites lay on the whole world: the levelled courts and present-day buildings, the areas
// kept free for them, the raid courts' lines of sight and the "v18_" costumes.
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "game/courses/v23_content_standin.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/courses/v30_escape_content_standin.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/courses/v31_school_content_standin.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/v28_industrial_standin.h"
#include "game/districts/v29_tesla_standin.h"
#include "game/districts/v30_city_standin.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/items/v25_weapons.h"
#include "game/quests/v18_content.h"
#include "game/raids/v20_bastion_standin.h"
#include "game/raids/v22_arena_standin.h"

namespace {

// Gives u at w 0 and v at w 1, with no clamping. The blend cases use it at one half: from 7 to 12
// that is 9.5.
double lerp(double u, double v, double w) {
    return u + (v - u) * w;
}

// Inside a court the natural height has no say: low ground at -3 is raised and high ground at 40
// is cut to the same 7. Beyond the flat part the height runs back to the natural one, and a court
// counts only in its own era.
TEST(SiteRules, CourtsAreFlatAndBlendBackToTheGround) {
    struct Case {
        const char* name;
        int era;
        double x, z;
        // The ground's height before levelling, which has to come back unchanged wherever no court
        // applies.
        double natural;
        double expected;
    };
    // Karnak is flat to 20 m from its centre along x, halfway back at 22 and natural again at 24,
    // so the blend takes a fifth of the half-width. The factory fits the same rule with 18: at 18
    // * 1.1 the height is midway between 3 and 1, which is 2.
    const std::vector<Case> cases = {
        {"karnak's centre, low ground", 3, 184, 119, -3.0, 7.0},
        {"karnak's centre, high ground", 3, 184, 119, 40.0, 7.0},
        {"karnak's flat edge", 3, 204, 119, 12.0, 7.0},
        {"karnak's midpoint blend", 3, 206, 119, 12.0, lerp(7.0, 12.0, 0.5)},
        {"past karnak's blend", 3, 208, 119, 12.0, 12.0},
        {"karnak's far side along z", 3, 184, 119 - 39.6, 12.0, 12.0},
        {"karnak is not in era 1", 1, 184, 119, 12.0, 12.0},
        {"ivan's court", 1, 180, -95, 2.0, 10.0},
        {"dracula's court", 1, -224, 67, 2.0, 8.0},
        {"crusader's court", 1, -222, 245, 2.0, 6.0},
        {"musketeer's court", 1, 185, 160, 2.0, 7.0},
        {"the factory", 4, 92, 160, 0.0, 3.0},
        {"the stadium", 4, -103, -157, 0.0, 3.5},
        {"the factory's blend", 4, 92 + 18 * 1.1, 160, 1.0, lerp(3.0, 1.0, 0.5)},
        {"the factory is not in era 3", 3, 92, 160, 1.0, 1.0},
        {"open ground", 4, 0, 0, 1.25, 1.25},
    };
    for (const Case& c : cases) {
        // The tolerance absorbs the rounding of sums such as 92 + 18 * 1.1, which has no exact
        // binary value.
        EXPECT_NEAR(QNV18Content::level_ground(c.era, c.x, c.z, c.natural), c.expected, 1e-9) << c.name;
    }
}

TEST(SiteRules, SitesKeepTheirBoxFree) {
    struct Case {
        const char* name;
        glm::vec3 p;
        int64_t era;
        bool kept;
    };
    // The edge itself is outside: 20.9 m from Karnak's centre is kept free and 21.0 is not. Along
    // x the kept box reaches one metre beyond the flat court, 21 against 20 at Karnak and 19
    // against 18 at the factory. As with the levelling, the same point in another era is free to
    // build on.
    const std::vector<Case> cases = {
        {"just inside karnak's box", {184.0f + 20.9f, 5.0f, 119.0f}, 3, true},
        {"on karnak's edge", {184.0f + 21.0f, 5.0f, 119.0f}, 3, false},
        {"inside along z", {184.0f, 5.0f, 119.0f - 33.9f}, 3, true},
        {"karnak's box in era 1", {184.0f + 20.9f, 5.0f, 119.0f}, 1, false},
        {"ivan's court", {180.0f, 0.0f, -95.0f}, 1, true},
        {"ivan's court in era 0", {180.0f, 0.0f, -95.0f}, 0, false},
        {"the factory", {92.0f + 18.9f, 0.0f, 160.0f}, 4, true},
        {"beside the factory", {92.0f + 19.0f, 0.0f, 160.0f}, 4, false},
        {"the stadium", {-103.0f, 0.0f, -157.0f + 33.9f}, 4, true},
        {"the stadium in era 5", {-103.0f, 0.0f, -157.0f}, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV18Content::reserved(c.p, c.era), c.kept) << c.name;
    }
}

TEST(SiteRules, RaidCourtsBlockLinesThroughTheirWallsAndColumns) {
    // The segments below are written as offsets from the court's centre, so the walls can be read
    // in the court's own coordinates.
    const glm::vec3 dracula(-224.0f, 0.0f, 67.0f);
    const glm::vec3 karnak(184.0f, 0.0f, 119.0f);
    struct Case {
        const char* name;
        std::string raid;
        glm::vec3 a, b;
        bool blocked;
    };
    // The slanted line from (2, 0) to (6, -4) meets x 4 at z -2, in the plane of the keep's front
    // wall, which blocks at x 4 but leaves the doorway at x 0 and the outside at x 7.5 open.
    // Columns block by distance to the segment, not to its endless line: the one from z 6 to 5.2
    // points straight at the column at z 4 but stops 1.2 m short. The last case repeats the
    // blocked wall line under an unknown raid name, which blocks nothing.
    const std::vector<Case> cases = {
        {"through the keep's doorway", "dracula", dracula + glm::vec3(0, 1, 4), dracula + glm::vec3(0, 1, -8), false},
        {"through the keep's front wall", "dracula", dracula + glm::vec3(4, 1, 4), dracula + glm::vec3(4, 1, -8), true},
        {"past the keep's corner", "dracula", dracula + glm::vec3(7.5f, 1, 4), dracula + glm::vec3(7.5f, 1, -8), false},
        {"the other way through the wall", "dracula", dracula + glm::vec3(-4, 1, -8), dracula + glm::vec3(-4, 1, 4),
         true},
        {"slanted, crossing at x 4", "dracula", dracula + glm::vec3(2, 1, 0), dracula + glm::vec3(6, 1, -4), true},
        {"along the front, not crossing", "dracula", dracula + glm::vec3(-6, 1, 0), dracula + glm::vec3(6, 1, 0),
         false},
        {"through the seal gate", "karnak", karnak + glm::vec3(0, 1, 0), karnak + glm::vec3(0, 1, -10), true},
        {"beside the sanctuary front", "karnak", karnak + glm::vec3(6.5f, 1, 0), karnak + glm::vec3(6.5f, 1, -10),
         false},
        {"0.5 m from the column at (10, 4)", "karnak", karnak + glm::vec3(10.5f, 1, 0), karnak + glm::vec3(10.5f, 1, 8),
         true},
        {"1 m from the column at (10, 4)", "karnak", karnak + glm::vec3(11.0f, 1, 0), karnak + glm::vec3(11.0f, 1, 8),
         false},
        {"a segment ending short of a column", "karnak", karnak + glm::vec3(10, 1, 6), karnak + glm::vec3(10, 1, 5.2f),
         false},
        {"the course has no walls", "obby", {0, 1, 4}, {0, 1, -8}, false},
        {"an unknown raid", "tesla", dracula + glm::vec3(4, 1, 4), dracula + glm::vec3(4, 1, -8), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV18Content::raid_line_blocked(c.raid, c.a, c.b), c.blocked) << c.name;
    }
}

TEST(SiteRules, ThemedWallsTurnGlassIntoTintedStoneAndLeaveTheRest) {
    engine::Node3D root;
    const engine::Color tint = engine::Color::hex("a35e48");
    // The glass box sits one level down, so the walk over the walls has to go deeper than the
    // root's direct children.
    auto* inner = root.add_new<engine::Node3D>("Inner");
    engine::MeshInstance3D* glass = QNV14Materials::box(inner, {}, {1, 1, 1}, "glass", engine::Color::white(), false);
    engine::MeshInstance3D* stone = QNV14Materials::box(&root, {}, {1, 1, 1}, "marble", engine::Color::white(), false);
    engine::MeshInstance3D* plain = QNVisual::box(&root, {}, {1, 1, 1}, engine::Color::white());
    // The materials are noted before the call, since comparing afterwards is the only way to see
    // that these two boxes were left alone.
    const auto plain_material = plain->material_override;
    const auto stone_material = stone->material_override;
    QNV18Content::themed_walls(&root, tint);
    EXPECT_EQ(glass->material_override, QNV14Materials::get_mat("white_stone", tint)) << "under a child too";
    // The marble box comes from the same helper as the glass one, so it is the glass material that
    // selects a wall and not the way it was built.
    EXPECT_EQ(stone->material_override, stone_material);
    EXPECT_EQ(plain->material_override, plain_material);
}

// Which subsystem was asked for a costume since the last call: "" for none.
std::string dressed_by() {
    // Answers are joined without a separator. If two subsystems were asked for one costume, the
    // joined string would match no single expected name, so a match also proves that the others
    // weren't asked.
    std::string asked;
    const auto take = [&asked](const char* who, auto& record) {
        // The records come in two forms: a plain counter, or a list of the ids asked for. The
        // choice has to be made at compile time, as looping over an int wouldn't compile. A
        // counter adds only the subsystem's name, a list adds "name:id", as in
        // "city:industrial_smuggler".
        if constexpr (std::is_same_v<std::decay_t<decltype(record)>, int>) {
            if (record > 0) {
                asked += who;
            }
            // Reading empties the record, here and in the list branch, so the next call reports
            // only what was asked after this one.
            record = 0;
        } else {
            for (const std::string& id : record) {
                asked += std::string(who) + ":" + id;
            }
            record.clear();
        }
    };
    take("city", QNV30City::costumes);
    take("school", QNV31SchoolContent::costumes);
    take("arena", QNV31Arenas::costumes);
    take("escape", QNV30EscapeContent::costumes);
    take("tesla", QNV29Tesla::costumes);
    take("industrial", QNV28Industrial::costumes);
    take("sky", QNV25SkyContent::costumes);
    take("lava", QNV23Content::costumes);
    take("storm", QNV22Arena::costumes);
    take("bastion", QNV20Bastion::costumes);
    take("ancient", QNAncient::costumes);
    return asked;
}

TEST(SiteRules, CostumesGoByTheKindWithoutItsPrefix) {
    engine::Node root;
    struct Case {
        std::string variant;
        std::string dressed;
        bool linen; // the torso dressed in linen: the sites' costume or the tsar's caftan
        bool hat;
    };
    // Names that begin alike must not be mixed up: "v18_guard" wears linen, while "v18_guardian"
    // goes to the ancient costumes as an Egyptian guard, and "v18_musketeer_guard" keeps the
    // musketeer's hat. Where a subsystem records an id, it is the variant without "v18_". Dracula
    // gets neither linen nor a hat and asks no subsystem.
    const std::vector<Case> cases = {
        {"v18_ivan", "tsar", true, false},
        {"v18_musketeer_guard", "", true, true},
        {"v18_musketeer", "", true, true},
        {"v18_crusader", "", true, false},
        {"v18_guard", "", true, false},
        {"v18_hooligan", "", true, false},
        {"v18_dracula", "", false, false},
        {"v18_guardian", "ancient:egypt:guard", false, false},
        {"v18_industrial_smuggler", "city:industrial_smuggler", false, false},
        {"v18_school_warden", "school", false, false},
        {"v18_v31_present_arena", "arena:v31_present_arena", false, false},
        {"v18_carnival_keeper", "escape", false, false},
        {"v18_tesla", "tesla", false, false},
        {"v18_steam_captain", "industrial:steam_captain", false, false},
        {"v18_sky_zeus", "sky:sky_zeus", false, false},
        {"v18_lava_god", "lava", false, false},
        {"v18_storm_guardian", "storm", false, false},
        {"v18_bastion_guardian", "bastion", false, false},
    };
    // The result is dropped on purpose: the call clears requests left by tests that ran earlier in
    // the same process, which would otherwise be counted for the first case.
    dressed_by();
    for (const Case& c : cases) {
        // Each variant gets its own holder, and the hat is searched under that holder, so a
        // musketeer's hat can't be found for a later case.
        auto* holder = root.add_new<engine::Node3D>(c.variant);
        AvatarModel model = QNVisual::explorer(holder, true);
        // The bare torso already may have children, so linen is recognised by the count growing
        // and not by its being above zero.
        const size_t before = model.torso->get_child_count();
        QNV18Content::costume(model, c.variant);
        // The tsar's outfit leaves its trace as a meta on the rig and not in a subsystem's record,
        // so it is put in front of what dressed_by() returns.
        const std::string tsar = model.rig->has_meta(QNV25Weapons::TSAR_MARK) ? "tsar" : "";
        EXPECT_EQ(tsar + dressed_by(), c.dressed) << c.variant;
        EXPECT_EQ(model.torso->get_child_count() > before, c.linen) << c.variant;
        EXPECT_EQ(holder->find_child("MusketeerHatCrown") != nullptr, c.hat) << c.variant;
        // Linen on the torso goes with a hidden backpack; the check applies only if the model has
        // one.
        if (c.linen && model.pack.get() != nullptr) {
            EXPECT_FALSE(model.pack->is_visible()) << c.variant;
        }
    }
}

} // namespace
