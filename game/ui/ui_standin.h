// Stand-in: QNUI — the interface shell: registers with Game, the title/HUD switch and one modal frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/control.h"

namespace engine {
class VBoxContainer;
}

class QNUI : public engine::Node {
    BEHAVIOUR_CLASS(QNUI, engine::Node)

    bool title_visible = false;
    bool hud_visible = false;
    bool pause_visible = false;
    bool skills_visible = false;
    bool ending_visible = false;

    // Closes the title screen and shows the HUD.
    void start_play();
    void show_pause() { pause_visible = true; }
    void toggle_pause() { pause_visible = !pause_visible; }
    void show_skills() { skills_visible = true; }
    void show_ending() { ending_visible = true; }

    // Stand-in modal frame: one screen at a time, a full-screen panel with the title and subtitle; returns
    // the column the screen builds its rows into.
    engine::VBoxContainer* open_modal(const std::string& title, const std::string& subtitle,
                                      const std::string& screen_id);
    void close_modal();
    // The open screen's id, "" when none.
    std::string current_menu;
    engine::NodeRef<engine::Control> modal;

    // The screens the world's interactions open, as "screen" or "screen:argument", in order; the latest
    // dialogue's speaker and text.
    std::vector<std::string> opened;
    std::string dialogue_speaker;
    std::string dialogue_text;
    void dialogue(const std::string& speaker, const std::string& text) {
        dialogue_speaker = speaker;
        dialogue_text = text;
        opened.push_back("dialogue:" + speaker);
    }
    void show_shop() { opened.emplace_back("shop"); }
    void show_university() { opened.emplace_back("university"); }
    void show_companions() { opened.emplace_back("companions"); }
    void show_v7_quest(int quest_index) { opened.push_back("v7_quest:" + std::to_string(quest_index)); }
    void show_storage(const std::string& key) { opened.push_back("storage:" + key); }
    void show_loot(const std::string& id) { opened.push_back("loot:" + id); }

protected:
    void _enter_tree() override;
};
