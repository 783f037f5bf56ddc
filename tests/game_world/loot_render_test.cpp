// Loot bags on screen (SDL's offscreen driver): a bag of each of the five rarities and a loot chest in a row.
// Every bag but the common one raises a light pillar of its rarity's colour; the frame is kept as an artefact.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/color.h"
#include "game/core/game.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

using engine::Color;
using engine::Variant;

namespace {

struct Shown {
    const char* rarity;
    const char* color;
    bool chest;
};
const std::vector<Shown> BAGS = {
    {"Common", "c2c8cb", false},    {"Rare", "72b9ff", false},   {"Epic", "c98aff", false},
    {"Legendary", "ffcc72", false}, {"Mythic", "ff819e", false}, {"Epic", "c98aff", true},
};
constexpr float SPACING = 1.6f;

float bag_x(size_t i) {
    return (static_cast<float>(i) - 2.5f) * SPACING;
}

class LootRender : public render_test::WorldRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        world->player->set_visible(false);
        Variant loot = Variant::array();
        for (size_t i = 0; i < BAGS.size(); ++i) {
            Variant bag{{"id", "bag_" + std::to_string(i)}, {"era", 0},         {"pos", {bag_x(i), 0.0, 0.0}},
                        {"rarity", BAGS[i].rarity},         {"name", "Raptor"}, {"items", {{"wood", 1}}},
                        {"gear", Variant::array()}};
            if (BAGS[i].chest) {
                bag["chest"] = true;
            }
            loot.push_back(bag);
        }
        game->state["loot"] = loot;
        world->refresh_loot();
        camera->look_at_from_position({0.0f, 1.6f, 7.5f}, {0.0f, 1.2f, 0.0f});
    }
};

} // namespace

TEST_F(LootRender, EveryRarityButTheCommonOneRaisesAPillarOfItsColour) {
    const engine::Image frame = render("loot_bags_five_rarities");
    // The pillar stands from the bag's ring to 2.85 m; it is sampled well above the label.
    const float pillar_y = 2.45f;
    const auto at = [&](float x) {
        return frame.pixel(pixel_of({x, pillar_y, 0.0f}).x, pixel_of({x, pillar_y, 0.0f}).y);
    };
    for (size_t i = 0; i < BAGS.size(); ++i) {
        SCOPED_TRACE(std::string(BAGS[i].rarity) + (BAGS[i].chest ? " chest" : ""));
        const Color pillar = at(bag_x(i));
        const Color beside = at(bag_x(i) + SPACING * 0.5f);
        const Color want = Color::hex(BAGS[i].color);
        const float shift =
            std::abs(pillar.r - beside.r) + std::abs(pillar.g - beside.g) + std::abs(pillar.b - beside.b);
        if (std::string(BAGS[i].rarity) == "Common") {
            EXPECT_LT(shift * 255.0f, 6.0f) << "no pillar over a common bag";
            continue;
        }
        EXPECT_GT(shift * 255.0f, 12.0f) << "the pillar shows";
        // The pillar tints the view toward its colour: the channel the colour lacks most moves least.
        const float toward_r = (pillar.r - beside.r) * (want.r - beside.r);
        const float toward_g = (pillar.g - beside.g) * (want.g - beside.g);
        const float toward_b = (pillar.b - beside.b) * (want.b - beside.b);
        EXPECT_GE(toward_r + toward_g + toward_b, 0.0f) << "tinted toward the rarity colour";
    }
    // The bags themselves stand where they were put: their bodies differ from the empty ground left of the row.
    const glm::ivec2 empty = pixel_of({bag_x(0) - SPACING, 0.45f, 0.0f});
    for (size_t i = 0; i < BAGS.size(); ++i) {
        const glm::ivec2 body = pixel_of({bag_x(i), 0.45f, 0.0f});
        const glm::ivec2 gap{empty.x, body.y};
        const Color a = frame.pixel(body.x, body.y);
        const Color b = frame.pixel(gap.x, gap.y);
        EXPECT_GT((std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) * 255.0f, 12.0f)
            << "bag " << i << " is drawn";
    }
}
