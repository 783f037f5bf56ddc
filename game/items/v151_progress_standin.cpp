// Stand-in: QNV151Progress — the save hook's rift records and the lesson costs.
#include "game/items/v151_progress_standin.h"

#include <array>

#include "game/core/game.h"
#include "game/core/records.h"

void QNV151Progress::ensure(Game& game) {
    records::ensure_key(game.state, "v151_rifts", engine::Variant::object());
}

engine::Variant QNV151Progress::lesson_cost(int lesson) {
    static constexpr std::array<const char*, 3> COLOURS{"crystal_red", "crystal_blue", "crystal_green"};
    if (lesson < 2) {
        return engine::Variant::object();
    }
    return engine::Variant{{COLOURS[static_cast<size_t>(lesson - 2) % COLOURS.size()], 2}};
}

std::string QNV151Progress::cost_text(const Game& game, const engine::Variant& cost) {
    std::string text;
    if (!cost.is_object()) {
        return text;
    }
    for (const auto& [id, count] : cost.items()) {
        text += (text.empty() ? "" : ", ") + std::to_string(engine::to_int(count)) + " × " +
                engine::text_field(engine::field(game.data, "items"), id, id);
    }
    return text;
}
