// Stand-in: the screens of QNUI that later work builds (backpack, recipes, equipment crafting, skills, shop, story,
// arsenal, character choice, map, journal, university, companions, storage, loot): each only records its opening.
#include "game/ui/ui.h"

void QNUI::dialogue(const std::string& speaker, const std::string& text) {
    dialogue_speaker = speaker;
    dialogue_text = text;
    opened.push_back("dialogue:" + speaker);
}

void QNUI::show_inventory() {
    opened.emplace_back("inventory");
}
void QNUI::show_crafting() {
    opened.emplace_back("crafting");
}
void QNUI::show_equipment_crafting() {
    opened.emplace_back("equipment_crafting");
}
void QNUI::show_skills() {
    opened.emplace_back("skills");
}
void QNUI::show_shop() {
    opened.emplace_back("shop");
}
void QNUI::show_ending() {
    opened.emplace_back("ending");
}
void QNUI::show_arsenal() {
    opened.emplace_back("arsenal");
}
void QNUI::show_character_choice() {
    opened.emplace_back("character_choice");
}
void QNUI::show_map() {
    opened.emplace_back("map");
}
void QNUI::show_journal() {
    opened.emplace_back("journal");
}
void QNUI::show_university() {
    opened.emplace_back("university");
}
void QNUI::show_companions() {
    opened.emplace_back("companions");
}
void QNUI::show_v7_quest(int quest_index) {
    opened.push_back("v7_quest:" + std::to_string(quest_index));
}
void QNUI::show_storage(const std::string& key) {
    opened.push_back("storage:" + key);
}
void QNUI::show_loot(const std::string& id) {
    opened.push_back("loot:" + id);
}
