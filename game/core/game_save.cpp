// Stand-in solo save: writes and reads the save file record plainly, with no migration or backup rules.
// The solo save work replaces this file.
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "game/core/game.h"

using engine::Variant;

namespace {
constexpr size_t MAX_SAVE_BYTES = 8u << 20;
}

bool Game::has_save() const { return std::filesystem::exists(engine::user_path(SAVE)); }

bool Game::save_game(bool announce) {
    const Variant record{{"state", state}, {"settings", settings}};
    const std::string error = engine::write_verified(engine::user_path(SAVE), engine::to_json(record));
    if (announce) {
        say(error.empty() ? "Joc salvat." : "Salvarea a eșuat.");
    }
    return error.empty();
}

bool Game::load_game() {
    std::string text;
    Variant record;
    if (!engine::read_file(engine::user_path(SAVE), text, MAX_SAVE_BYTES) ||
        !engine::parse_json(text, record, {.max_bytes = MAX_SAVE_BYTES, .max_depth = 64}) ||
        !engine::field(record, "state").is_object()) {
        return false;
    }
    reset();
    for (const auto& [key, value] : record["state"].items()) {
        state[key] = value;
    }
    started = true;
    paused = false;
    travel_requested.emit(static_cast<int>(engine::int_field(state, "era")));
    start_music();
    changed.emit();
    return true;
}
