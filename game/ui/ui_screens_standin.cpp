// Stand-in: the screens of QNUI that later work builds (equipment crafting, arsenal, spell menu, character choice,
// map, journal, university, companions, storage, loot, online menu): each only records its opening.
#include "game/core/handoffs_standin.h"
#include "game/ui/ui.h"

void QNUI::show_online() {
    standin_record(opened, "online");
}
void QNUI::show_equipment_crafting() {
    standin_record(opened, "equipment_crafting");
}
void QNUI::show_arsenal() {
    standin_record(opened, "arsenal");
}
void QNUI::show_spells() {
    standin_record(opened, "spells");
}
void QNUI::show_character_choice() {
    standin_record(opened, "character_choice");
}
void QNUI::show_map() {
    standin_record(opened, "map");
}
void QNUI::show_journal() {
    standin_record(opened, "journal");
}
void QNUI::show_university() {
    standin_record(opened, "university");
}
void QNUI::show_companions() {
    standin_record(opened, "companions");
}
void QNUI::show_v7_quest(int quest_index) {
    standin_record(opened, "v7_quest:" + std::to_string(quest_index));
}
void QNUI::show_storage(const std::string& key) {
    standin_record(opened, "storage:" + key);
}
void QNUI::show_loot(const std::string& id) {
    standin_record(opened, "loot:" + id);
}
