// QNV82Bear — the bear form's body, built from the animal kit.
#include "game/creatures/v82_bear.h"

#include <glm/gtc/constants.hpp>

#include "game/geometry/batching.h"
#include "game/geometry/visual.h"

using glm::vec3;
using QNV16Wildlife::coat;
using QNV16Wildlife::part;
using QNV16Wildlife::pivot;

namespace {

constexpr int BODY_SIDES = 20;

// Positions here are relative to the head pivot, and the jaw is a pivot of its own below it:
// turning the head carries the jaw along, while the jaw can still open by itself. At rest the jaw
// hinge stands at y = 1.30 - 0.23 = 1.07 in the rig's frame.
void head(engine::Node3D* rig, AnimalModel& out) {
    const auto fur = coat("bear");
    auto* h = pivot(rig, {0.0f, 1.30f, -0.91f});
    h->name = "Head";
    part(h, {0.0f, 0.04f, -0.03f}, {0.56f, 0.54f, 0.58f}, fur);
    part(h, {0.0f, -0.12f, -0.32f}, {0.34f, 0.28f, 0.45f}, fur);
    part(h, {0.0f, -0.10f, -0.54f}, {0.19f, 0.12f, 0.11f}, coat("black"));
    auto* jaw = pivot(h, {0.0f, -0.23f, -0.20f});
    jaw->name = "Jaw";
    part(jaw, {0.0f, 0.0f, -0.13f}, {0.32f, 0.13f, 0.32f}, fur);
    const auto eye = QNVisual::mat(engine::Color::hex("bfa56a"));
    for (const float s : {-1.0f, 1.0f}) {
        part(h, {0.23f * s, 0.24f, 0.02f}, {0.17f, 0.18f, 0.10f}, fur);
        part(h, {0.23f * s, 0.25f, -0.035f}, {0.10f, 0.11f, 0.025f}, coat("mane"));
        part(h, {0.205f * s, 0.07f, -0.235f}, {0.055f, 0.048f, 0.028f}, eye);
        // The pupil's centre lies 0.019 further towards -z than the eye's, which is the way the
        // bear faces, so it shows in front of the eye.
        part(h, {0.205f * s, 0.07f, -0.254f}, {0.023f, 0.033f, 0.014f}, coat("black"));
    }
    out.head = h;
    out.jaw = jaw;
}

// Builds a chain of hip, knee and paw in which each link is placed relative to the one above. The
// hip is at y = 1.08, the knee at 1.08 - 0.45 = 0.63 and the paw's centre at 0.63 - 0.48 = 0.15. s
// mirrors the leg to the other side.
void leg(engine::Node3D* rig, float s, bool front, AnimalModel& out) {
    const auto fur = coat("bear");
    auto* hip = pivot(rig, front ? vec3{0.35f * s, 1.08f, -0.57f} : vec3{0.32f * s, 1.08f, 0.64f});
    part(hip, {0.0f, -0.18f, 0.025f}, {front ? 0.41f : 0.46f, 0.69f, 0.48f}, fur);
    auto* knee = pivot(hip, front ? vec3{0.0f, -0.45f, 0.01f} : vec3{0.0f, -0.45f, 0.13f});
    part(knee, {0.0f, -0.18f, -0.005f}, {0.32f, 0.65f, 0.34f}, fur);
    part(knee, {0.0f, -0.48f, -0.12f}, {0.36f, 0.25f, 0.46f}, fur);
    for (const float k : {-1.0f, 0.0f, 1.0f}) {
        part(knee, {0.09f * k, -0.49f, -0.295f}, {0.10f, 0.13f, 0.14f}, fur);
        engine::MeshInstance3D* claw = QNVisual::mesh(knee, "cone", {0.09f * k, -0.49f, -0.365f},
                                                      {0.032f, 0.10f, 0.032f}, engine::Color::hex("cfbd97"));
        // The cone's apex points up; a quarter turn about x points it forward.
        claw->set_rotation({-glm::half_pi<float>(), 0.0f, 0.0f});
    }
    // Hip and knee are added together, so the same index means the same leg in both lists.
    out.legs.emplace_back(hip);
    out.knees.emplace_back(knee);
}

} // namespace

namespace QNV82Bear {

AnimalModel create(engine::Node* parent) {
    AnimalModel out;
    auto* rig = pivot(parent, vec3(0.0f));
    rig->name = "Animal";
    out.rig = rig;
    out.v16 = true;
    out.kind = "bear";
    const auto fur = coat("bear");
    // The first number of each ring runs along z from -0.90 at the chest to 1.02 at the rump. The
    // last two are smallest in the end rings, which tapers the body at both ends.
    QNV16Wildlife::loft(rig,
                        {{-0.90f, 1.12f, 0.08f, 0.10f},
                         {-0.65f, 1.17f, 0.47f, 0.49f},
                         {-0.28f, 1.15f, 0.49f, 0.48f},
                         {0.20f, 1.10f, 0.46f, 0.43f},
                         {0.65f, 1.08f, 0.41f, 0.40f},
                         {0.91f, 1.04f, 0.23f, 0.25f},
                         {1.02f, 1.02f, 0.04f, 0.07f}},
                        fur, BODY_SIDES);
    part(rig, {0.0f, 1.32f, -0.44f}, {0.84f, 0.65f, 0.82f}, fur);
    head(rig, out);
    for (const float s : {-1.0f, 1.0f}) {
        // The call order fixes the leg indices: 0 and 1 are front and hind for s = -1, 2 and 3 are
        // front and hind for s = 1. Swapping calls would change which legs the gait pairs.
        leg(rig, s, true, out);
        leg(rig, s, false, out);
    }
    auto* tail = pivot(rig, {0.0f, 1.03f, 0.95f});
    tail->name = "Tail";
    part(tail, {0.0f, 0.0f, 0.06f}, {0.20f, 0.20f, 0.24f}, fur);
    out.tail = tail;
    // Runs last, once every part hangs from its pivot; a part added after this would not be among
    // the merged meshes.
    QNBatching::optimize_now(rig);
    return out;
}

} // namespace QNV82Bear
