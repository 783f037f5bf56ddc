// The harbour ships on screen (SDL's offscreen driver): a yacht, a container ship and a tanker side by side at
// their berths, seen from the quay. Each is checked at points only its own parts cover, against the same view
// without them; the frame is kept as an artefact for review.
#include "game/geometry/v14_architecture.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

namespace {

using render_test::Probe;
using render_test::Shows;

class ShipsRender : public render_test::ZoneRender {
protected:
    void stage() override { game->state["era"] = 4; }
};

TEST_F(ShipsRender, TheHarbourShipsShowTheirHullsAndCargo) {
    // Yacht, container ship and tanker 30 m apart, bows towards +z, the quay at z = 263.
    QNV14Architecture::ship(*world, {150.0f, 1.4f, 287.0f}, "yacht", 0);
    QNV14Architecture::ship(*world, {180.0f, 1.4f, 287.0f}, "cargo", 1);
    QNV14Architecture::ship(*world, {215.0f, 1.4f, 287.0f}, "oil", 2);
    camera->look_at_from_position({182.0f, 14.0f, 236.0f}, {182.0f, 1.0f, 284.0f});
    const engine::Image frame = render("ships_harbour");
    zone->hide();
    const engine::Image empty = render();
    const std::vector<Probe> probes = {
        {{150.0f, -0.5f, 275.5f}, Shows::DRAWN, "the yacht's stern hull"},
        {{150.0f, 3.0f, 289.0f}, Shows::DRAWN, "the yacht's cabin"},
        {{176.8f, 4.2f, 279.0f}, Shows::REDDISH, "the cargo ship's rear container"},
        {{180.0f, -0.5f, 270.0f}, Shows::DRAWN, "the cargo ship's stern hull"},
        {{215.0f, 3.0f, 279.0f}, Shows::DRAWN, "the tanker's rear tank"},
        {{165.0f, 12.0f, 290.0f}, Shows::EMPTY, "the sky between the yacht and the cargo ship"},
        {{197.5f, 1.0f, 300.0f}, Shows::EMPTY, "between the cargo ship and the tanker"},
    };
    expect_probes(frame, empty, probes);
}

} // namespace
