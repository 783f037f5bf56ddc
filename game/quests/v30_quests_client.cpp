// QNV30Quests on the client: tracking, the quest modal and directory, the chest modal and the city quests'
// markers.
#include <initializer_list>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/geometry/visual.h"
#include "game/quests/step_quests_client.h"
#include "game/quests/v30_quests.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Variant;
using QNV29Quests::Quest;

namespace QNV30Quests {

namespace {

// Shared by the quest buttons in directory() and the open button in surprise_menu(), so one change
// resizes both modals.
constexpr glm::vec2 BUTTON{420.0f, 54.0f};
const engine::Color RING = engine::Color::hex("f2c35a");
const engine::Color BURST = engine::Color::hex("ffd76a");
constexpr int BURST_PARTICLES = 8;
const std::string OPENED_NOTICE = "Surpriza este în rucsac.";

// The quest with id "titanic" names its own reward; every other quest gets the shared line, so a
// new quest with a special prize needs its own case here.
std::string subtitle(const Quest& quest) {
    return quest.id == "titanic" ? "7 etape • Oceanic Legendary + 240 cartușe" : "Misiune de cartier • solo și online";
}

// The quest goes unnamed because the text is the same for each of them; the parameter stays so
// that the function fits the slot in CLIENT.
std::string finished_notice(const Quest&) {
    return "Misiune încheiată • recompensa este în rucsac";
}

// Binds this family's table, rules and texts to the shared step quest client. advance(), track()
// and menu() pass it on whole, so the order of the values must follow the fields of Family.
const step_quests_client::Family CLIENT{"v30_",
                                        "v30_quest",
                                        &quests,
                                        &apply,
                                        &subtitle,
                                        &finished_notice,
                                        19,
                                        "ÎNCHEIAT • recompensa salvată",
                                        "URMĂREȘTE OBIECTIVUL",
                                        false};

// The guide: the explorer without helmet, pack, shield or weapon.
void guide_figure(engine::Node3D& node) {
    AvatarModel figure = QNVisual::explorer(&node, true);
    for (engine::Node3D* part :
         std::initializer_list<engine::Node3D*>{figure.helmet.get(), figure.pack.get(), figure.shield.get()}) {
        // A part reference can be empty, so each is tested before it is hidden; the parts stay in
        // the model.
        if (part != nullptr) {
            part->hide();
        }
    }
}

void open_chest(const Surprise& chest) {
    Game* game = engine::find<Game>();
    if (game == nullptr) {
        return;
    }
    // Online the client only sends the chest's id and changes nothing itself. It returns even when
    // no ledger is found, so an online player never falls through to the solo path below.
    if (step_quests_client::online()) {
        if (auto* ledger = engine::find<Ledger>(*game)) {
            ledger->request("v30_surprise", Variant{{"id", chest.id}});
        }
        return;
    }
    // Without a position the reach cannot be judged, so nothing is opened and nothing is said.
    const std::optional<glm::dvec3> at = step_quests_client::player_position();
    if (!at) {
        return;
    }
    // A refusal ends here with its message, before the save and the change signal, since the state
    // is then as it was.
    if (const std::string refusal = surprise_apply(game->state, chest.id, *at); !refusal.empty()) {
        game->say(refusal);
        return;
    }
    // Saved once the reward is in the state and before the listeners and effects run, so a missing
    // world below costs only the burst.
    game->save_game(false);
    game->changed.emit();
    if (QNWorld* w = step_quests_client::world()) {
        w->burst(glm::vec3(*at) + glm::vec3(0.0f, 1.0f, 0.0f), BURST, BURST_PARTICLES);
    }
    game->say(OPENED_NOTICE);
}

} // namespace

std::optional<glm::vec3> current_target() {
    // The rules work in double precision; the HUD and the waypoint take the point as floats.
    if (std::optional<glm::dvec3> point = target(QNV29Quests::state())) {
        return glm::vec3(*point);
    }
    return std::nullopt;
}

std::string description() {
    return line(QNV29Quests::state());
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

void markers(QNWorld& w, const std::string& id) {
    // An unknown id builds nothing.
    const Quest* quest = QNV29Quests::find(quests(), id);
    if (quest == nullptr) {
        return;
    }
    for (size_t i = 0; i < quest->steps.size(); ++i) {
        std::string text;
        // The call also fills text, which the label below shows. A null node ends the whole loop,
        // so the later steps get no marker either.
        engine::Node3D* node = step_quests_client::marker(w, "V30Quest_", CLIENT.kind, *quest, i, text);
        if (node == nullptr) {
            return;
        }
        // Index 0 is the quest's guide and gets a figure; each later index is an objective and
        // gets a ring on the ground.
        if (i == 0) {
            guide_figure(*node);
            step_quests_client::marker_label(*node, text, 2.6f, 18, 28.0f);
        } else {
            QNVisual::mesh(node, "torus", {0.0f, 0.04f, 0.0f}, {1.1f, 0.05f, 1.1f}, RING, 1.2f);
            step_quests_client::marker_label(*node, text, 2.1f, 15, 16.0f);
        }
    }
}

void directory(QNUI& u) {
    const Game* game = engine::find<Game>();
    // Without a game the era is -1, which differs from SURPRISE_ERA, so the harbour hints below
    // stay out as well.
    const int64_t era = game != nullptr ? eras::current(game->state) : -1;
    u.open_modal("MISIUNI • ORAȘELE EPOCILOR", "Indicatorul auriu te conduce la misiunea selectată.", "v30_directory");
    // Taken after open_modal, because the rows belong in the body of the modal just opened.
    engine::Node* rows = u.body.get();
    if (rows == nullptr) {
        return;
    }
    for (const Quest& quest : quests()) {
        if (quest.era == era) {
            // The id is captured by copy, so the button does not lean on the loop's reference when
            // it is pressed later.
            u.button(
                rows, quest.title, [id = quest.id] { menu(id, -1); }, BUTTON, true);
        }
    }
    if (era == SURPRISE_ERA) {
        u.label(rows,
                "TITANIC • PORTUL ATLANTIC: vest, coordonate −222, 237\nTRĂSURI / MAȘINI CU ABURI: bulevardul "
                "central\nEIFFEL / LUVRU: Paris, est / nord",
                19, QNUI::MUTED);
    }
}

void surprise_menu(const std::string& id) {
    const Surprise* chest = find_surprise(id);
    QNUI* ui = step_quests_client::interface();
    // Tested before the modal opens, so an unknown chest id does not leave an empty window on
    // screen.
    if (chest == nullptr || ui == nullptr) {
        return;
    }
    ui->open_modal(chest->title, "Fiecare jucător poate descoperi acest secret o singură dată.", "v30_surprise");
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    // Decided once, when the modal is built; a solo press goes through surprise_apply, which
    // applies the once-per-record rule again.
    if (opened(QNV29Quests::state(), id)) {
        ui->label(rows, "DESCOPERIT ✓ • salvat în profil", 20, QNUI::GOLD);
        return;
    }
    ui->button(
        rows, "DESCHIDE CUFĂRUL",
        [chest] {
            // The chest is held by pointer, so the row from find_surprise must outlive the modal.
            // The interface is looked up anew at the press, and the modal closes after a refusal
            // too.
            open_chest(*chest);
            if (QNUI* shell = step_quests_client::interface()) {
                shell->clear_modal();
            }
        },
        BUTTON, true);
}

} // namespace QNV30Quests
