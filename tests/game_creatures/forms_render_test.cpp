// The animal forms on screen (SDL's offscreen driver): the bear with its saddle and glowing rails, and the chrono
// fox shown in a player's place with its armour, its human figure hidden. Frames are kept as artefacts.
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v64_premium.h"
#include "game/creatures/v65_visuals.h"
#include "game/geometry/visual.h"
#include "tests/support/render_harness.h"

using engine::Color;

namespace {

// Draws the animal forms on a sunlit stage and counts pixels, so a part that exists in the tree
// but is hidden, buried in the body or out of view still fails. One test builds a form directly;
// the other puts it on a player's node through sync. The pixel limits are low bounds for being
// visible, not exact sizes.
class FormsRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        // A skip or fatal failure in the base setup returns only from that function, so this one
        // has to stop by itself before it uses the stage and the camera.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        zone = sunlit_stage();
        camera->look_at_from_position({3.4f, 2.6f, -2.4f}, {0.0f, 1.0f, 0.2f});
    }
    engine::Node3D* zone = nullptr;
};

TEST_F(FormsRender, TheBearWearsItsSaddleAndRails) {
    AnimalModel bear = QNV22Forms::create(zone, "bear");
    ASSERT_TRUE(bear.rig);
    auto* detail = dynamic_cast<engine::Node3D*>(bear.rig->find_child(QNV64Premium::BEAR_DETAIL, false));
    ASSERT_NE(detail, nullptr);
    const engine::Image frame = render("form_bear_saddle");
    EXPECT_GE(pixels_of({detail}, frame), 200) << "the saddle shows on the bear's back";
    std::vector<engine::Node3D*> legs;
    for (const auto& leg : bear.legs) {
        legs.push_back(leg.get());
    }
    EXPECT_GE(pixels_of(legs, frame), 200);
}

TEST_F(FormsRender, TheChronoFoxTakesThePlayersPlaceInItsArmour) {
    auto* place = zone->add_new<engine::Node3D>("Player");
    AvatarModel human = QNVisual::explorer(place);
    ASSERT_TRUE(human.rig);
    // Taken while the human figure still shows; the later frame is compared with it, so this has
    // to come before sync.
    const engine::Image person = render("form_fox_before");
    QNV22Forms::sync(*place, human, "chrono_fox", 1.0 / 60.0, 0.0, 0.0);
    const AnimalModel* fox = QNV22Forms::worn_model(*place);
    ASSERT_NE(fox, nullptr);
    EXPECT_FALSE(human.rig->is_visible());
    const engine::Image frame = render("form_chrono_fox");
    EXPECT_GT(changed(person, frame), 500) << "the fox replaces the figure";
    auto* armour = dynamic_cast<engine::Node3D*>(fox->rig->find_child(QNV65Visuals::FOX_ARMOR, false));
    ASSERT_NE(armour, nullptr);
    EXPECT_GE(pixels_of({armour}, frame), 100) << "the armour shows";
}

} // namespace
