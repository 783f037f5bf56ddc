// Stand-in: QNV15Equipment::look — the backpack shows, the old holders go, and in gear mode each worn astral or
// siege row is handed to the astral visuals.
#include "game/items/v15_equipment_standin.h"

#include <string>

#include "game/player/v61_gear_visuals.h"

namespace QNV15Equipment {

namespace {

constexpr std::string_view HOLDER = "V15Gear";

// Taken out at once, so that a dressing in the same frame makes a fresh holder.
void remove_holder(engine::Node* bone) {
    if (bone == nullptr) {
        return;
    }
    if (engine::Node* holder = bone->find_child(HOLDER, false)) {
        bone->remove_child(holder);
    }
}

void remove_holders(const AvatarModel& m) {
    for (const auto* bone : {&m.torso, &m.head, &m.shield}) {
        remove_holder(bone->get());
    }
    for (const auto* pair : {&m.legs, &m.knees, &m.elbows, &m.hands}) {
        for (const auto& bone : *pair) {
            remove_holder(bone.get());
        }
    }
}

} // namespace

engine::Node3D* anchor(engine::Node* bone) {
    if (bone == nullptr) {
        return nullptr;
    }
    if (auto* holder = dynamic_cast<engine::Node3D*>(bone->find_child(HOLDER, false))) {
        return holder;
    }
    return bone->add_new<engine::Node3D>(std::string(HOLDER));
}

void look(AvatarModel& m, const engine::Variant& state) {
    if (engine::Node3D* pack = m.pack.get()) {
        pack->set_visible(true);
    }
    remove_holders(m);
    if (!engine::bool_field(state, "v15_gear_mode")) {
        return;
    }
    const engine::Variant& worn = engine::field(state, SOLO.equipped);
    for (const std::string_view slot : SLOTS) {
        const engine::Variant& piece = row(engine::text_field(worn, slot));
        if (engine::bool_field(piece, "v61")) {
            QNV61GearVisuals::apply_slot(m, slot, piece);
        }
    }
}

} // namespace QNV15Equipment
