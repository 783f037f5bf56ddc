// Gear looks on screen (SDL's offscreen driver): line-ups of figures in every tier and rarity (so every family of
// every slot) and in the neon and lava sets, the insets glowing in the dark, the fourteen firearms in hand, and
// the tsar. Each frame is kept as an artefact for review; the checks are that the gear changes what each figure
// draws and that the insets shine with no light at all.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v25_weapons.h"
#include "game/player/avatar.h"
#include "tests/support/render_harness.h"

namespace {

namespace E = QNV15Equipment;
using engine::Color;
using engine::Node3D;
using engine::Variant;
using render_test::color_near;

// Its channels add up to 0.42, well below the 0.9 that counts as bright, so the backdrop never
// adds to the glow counts.
constexpr Color BACKGROUND{0.12f, 0.14f, 0.16f};
// Distance between neighbours and also the width of the column in which a figure's pixels are
// counted.
constexpr float SPACING = 1.1f;

// Renders rows of figures offscreen and compares frames. A test builds a row, renders it bare,
// changes gear or weapons, steps the tree and renders again; changed_in then counts the altered
// pixels per figure. The bare frame has to come first and from the same camera, because row moves
// the camera to suit the number of figures.
class GearRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the code below would go on with a tree that may not be there.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        environment = &plain_backdrop(BACKGROUND, Color(0.5f, 0.5f, 0.5f));
        sun = tree->root()->add_new<engine::DirectionalLight3D>();
        sun->set_rotation({-0.7f, 0.5f, 0.0f});
        zone = tree->root()->add_new<Node3D>("zone");
    }

    // count figures in a row along x, facing the camera, knight outfit and shield on.
    std::vector<AvatarModel> row(size_t count) {
        std::vector<AvatarModel> out;
        for (size_t i = 0; i < count; ++i) {
            auto* spot = zone->add_new<Node3D>("spot");
            spot->set_position({x_of(i, count), 0, 0});
            // Half a turn about y, so that the figures face the camera on the +z side.
            spot->set_rotation({0, 3.1415927f, 0});
            out.push_back(QNAvatar::create(spot, false, i % 2 == 1));
            QNHumanoid::outfit(out.back(), "knight", true, 0);
        }
        const float width = static_cast<float>(count) * SPACING;
        // The camera backs away as the row grows: five figures are 5.5 wide and put it at z =
        // 6.225.
        camera->look_at_from_position({0, 1.1f, width * 0.95f + 1.0f}, {0, 0.95f, 0});
        // A step of zero seconds lets the tree take in the new nodes without moving time on, so
        // two frames differ by gear and not by animation.
        tree->step(0.0);
        return out;
    }
    static float x_of(size_t index, size_t count) {
        // Centres the row on x = 0: four figures stand at -1.65, -0.55, 0.55 and 1.65. The index
        // becomes a float before the subtraction, so the left half goes negative and does not wrap
        // around.
        return (static_cast<float>(index) - static_cast<float>(count - 1) / 2.0f) * SPACING;
    }

    // The pixels of a figure's column that differ between two frames.
    int changed_in(const engine::Image& frame, const engine::Image& before, size_t index, size_t count) const {
        // The column's edges are projected at chest height in the figures' own plane, half a
        // spacing to each side.
        const int left = pixel_of({x_of(index, count) - SPACING / 2.0f, 1, 0}).x;
        const int right = pixel_of({x_of(index, count) + SPACING / 2.0f, 1, 0}).x;
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            // Clamped to the frame, because a column at the end of a row may project past its
            // border.
            for (int px = std::max(0, left); px < std::min(WIDTH, right); ++px) {
                n += color_near(frame.pixel(px, y), before.pixel(px, y), 0.03f) ? 0 : 1;
            }
        }
        return n;
    }

    void free_all(std::vector<AvatarModel>& figures) {
        for (auto& f : figures) {
            // The rig's parent is the "spot" node made in row, so the whole figure goes with it.
            // Deletion is queued, and the step below carries it out.
            f.rig->get_parent()->queue_free();
        }
        tree->step(0.0);
    }

    // Every slot in one tier and rarity.
    static Variant full_set(int tier, std::string_view rarity) {
        Variant worn = Variant::object();
        for (const std::string_view slot : E::SLOTS) {
            worn[std::string(slot)] = E::item_id(tier, slot, rarity);
        }
        return worn;
    }

    // Pixels brighter than the dark of an unlit figure.
    static int bright(const engine::Image& frame) {
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const Color c = frame.pixel(x, y);
                n += c.r + c.g + c.b > 0.9f ? 1 : 0;
            }
        }
        return n;
    }

    // Plain pointers set in SetUp; the nodes belong to the tree, and nothing here deletes them.
    engine::Environment* environment = nullptr;
    engine::DirectionalLight3D* sun = nullptr;
    Node3D* zone = nullptr;
};

TEST_F(GearRender, EveryTierInEveryRarityOnALineUpOfFigures) {
    for (int tier = 0; tier < E::TIERS; ++tier) {
        SCOPED_TRACE(tier);
        std::vector<AvatarModel> figures = row(E::RARITIES.size());
        const engine::Image bare = render();
        for (size_t i = 0; i < figures.size(); ++i) {
            // The empty map means that no item has an upgrade level.
            E::look(figures[i], full_set(tier, E::RARITIES[i]), Variant::object(), true);
        }
        tree->step(0.0);
        const engine::Image dressed = render("gear_looks_tier_" + std::to_string(tier));
        for (size_t i = 0; i < figures.size(); ++i) {
            // Checked for every figure separately, so one rarity without a visible look cannot
            // hide behind its neighbours.
            EXPECT_GT(changed_in(dressed, bare, i, figures.size()), 400) << E::RARITIES[i];
        }
        // The next tier's row uses the same places, so figures left standing would overlap it and
        // spoil its bare frame.
        free_all(figures);
    }
}

TEST_F(GearRender, TheNeonAndLavaSetsAndTheUpgradeLevels) {
    std::vector<AvatarModel> figures = row(4);
    const engine::Image bare = render();
    Variant epic = Variant::object();
    Variant legendary = Variant::object();
    for (const std::string_view slot : E::SLOTS) {
        epic[std::string(slot)] = "gear_v22_" + std::string(slot) + "_epic";
        legendary[std::string(slot)] = "gear_v22_" + std::string(slot) + "_legendary";
    }
    E::look(figures[0], epic, Variant::object(), true);
    E::look(figures[1], legendary, Variant::object(), true);
    Variant lava = Variant::object();
    for (const auto& [id, entry] : E::catalog().items()) {
        // rfind with position 0 is a "starts with" test. The lava set is gathered from the
        // catalogue by this prefix, with each id filed under the slot its own entry names.
        if (id.rfind("gear_v23_", 0) == 0) {
            lava[engine::text_field(entry, "slot")] = id;
        }
    }
    E::look(figures[2], lava, Variant::object(), true);
    const Variant upgraded = full_set(3, "Rare");
    Variant levels = Variant::object();
    for (const auto& [slot, id] : upgraded.items()) {
        // Levels are keyed by item id, not by slot, which is why the worn set is walked for its
        // values.
        levels[id.get<std::string>()] = E::MAX_UPGRADE;
    }
    E::look(figures[3], upgraded, levels, true);
    tree->step(0.0);
    const engine::Image dressed = render("gear_looks_sets");
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_GT(changed_in(dressed, bare, i, figures.size()), 400) << i;
    }
}

TEST_F(GearRender, TheInsetsGlowInTheDark) {
    std::vector<AvatarModel> figures = row(2);
    sun->hide();
    environment->ambient_light_color = Color::black();
    // With the sun hidden and ambient light at zero, only surfaces that emit light themselves can
    // still be bright.
    environment->ambient_light_energy = 0.0f;
    E::look(figures[0], full_set(2, "Common"), Variant::object(), true);
    E::look(figures[1], full_set(2, "Legendary"), Variant::object(), true);
    tree->step(0.0);
    const engine::Image dark = render("gear_looks_insets_dark");
    int common = 0;
    int glowing = 0;
    // The screen column of x = 0, midway between the figures at -0.55 and 0.55: bright pixels to
    // its left belong to the Common set, the others to the Legendary one.
    const int left_edge = pixel_of({0, 1, 0}).x;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const Color c = dark.pixel(x, y);
            if (c.r + c.g + c.b > 0.9f) {
                (x < left_edge ? common : glowing) += 1;
            }
        }
    }
    EXPECT_LT(common, 5) << "without light the plain gear stays dark";
    EXPECT_GT(glowing, 20) << "the Legendary insets shine by themselves";
    EXPECT_EQ(bright(dark), common + glowing);
}

TEST_F(GearRender, TheFourteenFirearmsInTheHand) {
    const size_t per_frame = 7;
    // Two frames of seven cover the fourteen ids. The inner loops index first + i without a bound,
    // so the number of ids must stay a multiple of per_frame.
    for (size_t first = 0; first < QNV25Weapons::IDS.size(); first += per_frame) {
        std::vector<AvatarModel> figures = row(per_frame);
        for (auto& f : figures) {
            // Seen from the side, the gun's hand towards the camera, so each barrel shows its length.
            dynamic_cast<Node3D*>(f.rig->get_parent())->set_rotation({0, -1.5707964f, 0});
        }
        tree->step(0.0);
        // Rendered after the turn; a bare frame of figures still facing the camera would count the
        // turn itself as a change.
        const engine::Image bare = render();
        for (size_t i = 0; i < figures.size(); ++i) {
            QNAvatar::weapon(figures[i], QNV25Weapons::IDS[first + i]);
        }
        tree->step(0.0);
        const engine::Image armed = render("firearms_" + std::to_string(first / per_frame));
        for (size_t i = 0; i < figures.size(); ++i) {
            // A far lower bar than the 400 for gear, since a gun covers only a small part of the
            // column.
            EXPECT_GT(changed_in(armed, bare, i, figures.size()), 30) << QNV25Weapons::IDS[first + i];
        }
        free_all(figures);
    }
}

TEST_F(GearRender, TheTsar) {
    std::vector<AvatarModel> figures = row(2);
    const engine::Image bare = render();
    QNV25Weapons::tsar(figures[1]);
    tree->step(0.0);
    const engine::Image tsar = render("tsar");
    EXPECT_TRUE(figures[1].rig->has_meta(QNV25Weapons::TSAR_MARK));
    // The untouched figure is the control: it shows that the change stays with the figure passed
    // in, with a few pixels of tolerance.
    EXPECT_LT(changed_in(tsar, bare, 0, 2), 10) << "the other figure is as it was";
    EXPECT_GT(changed_in(tsar, bare, 1, 2), 800);
}

} // namespace
