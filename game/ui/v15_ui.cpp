// QNV15UI — the open modal's paragraph and the text of a cost.
#include "game/ui/v15_ui.h"

#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/ui/ui.h"

namespace QNV15UI {

// Wraps at word boundaries, so long texts grow downwards instead of widening the modal. Callers
// may ignore the returned label.
engine::Label* paragraph(QNUI& ui, const std::string& text, int size, const engine::Color& color) {
    engine::VBoxContainer* body = ui.body.get();
    if (body == nullptr) {
        return nullptr;
    }
    engine::Label* line = ui.label(body, text, size, color);
    line->set_autowrap_mode(engine::AutowrapMode::WordSmart);
    return line;
}

std::string cost_text(const Game& game, const engine::Variant& cost) {
    std::string text;
    if (!cost.is_object()) {
        return text;
    }
    for (const auto& [id, count] : cost.items()) {
        // "coins" is handled apart, with its word written here instead of an item lookup. The
        // separator goes in front of an entry only once there is text, so the result has no
        // leading or trailing comma.
        const std::string name = id == "coins" ? "monede" : game.item_name(id);
        text += (text.empty() ? "" : ", ") + std::to_string(engine::to_int(count)) + " " + name;
    }
    return text;
}

} // namespace QNV15UI
