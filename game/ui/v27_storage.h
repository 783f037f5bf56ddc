// QNV27Storage — the storage dialog: moves one item kind at a time, in a chosen quantity, between the backpack
// and a built chest or fridge; solo at once in the save, online as a "storage" request whose answer it follows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

namespace engine {
class Button;
class Label;
} // namespace engine

class QNUI;

namespace QNV27Storage {
inline constexpr const char* MENU = "v27_storage";
inline constexpr int64_t MAX_MOVE = 1000;
// Neither side holds more of an item than this.
inline constexpr int64_t MAX_HELD = 9999;

// The open dialog's record, kept on the shell (`storage_dialog`) after it closes.
struct Dialog {
    std::string uid;
    std::string item = "wood";
    int64_t count = 1;
    bool online = false;
    // The listed items in the game data's order, with their table lines' count labels.
    std::vector<std::string> items;
    std::map<std::string, std::pair<engine::NodeRef<engine::Label>, engine::NodeRef<engine::Label>>> lines;
    engine::NodeRef<engine::Label> info;
    engine::NodeRef<engine::Label> quantity;
    engine::NodeRef<engine::Button> deposit;
    engine::NodeRef<engine::Button> withdraw;
    engine::NodeRef<engine::Label> status;
};

void show(QNUI& ui, const std::string& uid);
// Texts, counts and buttons up to date; nothing unless the open modal is this dialog.
void refresh(QNUI& ui);
// Moves the chosen quantity: deposit takes it from the backpack into the chest.
void transfer(QNUI& ui, bool deposit);
// Sets the quantity, kept within 1..MAX_MOVE, and refreshes.
void set_count(QNUI& ui, int64_t count);
// The chest's contents: online the structure's `storage`, solo the save's; an empty object when none.
engine::Variant box(const QNUI& ui, const std::string& uid);
} // namespace QNV27Storage
