// QNDetail — the local NPC: a named, talking person on grounded, free ground, and the outfit a builder gives it.
#include <string>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/scenery/detail.h"
#include "game/world/grounding.h"

namespace QNDetail {

namespace {

// The title hangs over the head.
constexpr float TITLE_HEIGHT = 2.45f;
constexpr int TITLE_SIZE = 20;

} // namespace

LocalNpcRecord& local_npc(QNWorld& world, const std::string& title, const glm::vec3& position,
                          const std::string& dialogue, bool female) {
    const glm::vec3 home = QNGrounding::actor_position(world, position);
    engine::Node* parent = world.zone.get() != nullptr ? static_cast<engine::Node*>(world.zone.get()) : &world;
    auto* node = parent->add_new<engine::Node3D>("LocalNPC");
    node->set_position(home);
    // On the open world the ambient population builds and frees the figures near the player.
    const bool lazy = world.map_key == "world";
    AvatarModel model{};
    if (!lazy) {
        model = QNAvatar::create(node, true, female);
        QNAvatar::weapon(model, "");
    }
    QNVisual::label(node, title, {0.0f, TITLE_HEIGHT, 0.0f}, engine::Color::white(), TITLE_SIZE);

    LocalNpcRecord row;
    row.node = engine::NodeRef<engine::Node3D>(node);
    row.model = model;
    row.home = home;
    row.phase = 2.0 * static_cast<double>(world.locals.size());
    row.female = female;
    row.v56_lazy = lazy;
    world.locals.push_back(row);
    world.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(node),
         engine::Variant{{"type", "local"}, {"title", title}, {"dialogue", dialogue}, {"text", "Vorbește: " + title}}});
    return world.locals.back();
}

NodeEntry* talk_entry(QNWorld& world, const LocalNpcRecord& row) {
    const engine::Node3D* node = row.node.get();
    if (node == nullptr) {
        return nullptr;
    }
    for (NodeEntry& entry : world.interactables) {
        if (entry.node.get() == node) {
            return &entry;
        }
    }
    return nullptr;
}

void npc_outfit(LocalNpcRecord& row, const std::string& outfit, bool armed) {
    row.outfit = outfit;
    row.armed = armed;
    if (row.model.rig != nullptr) {
        QNAvatar::outfit(row.model, outfit, armed);
    }
}

} // namespace QNDetail
