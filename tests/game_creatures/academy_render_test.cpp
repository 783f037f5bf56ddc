// The academy's campus and a mana spring on screen (SDL's offscreen driver), built as an era load builds them:
// the pavilion's roof, pillars, label and spell icons, and the spring's disc, rocks, cones and icon. The frames
// are kept as artefacts for review.
#include <string>

#include "engine/scene3d/light_3d.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic_world.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/support/render_world.h"

using engine::Color;
using render_test::Probe;
using render_test::Shows;

namespace {

// Both tests take the same path: build the zone's content, choose an eye and a target, and hand
// check a list of world positions to probe.
class AcademyRender : public render_test::ZoneRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        // A skip in the base set-up does not count as a fatal failure, so the assertion above lets
        // it through; it has to be caught before game and world are used.
        if (IsSkipped()) {
            return;
        }
        game->started = true;
        // The player is frozen and hidden so that it cannot wander into the view or cover a probe.
        world->player->set_physics_process(false);
        world->player->hide();
        plain_backdrop(Color(0.45f, 0.70f, 0.95f), Color::white()).ambient_light_energy = 0.6f;
        auto* sun = tree->root()->add_new<engine::DirectionalLight3D>("sun");
        // The sun's direction slopes down toward -x and -z, so it lights the sides facing +z,
        // which is where both tests put the camera.
        sun->look_at_from_position({0, 0, 0}, {-0.4f, -1.0f, -0.5f});
        camera->make_current();
    }

    glm::vec3 ground(float x, float z) const {
        return {x, static_cast<float>(QNTerrain::height_at(tree->service<QNTerrainState>(), x, z)), z};
    }
    // The view with and without the zone's content.
    void check(const std::string& name, const glm::vec3& eye, const glm::vec3& target,
               const std::vector<Probe>& probes) {
        camera->look_at_from_position(eye, target);
        // Both frames share one camera, so what differs between them comes from the zone. It is
        // shown again before the second, named frame.
        zone->hide();
        const engine::Image empty = render();
        zone->show();
        const engine::Image frame = render(name);
        expect_probes(frame, empty, probes);
    }
};

} // namespace

TEST_F(AcademyRender, TheCampusShowsItsPavilionWithTheSpellIcons) {
    QNMagicWorld::build(*world, 0);
    QNAcademy::build(*world, 0);
    const glm::vec3 base = QNAcademy::ground(*world, QNAcademy::POSITION);
    // The eye stands 15 in front of the pavilion along +z, so the probed parts, at z offsets 4 to
    // 4.5, are on its near side.
    check("academy_campus", base + glm::vec3(0.0f, 4.0f, 15.0f), base + glm::vec3(0.0f, 2.6f, 0.0f),
          {{base + glm::vec3(0.0f, 4.2f, 4.5f), Shows::DRAWN, "the roof's front edge"},
           {base + glm::vec3(4.0f, 1.0f, 4.0f), Shows::DRAWN, "a front pillar"},
           {base + glm::vec3(0.0f, 2.9f, 4.05f), Shows::DRAWN, "the middle spell icon"},
           {base + glm::vec3(0.0f, 9.0f, 0.0f), Shows::EMPTY, "the sky above the roof"}});
}

TEST_F(AcademyRender, ASpringShowsItsDiscConesAndIcon) {
    QNMagicWorld::build(*world, 0);
    // A spring must stand at exactly these coordinates after the build, since all the probes are
    // offsets from this point.
    const glm::vec3 spring = ground(-17.0f, 32.0f) + glm::vec3(0.0f, 0.07f, 0.0f);
    check("mana_spring", spring + glm::vec3(0.0f, 2.2f, 5.0f), spring + glm::vec3(0.0f, 0.6f, 0.0f),
          {{spring + glm::vec3(0.0f, 0.0f, 1.0f), Shows::DRAWN, "the disc"},
           {spring + glm::vec3(0.0f, 0.42f, -0.9f), Shows::DRAWN, "the middle cone"},
           {spring + glm::vec3(0.0f, 1.9f, 0.0f), Shows::DRAWN, "the spring icon"},
           {spring + glm::vec3(3.0f, 3.5f, 0.0f), Shows::EMPTY, "the sky beside it"}});
}
