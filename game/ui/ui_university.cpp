// QNUI's magic school screens: the Astral University's seven lessons and the quest dialog of the academy's
// quest givers.
#include <cstdio>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic.h"
#include "game/items/v151_progress.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace {

constexpr const char* FIRST_LESSON = "Prima lecție este gratuită la profesor.";
constexpr const char* PRACTICE = "Exersează lecția anterioară. Adu: ";
constexpr const char* PRIZES = "Premii: cristale la fiecare lecție; echipament adaptat epocii la lecțiile 3, 5 și 7.";

// Lessons count from 0 in the code and from 1 on screen: lesson 2 with the spell "X" gives "3. X
// ✓" when taught and "3. X" when not. Both formats take the same two arguments.
std::string lesson_name(int lesson, const std::string& spell, bool taught) {
    // Untaught rows end with the name (no mark, no trailing space).
    char text[160];
    std::snprintf(text, sizeof text, taught ? "%d. %s ✓" : "%d. %s", lesson + 1, spell.c_str());
    return text;
}

} // namespace

// Draws the lesson list from the count of lessons learned; its learn button changes that count and
// then calls this method again, so the ticks, the costs and the button's state are read afresh.
void QNUI::show_university() {
    Game* game = engine::find<Game>(*this);
    if (game == nullptr) {
        return;
    }
    open_modal("UNIVERSITATEA ASTRALĂ",
               "Profesorul Ilar: (−30, 31), lângă poiana de început. Lansează ultima vrajă învățată pentru examenul "
               "următor.",
               "university");
    if (!body) {
        return;
    }
    engine::Node* rows = body.get();
    const int64_t learned = QNAcademy::learned(game->state);
    engine::Button* next = button(
        rows, "ÎNVAȚĂ LECȚIA URMĂTOARE",
        [this, game] {
            QNAcademy::learn(*game);
            show_university();
        },
        {400.0f, 56.0f}, true);
    // Once the count reaches LESSONS there is no next lesson, so the button is switched off.
    next->set_disabled(learned >= QNAcademy::LESSONS);
    for (int i = 0; i < QNAcademy::LESSONS; ++i) {
        const std::string id(QNAcademy::ORDER[static_cast<size_t>(i)]);
        const std::string name = engine::text_field(engine::field(QNMagic::SPELLS, id), "name");
        // Lesson 0 is free and has no cost line. From lesson 1 on, the text joins the practice
        // hint with that lesson's own cost.
        const std::string text =
            i == 0 ? FIRST_LESSON : PRACTICE + QNV151Progress::cost_text(*game, QNV151Progress::lesson_cost(i));
        // Lessons are learned in order, so the count alone tells which are taught: with 2 learned,
        // rows 0 and 1 get the tick and row 2 is the next one.
        item_row("spell_" + id, lesson_name(i, name, i < learned), text);
    }
    button(rows, "MISIUNEA ARHIVARULUI", [this] { show_v7_quest(0); }, {400.0f, 50.0f});
    label(rows, PRIZES, 17);
}

// The range is checked before the cast to size_t, where a negative index would turn into a huge
// one. An index outside QUESTS opens nothing and leaves the current screen as it was.
void QNUI::show_v7_quest(int quest_index) {
    Game* game = engine::find<Game>(*this);
    if (game == nullptr || quest_index < 0 || quest_index >= static_cast<int>(QNAcademy::QUESTS.size())) {
        return;
    }
    const QNAcademy::Quest& quest = QNAcademy::QUESTS[static_cast<size_t>(quest_index)];
    open_modal(std::string(quest.npc), std::string(quest.title), "v7_quest");
    if (!body) {
        return;
    }
    item_row(std::string(quest.item), std::string(quest.title), QNAcademy::description(*game, quest_index));
    for (const std::string_view reward : quest.reward) {
        // Empty reward ids are skipped, so they don't leave blank rows.
        if (!reward.empty()) {
            item_row(std::string(reward), game->item_name(std::string(reward)), "Recompensă × 3");
        }
    }
    const Variant status = QNAcademy::quest_status(*game, quest_index);
    const bool done = engine::bool_field(status, "done");
    // An empty status means the quest has not been accepted yet. Otherwise "done" decides between
    // the finished caption and the one for handing in or checking.
    const std::string caption = status.empty() ? "ACCEPTĂ" : done ? "ÎNCHEIATĂ ✓" : "PREDARE / VERIFICĂ";
    engine::Button* press = button(
        body.get(), caption,
        [this, game, quest_index] {
            // One handler serves both accepting and handing in; quest_action gets only the index,
            // and the dialog is opened again to show the status that results.
            QNAcademy::quest_action(*game, quest_index);
            show_v7_quest(quest_index);
        },
        {380.0f, 56.0f}, true);
    press->set_disabled(done);
}
