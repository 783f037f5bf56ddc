// step_quests_client — the client half both step-quest families share: the record, the quest modal, tracking and
// the menu buttons' action.
#include "game/quests/step_quests_client.h"

#include <algorithm>

#include "engine/ui/box_container.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Variant;
using QNV29Quests::Quest;

namespace step_quests_client {

namespace {

constexpr glm::vec2 BUTTON{420.0f, 54.0f};
const std::string STEP_DONE = "Etapă îndeplinită • urmărește indicatorul auriu";

// Progress 0 means not accepted, k means step k is open, and one past the last step means
// finished. The index counts from 0, so it is raised by one first: with progress 2, index 0 gives
// "✓ 1. ", index 1 "➜ 2. " and index 2 "○ 3. ".
std::string step_line(const Quest& quest, int64_t progress, size_t index) {
    const auto i = static_cast<int64_t>(index) + 1;
    const char* mark = progress > i ? "✓ " : progress == i ? "➜ " : "○ ";
    return mark + std::to_string(i) + ". " + quest.steps[index].text;
}

// The menu asks for a label only while progress is at most n, so equality means the last step is
// open and its button also hands out the reward.
std::string action_label(int64_t progress, int64_t n) {
    if (progress == 0) {
        return "ACCEPTĂ MISIUNEA";
    }
    return progress == n ? "RIDICĂ RECOMPENSA" : "ÎNDEPLINEȘTE ETAPA";
}

void close_modal() {
    if (QNUI* ui = interface()) {
        ui->clear_modal();
    }
}

} // namespace

// Null without a game, and also when the game's ui is of another class, so callers test the
// result.
QNUI* interface() {
    Game* g = engine::find<Game>();
    return g != nullptr ? dynamic_cast<QNUI*>(g->ui.get()) : nullptr;
}

QNWorld* world() {
    Game* g = engine::find<Game>();
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

std::optional<glm::dvec3> player_position() {
    const QNWorld* w = world();
    if (w == nullptr || w->player.get() == nullptr) {
        return std::nullopt;
    }
    return glm::dvec3(w->player->global_position());
}

bool online() {
    const Game* g = engine::find<Game>();
    return g != nullptr && game_context::connected(*g);
}

const Variant& state() {
    return changeable_state();
}

// While connected without a ready profile this still gives the solo state. Without a game it hands
// out a shared placeholder, emptied on each such call so that what one caller writes there never
// reaches the next.
Variant& changeable_state() {
    static Variant none = Variant::object();
    Game* g = engine::find<Game>();
    if (g == nullptr) {
        none = Variant::object();
        return none;
    }
    if (V9World* copy = engine::find<V9World>(); online() && copy != nullptr && copy->profile_ready) {
        return copy->profile;
    }
    return g->state;
}

engine::Node3D* marker(QNWorld& w, std::string_view name, std::string_view kind, const Quest& quest, size_t i,
                       std::string& text) {
    engine::Node3D* zone = w.zone.get();
    // The bound is inclusive because 0 is the guide and step k sits at steps[k - 1]: three steps
    // allow i from 0 to 3. On this early return text keeps its old value.
    if (zone == nullptr || i > quest.steps.size()) {
        return nullptr;
    }
    auto* node = zone->add_new<engine::Node3D>(std::string(name) + quest.id + "_" + std::to_string(i));
    node->set_position(glm::vec3(i == 0 ? quest.guide : quest.steps[i - 1].point));
    text = i == 0 ? quest.title : quest.steps[i - 1].text;
    w.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(node), Variant{{"type", std::string(kind)},
                                                        {"id", quest.id},
                                                        {"step", i == 0 ? int64_t{-1} : static_cast<int64_t>(i)},
                                                        {"text", text}}});
    return node;
}

void marker_label(engine::Node3D& node, const std::string& text, float height, int font_size, float range) {
    if (engine::Label3D* label = QNVisual::label(&node, text, {0.0f, height, 0.0f}, QNUI::GOLD, font_size)) {
        label->visibility_range_end = range;
    }
}

// Online this only sends the request and changes no local progress. In solo play the family's rule
// works directly on the save, and a refusal is shown with the modal left open and nothing saved.
void advance(const Family& family, const std::string& id, int64_t step) {
    Game* g = engine::find<Game>();
    if (g == nullptr) {
        return;
    }
    if (online()) {
        if (V9World* copy = engine::find<V9World>()) {
            copy->request(std::string(family.kind), Variant{{"id", id}, {"step", step}});
        }
        close_modal();
        return;
    }
    const std::optional<glm::dvec3> at = player_position();
    if (!at) {
        return;
    }
    const QNV29Quests::Where where{QNV32QuestObjects::Check{world()}, true};
    if (const std::string refusal = family.apply(g->state, id, step, *at, where); !refusal.empty()) {
        g->say(refusal);
        return;
    }
    g->save_game(false);
    g->changed.emit();
    close_modal();
    const Quest* quest = QNV29Quests::find(family.table(), id);
    // Progress is read again after the rule has run: with three steps, a result of 4 means the
    // quest is finished, and lower values give the plain step notice.
    const bool finished = quest != nullptr && QNV29Quests::progress(g->state, *quest, family.prefix) >
                                                  static_cast<int64_t>(quest->steps.size());
    g->say(finished ? family.finished_notice(*quest) : STEP_DONE);
}

void track(const Family& family, const std::string& id) {
    Game* g = engine::find<Game>();
    if (g == nullptr) {
        return;
    }
    // The flag holds one id per family prefix, so following a quest replaces the one followed
    // before. The write goes to whichever record the menus read, and only solo play saves it.
    records::object_at(changeable_state(), "flags")[std::string(family.prefix) + "tracking"] = id;
    if (!online()) {
        g->save_game(false);
    }
    close_modal();
    g->changed.emit();
}

void menu(const Family& family, const std::string& id, int64_t at) {
    const Quest* quest = QNV29Quests::find(family.table(), id);
    QNUI* ui = interface();
    if (quest == nullptr || ui == nullptr) {
        return;
    }
    ui->open_modal(quest->title, family.subtitle(*quest), std::string(family.kind));
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    const auto n = static_cast<int64_t>(quest->steps.size());
    const int64_t progress = QNV29Quests::progress(state(), *quest, family.prefix);
    for (size_t i = 0; i < quest->steps.size(); ++i) {
        ui->label(rows, step_line(*quest, progress, i), family.step_font);
    }
    if (progress > n) {
        ui->label(rows, std::string(family.finished_line), 22, QNUI::GOLD);
        return;
    }
    // A negative at stands for the guide, who matches progress 0 to accept and progress n to
    // reward. With three steps and progress 1, at becomes 3, differs from 1, and the follow button
    // appears instead.
    if (at < 0) {
        at = progress == 0 ? 0 : n;
    }
    // The buttons outlive this call, so they copy the id and progress but keep the family by
    // pointer: the Family passed in must live as long as the modal.
    const Family* f = &family;
    if (at == progress) {
        ui->button(
            rows, action_label(progress, n), [f, id, progress] { advance(*f, id, progress); }, BUTTON, true);
        return;
    }
    if (family.objective_line) {
        // Progress 0 has no step of its own, so it is raised to 1 and shows the first step's text
        // instead of indexing before the start.
        const std::string& text = quest->steps[static_cast<size_t>(std::max<int64_t>(1, progress) - 1)].text;
        ui->label(rows, "Obiectiv: " + text, 20, QNUI::MUTED);
    }
    ui->button(
        rows, std::string(family.follow), [f, id] { track(*f, id); }, BUTTON, true);
}

} // namespace step_quests_client
