// The red staff on screen (SDL's offscreen driver): in a figure's hand, lit by its own red light, and each stage of
// the red effects caught in flight over the idle world's ground. Each draws a fair share of the frame leaning to
// red; the frames are kept as artefacts for review.
#include <set>
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "game/creatures/v11_magic.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "tests/support/render_world.h"

namespace {

class RedMagicRender : public render_test::ZoneRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        world->player->set_physics_process(false);
        world->player->hide();
        camera->make_current();
    }
    // The zone's children that were not there before.
    std::vector<engine::Node3D*> added_since(const std::set<engine::Node*>& before) const {
        std::vector<engine::Node3D*> out;
        for (const auto& child : zone->get_children()) {
            auto* node = dynamic_cast<engine::Node3D*>(child.get());
            if (node != nullptr && !before.contains(node) && !child->is_queued_for_deletion()) {
                out.push_back(node);
            }
        }
        return out;
    }
    std::set<engine::Node*> children() const {
        std::set<engine::Node*> out;
        for (const auto& child : zone->get_children()) {
            out.insert(child.get());
        }
        return out;
    }
    // Where the nodes draw, the frame's red against its blue.
    glm::vec2 red_and_blue(const std::vector<engine::Node3D*>& nodes, const engine::Image& frame) {
        for (auto* n : nodes) {
            n->hide();
        }
        const engine::Image without = render();
        for (auto* n : nodes) {
            n->show();
        }
        glm::vec2 sum(0.0f);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const glm::vec3 d = glm::abs(frame.pixel(x, y).rgb() - without.pixel(x, y).rgb());
                if (std::max({d.r, d.g, d.b}) > 0.08f) {
                    sum += glm::vec2(frame.pixel(x, y).r, frame.pixel(x, y).b);
                }
            }
        }
        return sum;
    }
};

TEST_F(RedMagicRender, TheStaffInTheHand) {
    auto* spot = zone->add_new<engine::Node3D>("Figure");
    spot->set_rotation({0.0f, 3.1415927f, 0.0f});
    AvatarModel figure = QNAvatar::create(spot, false, false);
    QNAvatar::weapon(figure, "red_staff");
    QNV11Magic::pose(figure, 0.5f, 0.0f);
    camera->look_at_from_position({0.6f, 1.5f, 3.2f}, {0.0f, 1.3f, 0.0f});
    tree->step(0.0);
    engine::Node3D* socket = figure.socket.get();
    ASSERT_NE(socket, nullptr);
    ASSERT_NE(socket->find_child("StaffRedLight", true), nullptr);
    const engine::Image frame = render("red_staff_in_hand");
    std::vector<engine::Node3D*> staff;
    for (const auto& child : socket->get_children()) {
        if (auto* node = dynamic_cast<engine::Node3D*>(child.get())) {
            staff.push_back(node);
        }
    }
    EXPECT_GE(pixels_of(staff, frame), 300);
    const glm::vec2 lean = red_and_blue(staff, frame);
    EXPECT_GT(lean.x, lean.y);
}

TEST_F(RedMagicRender, EachEffectStageInFlight) {
    struct Case {
        std::string id;
        std::string stage;
        double peak; // seconds after the call
        int least;   // pixels it draws at least
    };
    camera->look_at_from_position({0.0f, 7.0f, 15.0f}, {0.0f, 1.5f, 0.0f});
    const glm::vec3 origin{5.0f, 1.35f, 3.0f};
    const glm::vec3 target{0.0f, 0.0f, 0.0f};
    for (const Case& c : std::vector<Case>{
             {"red_bolt", "cast", 0.05, 4},
             {"fire_blast", "cast", 0.1, 12},
             {"meteor_strike", "cast", 0.6, 1500},
             {"red_beam", "tick", 0.05, 80},
             {"shockwave", "impact", 0.3, 1000},
             {"temporal_storm", "impact", 0.05, 250},
         }) {
        SCOPED_TRACE(c.id + " " + c.stage);
        const std::set<engine::Node*> before = children();
        QNV11Magic::fx(world, c.id, origin, target, c.stage);
        for (double t = 0.0; t < c.peak; t += 1.0 / 60.0) {
            tree->step(1.0 / 60.0);
        }
        const std::vector<engine::Node3D*> shown = added_since(before);
        ASSERT_FALSE(shown.empty());
        const engine::Image frame = render("red_" + c.id + "_" + c.stage);
        EXPECT_GE(pixels_of(shown, frame), c.least);
        const glm::vec2 lean = red_and_blue(shown, frame);
        EXPECT_GT(lean.x, lean.y);
        for (int i = 0; i < 150; ++i) {
            tree->step(1.0 / 60.0); // every piece of this effect has gone
        }
        EXPECT_TRUE(added_since(before).empty()) << "freed when done";
    }
}

} // namespace
