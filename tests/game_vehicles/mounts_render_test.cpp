// The horse and the camel with their riders on screen (SDL's offscreen driver), at rest and at the gallop, seen
// from the front right: the body in its coat or fur, the legs and the rider all draw, and the gallop moves them.
// Frames are kept as artefacts for review.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/geometry/avatar_model.h"
#include "game/geometry/visual.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v28_horse.h"
#include "game/vehicles/v37_camel.h"
#include "tests/support/render_harness.h"

using engine::Color;

namespace {

// Builds each mount on one lit stage, renders it at rest and again after a few gallop steps, and
// judges the pictures by pixel counts and by one mean colour. The fixture supplies the stage and
// the colour probe, and the subject table lets a single test body serve both mounts. The rest
// frame is the reference for the later checks, so camera and stage must stay the same until the
// gallop frame is taken.
class MountsRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so this override
        // has to look for it before it touches the stage.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        zone = sunlit_stage();
    }

    // The mean colour of the frame where hiding the node changes it.
    glm::vec3 colour_of(engine::Node3D* node, const engine::Image& with) {
        // The frame passed in must show the same pose from the same camera, or other differences
        // would count as the node. It is shown again at once so that later renders include it.
        node->hide();
        const engine::Image without = render();
        node->show();
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                const glm::vec3 d = glm::abs(with.pixel(x, y).rgb() - without.pixel(x, y).rgb());
                // The strongest channel decides: a change of (0.02, 0.10, 0.03) counts, while
                // (0.07, 0.07, 0.07) does not, though its sum is larger.
                if (std::max({d.r, d.g, d.b}) > 0.08f) {
                    sum += with.pixel(x, y).rgb();
                    ++n;
                }
            }
        }
        // When no pixel changed, -1 in each channel avoids a division by zero. The caller's check
        // then fails, because -1 is not above -0.95.
        return n > 0 ? sum / static_cast<float>(n) : glm::vec3(-1.0f);
    }

    engine::Node3D* zone = nullptr;
};

// Searches depth first, the node before its children, so the first match in tree order wins. The
// result is null when nothing matches, and the tree keeps ownership.
engine::Node3D* find_mesh(engine::Node* node, const std::string& name) {
    // A node with the right name that is no mesh is passed over, but its children are still
    // searched.
    if (node->name == name && dynamic_cast<engine::MeshInstance3D*>(node) != nullptr) {
        return static_cast<engine::Node3D*>(node);
    }
    for (const auto& child : node->get_children()) {
        if (engine::Node3D* found = find_mesh(child.get(), name)) {
            return found;
        }
    }
    return nullptr;
}

struct Subject {
    std::string name;
    std::function<MountModel(engine::Node*)> build;
    std::string id;
    std::string body;
    glm::vec3 eye;
    glm::vec3 target;
};

TEST_F(MountsRender, HorseAndCamelWithRidersAtRestAndAtTheGallop) {
    const std::vector<Subject> subjects = {
        {"horse",
         [](engine::Node* p) { return QNV28Horse::model(p, "805034"); },
         "medieval_bay",
         "BarrelChestAndFlanks",
         {4.6f, 2.6f, -3.4f},
         {0.0f, 1.6f, -0.2f}},
        {"camel",
         [](engine::Node* p) { return QNV37Camel::model(p); },
         "ancient_camel",
         "CamelBody",
         {5.6f, 3.2f, -4.2f},
         {0.0f, 2.0f, -0.3f}},
    };
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.name);
        camera->look_at_from_position(s.eye, s.target);
        MountModel m = s.build(zone);
        ASSERT_TRUE(m.root);
        auto* seat = m.rig->add_new<engine::Node3D>("Seat");
        // The seat hangs under the mount's rig, so the rider moves along with it.
        seat->set_position({0.0f, static_cast<float>(QNV26Mounts::seat_height(s.id)), 0.0f});
        AvatarModel rider = QNVisual::explorer(seat);
        QNV26Mounts::ride_pose(rider, false);
        QNV28Horse::animate(m, 0.0, 0.0);
        const engine::Image rest = render("mount_" + s.name + "_rest");
        EXPECT_GT(not_background(rest), 2500);
        engine::Node3D* body = find_mesh(m.root.get(), s.body);
        ASSERT_NE(body, nullptr);
        EXPECT_GT(pixels_of({body}, rest), 1500);
        EXPECT_GT(pixels_of({rider.rig.get()}, rest), 300) << "the rider sits on top";
        // Coat and fur are warm browns, redder than they are blue.
        const glm::vec3 coat = colour_of(body, rest);
        EXPECT_GT(coat.r, coat.b + 0.05f) << coat.r << " " << coat.g << " " << coat.b;
        // The pose builds up over ten steps of 0.03, 0.3 in total, starting from the rest pose.
        for (int i = 0; i < 10; ++i) {
            QNV28Horse::animate(m, 0.03, 9.0);
        }
        const engine::Image gallop = render("mount_" + s.name + "_gallop");
        EXPECT_GT(changed(rest, gallop), 200) << "the gallop moves the legs and the body";
        // The camera looks from the mount's right, where the body and the near legs could cover
        // the left ones.
        for (size_t leg : {MountModel::RIGHT_FRONT, MountModel::RIGHT_REAR}) {
            EXPECT_GT(pixels_of({m.legs[leg].leg.get()}, gallop), 40) << "leg " << leg;
        }
        // Both mounts are built into the same zone, so the horse has to leave before the camel is
        // rendered.
        zone->remove_child(m.root.get());
    }
}

} // namespace
