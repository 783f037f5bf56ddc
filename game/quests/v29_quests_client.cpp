// QNV29Quests on the client: tracking, the quest modal, its action and the posts that mark the quests' points.
#include "game/geometry/visual.h"
#include "game/quests/step_quests_client.h"
#include "game/quests/v29_quests.h"
#include "game/world/world.h"

using QNV29Quests::Quest;

namespace QNV29Quests {

namespace {

const engine::Color POST = engine::Color::hex("7a5534");

// The rewards are written out by hand here and in finished_notice, so a change to the amounts in
// quests() must be repeated in both. An id other than the two tested gets the museum text.
std::string subtitle(const Quest& quest) {
    if (quest.id == "air") {
        return "5 etape • Automat Legendary + 300 cartușe";
    }
    if (quest.id == "castle") {
        return "5 etape • armură Epic, 260 monede și 8 cristale";
    }
    return "Explorează interiorul Luvrului • recompensă unică";
}

std::string finished_notice(const Quest& quest) {
    if (quest.id == "castle") {
        return "Castelul Străjii • armură Epic, 260 monede și 8 cristale";
    }
    if (quest.id == "air") {
        return "Misiune încheiată • automat Legendary + 300 cartușe";
    }
    return "Misiune încheiată • 220 monede + 6 cristale";
}

// Binds the shared step-quest client to this family: its table, the rule from apply, the texts and
// the request kind. The functions below pass it on, so solo play follows the same step rule as
// QNV29Quests::apply.
const step_quests_client::Family CLIENT{"v29_",
                                        "v29_quest",
                                        &quests,
                                        &apply,
                                        &subtitle,
                                        &finished_notice,
                                        20,
                                        "ÎNCHEIAT • recompensa este în rucsac",
                                        "URMĂREȘTE MISIUNEA",
                                        true};

} // namespace

const engine::Variant& state() {
    return step_quests_client::state();
}

// The table keeps double precision; the value is narrowed to float only here, for use in the
// scene.
std::optional<glm::vec3> current_target() {
    if (std::optional<glm::dvec3> point = target(state())) {
        return glm::vec3(*point);
    }
    return std::nullopt;
}

std::string description() {
    return line(state());
}

void advance(const std::string& id, int64_t step) {
    step_quests_client::advance(CLIENT, id, step);
}

void track(const std::string& id) {
    step_quests_client::track(CLIENT, id);
}

void menu(const std::string& id, int64_t at) {
    step_quests_client::menu(CLIENT, id, at);
}

// Makes as many posts as the quest has steps, with indexes from 0, so the castle gets five. An
// unknown id adds nothing.
void markers(QNWorld& w, const std::string& id) {
    const Quest* quest = find(quests(), id);
    if (quest == nullptr) {
        return;
    }
    for (size_t i = 0; i < quest->steps.size(); ++i) {
        std::string text;
        engine::Node3D* node = step_quests_client::marker(w, "V29Quest_", CLIENT.kind, *quest, i, text);
        // Ends the loop at the first post that cannot be made; those already placed remain.
        if (node == nullptr) {
            return;
        }
        // The box is 1.3 high and set at 0.65, half of that, so it stands on the node's origin.
        QNVisual::box(node, {0.0f, 0.65f, 0.0f}, {0.75f, 1.3f, 0.5f}, POST);
        step_quests_client::marker_label(*node, text, 2.4f, 18, 27.0f);
    }
}

} // namespace QNV29Quests
