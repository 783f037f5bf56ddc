// QNEraFigures — the title's era figures.
#include "game/scenery/era_figures.h"

#include <string_view>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/districts/v30_city_standin.h"
#include "game/player/avatar.h"
#include "game/scenery/detail.h"

namespace {

// Selects whose costume function dresses the character: Sky goes to QNV25SkyContent, City to
// QNV30City.
enum class Wardrobe { Sky, City };
// One row per playable figure. The costume is its own key because it can differ from the figure's:
// "soldier" wears "present_infiltrator".
struct Character {
    std::string_view figure;
    std::string_view weapon;
    Wardrobe wardrobe;
    std::string_view costume;
    bool rifle_pose;
};
constexpr Character CHARACTERS[] = {
    {"sky_zeus", "staff", Wardrobe::Sky, "sky_zeus", false},
    {"industrial_smuggler", "v25_lever_rifle", Wardrobe::City, "industrial_smuggler", true},
    {"soldier", "v25_compact_auto", Wardrobe::City, "present_infiltrator", true},
};
constexpr std::string_view ANIMALS[] = {"trex", "dragon", "robot"};

// A part the model lacks is skipped, so callers need no check of their own.
template <class T> void hide(const engine::NodeRef<T>& part) {
    if (T* node = part.get()) {
        node->hide();
    }
}

void set_rotation(const engine::NodeRef<engine::Node3D>& joint, const glm::vec3& euler) {
    if (engine::Node3D* node = joint.get()) {
        node->set_rotation(euler);
    }
}

// Both hands on the long gun: right arm raised forward, left arm across to the fore grip. A gun's barrel runs
// forward from a hanging hand, so the socket turns back by the raised arm's angle to keep the gun level.
void rifle_pose(AvatarModel& m) {
    // Index 0 is the left arm and 1 the right, so both lists need two entries. The socket needs no
    // check here, as set_rotation skips an empty reference.
    if (m.arms.size() < 2 || m.elbows.size() < 2) {
        return;
    }
    constexpr float SHOULDER = 1.32f;
    constexpr float ELBOW = 0.18f;
    set_rotation(m.arms[1], {SHOULDER, 0.0f, 0.0f});
    set_rotation(m.elbows[1], {ELBOW, 0.0f, 0.0f});
    // Cancels the arm's whole pitch: 1.32 + 0.18 = 1.50 rad forward, so the socket turns by -1.50.
    // Change either angle through its constant to keep the gun level.
    set_rotation(m.socket, {-(SHOULDER + ELBOW), 0.0f, 0.0f});
    set_rotation(m.arms[0], {1.15f, 0.3f, 0.2f});
    set_rotation(m.elbows[0], {0.4f, 0.0f, 0.0f});
    // Runs once every joint has its final rotation.
    QNHumanoid::sync(m);
}

AvatarModel character(engine::Node3D& holder, const Character& c) {
    AvatarModel m = QNAvatar::create(&holder, true);
    QNAvatar::outfit(m, "explorer", false);
    hide(m.helmet);
    hide(m.pack);
    hide(m.shield);
    QNAvatar::weapon(m, c.weapon);
    if (c.wardrobe == Wardrobe::Sky) {
        QNV25SkyContent::costume(m, std::string(c.costume));
    } else {
        QNV30City::costume(m, std::string(c.costume));
    }
    if (c.rifle_pose) {
        rifle_pose(m);
    }
    return m;
}

} // namespace

namespace QNEraFigures {

// An animal is built under the holder yet returns an empty model, just as an unknown figure does,
// so an empty result does not mean that nothing was built.
AvatarModel build(engine::Node3D& holder, const std::string& figure) {
    for (std::string_view kind : ANIMALS) {
        if (figure == kind) {
            QNDetail::animal(&holder, figure);
            return {};
        }
    }
    for (const Character& c : CHARACTERS) {
        if (figure == c.figure) {
            return character(holder, c);
        }
    }
    return {};
}

} // namespace QNEraFigures
