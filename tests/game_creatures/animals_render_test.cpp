// The animals on screen (SDL's offscreen driver): every kit kind, the fallback body, the plant and the snake,
// standing and mid-trot, seen from the front right. A leg, tail or horn is drawn when hiding it changes the
// frame. Frames are kept as artefacts for review.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/creatures/hazards.h"
#include "game/creatures/v16_wildlife.h"
#include "game/creatures/wildlife.h"
#include "tests/game_creatures/animal_probe.h"
#include "tests/support/render_harness.h"

using engine::Color;

namespace {

constexpr float PI = glm::pi<float>();

class AnimalsRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        zone = sunlit_stage();
        camera->look_at_from_position({3.3f, 1.9f, -2.1f}, {0.0f, 0.75f, 0.35f});
    }

    engine::Node3D* zone = nullptr;
};

// The pieces of a model that must show, by name.
struct Feature {
    std::string name;
    std::vector<engine::Node3D*> nodes;
};

std::vector<engine::Node3D*> as_nodes(const std::vector<engine::MeshInstance3D*>& meshes) {
    return {meshes.begin(), meshes.end()};
}

std::vector<Feature> features_of(const AnimalModel& m) {
    std::vector<Feature> out;
    // The legs on the camera's side: the right ones, the second half of the list.
    for (size_t i = m.legs.size() / 2; i < m.legs.size(); ++i) {
        out.push_back({"leg " + std::to_string(i), {m.legs[i].get()}});
    }
    if (m.tail) {
        out.push_back({"tail", {m.tail.get()}});
    }
    if (m.mouth) {
        out.push_back({"mouth", {m.mouth.get()}});
    }
    if (m.segments && !m.segments->empty()) {
        out.push_back({"mid body", {(*m.segments)[m.segments->size() / 2].get()}});
    }
    if (m.kind == "bison" || m.kind == "deer" || m.kind == "boar") {
        const auto ivory = animal_probe::drawn_with(m.head.get(), QNV16Wildlife::coat("ivory").get());
        out.push_back({m.kind == "bison" ? "horns" : (m.kind == "deer" ? "antlers" : "tusks"), as_nodes(ivory)});
    }
    return out;
}

struct Subject {
    std::string name;
    std::function<AnimalModel(engine::Node*)> build;
    // Mid-trot (or mid-strike for the plant).
    std::function<void(AnimalModel&)> pose;
};

std::vector<Subject> subjects() {
    std::vector<Subject> out;
    for (const std::string_view kind : QNV16Wildlife::KINDS) {
        const std::string k(kind);
        out.push_back({k, [k](engine::Node* p) { return QNV16Wildlife::create(p, k); },
                       [](AnimalModel& m) { QNV16Wildlife::animate(m, PI / 2, 1.0f); }});
    }
    // The fallback body's legs are swung by its callers: a generic swing here.
    out.push_back({"fallback", [](engine::Node* p) { return QNWildlife::create(p, "wolf"); },
                   [](AnimalModel& m) {
                       for (size_t i = 0; i < m.legs.size(); ++i) {
                           m.legs[i]->set_rotation({(i == 0 || i == 3 ? 0.4f : -0.4f), 0.0f, 0.0f});
                       }
                   }});
    out.push_back({"carnivore", [](engine::Node* p) { return QNHazards::create(p, "carnivore"); },
                   [](AnimalModel& m) { QNHazards::animate(m, "carnivore", 1.0f, 0.5f); }});
    out.push_back({"snake", [](engine::Node* p) { return QNHazards::create(p, "snake"); },
                   [](AnimalModel& m) { QNHazards::animate(m, "snake", 1.0f, -1.0f); }});
    return out;
}

TEST_F(AnimalsRender, EveryBodyShowsItsLegsTailsAndHornsStandingAndMidTrot) {
    for (const Subject& s : subjects()) {
        SCOPED_TRACE(s.name);
        AnimalModel m = s.build(zone);
        ASSERT_TRUE(m.rig);
        if (m.v16) {
            QNV16Wildlife::animate(m, 0.0f, 0.0f);
        }
        const engine::Image standing = render("animal_" + s.name + "_standing");
        EXPECT_GT(not_background(standing), 300);
        s.pose(m);
        const engine::Image trotting = render("animal_" + s.name + "_moving");
        EXPECT_GT(changed(standing, trotting), 20) << "the pose moves something";
        for (const Feature& f : features_of(m)) {
            EXPECT_GE(pixels_of(f.nodes, trotting), 8) << f.name;
        }
        zone->remove_child(m.rig.get());
    }
}

} // namespace
