// QNV34Progress — the contracts board as it stands in the present-era city and in the Nexus: two posts with
// colliders, the panel and its screen, the sign, Dax the mechanic and the board's interaction entry.
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/visual.h"
#include "game/quests/step_quests_client.h"
#include "game/quests/v34_progress.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV34Progress {

namespace {

constexpr glm::vec3 POST{0.10f, 2.4f, 0.12f};
constexpr float POST_X = 0.75f;
constexpr float MECHANIC_SIDE_M = 1.65f;

// Dax: the explorer's figure without helmet, pack or shield, standing.
void mechanic(engine::Node3D& root) {
    auto* figure = root.add_new<engine::Node3D>("V34Mechanic");
    figure->set_position({MECHANIC_SIDE_M, 0.0f, 0.0f});
    AvatarModel model = QNVisual::explorer(figure, true);
    for (engine::Node3D* part : {model.pack.get(), model.shield.get()}) {
        if (part != nullptr) {
            part->hide();
        }
    }
    if (engine::MeshInstance3D* helmet = model.helmet.get()) {
        helmet->hide();
    }
    step_quests_client::marker_label(*figure, "DAX • MECANIC", 2.1f, 15, 20.0f);
}

} // namespace

engine::Node3D* build(QNWorld& w, bool nexus) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    auto* root = zone->add_new<engine::Node3D>("V34ContractBoard");
    root->set_position(glm::vec3(nexus ? NEXUS_BOARD : PRESENT_BOARD));
    root->set_meta("v32_permanent_shell", true);
    for (const float x : {-POST_X, POST_X}) {
        const glm::vec3 at{x, POST.y / 2.0f, 0.0f};
        QNV33Vehicle::b(root, at, POST, "56606b", "metal");
        QNVisual::collider(root, at, POST);
    }
    QNV33Vehicle::b(root, {0.0f, 1.65f, 0.0f}, {1.7f, 1.1f, 0.08f}, "2c3540", "metal");
    QNV33Vehicle::b(root, {0.0f, 1.65f, 0.05f}, {1.5f, 0.9f, 0.02f}, "5fd3e8", "glass");
    step_quests_client::marker_label(*root, "CO-OP CONTRACTS\nMODERN CRAFTING", 2.55f, 18, 35.0f);
    mechanic(*root);
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(root),
                               Variant{{"type", "v34_board"}, {"text", "CONTRACTS / MODERN CRAFTING"}}});
    return root;
}

} // namespace QNV34Progress
