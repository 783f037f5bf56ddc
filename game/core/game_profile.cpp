// Game — the player-profile file holding the display name, and the cleaning of display names.
#include <algorithm>

#include "engine/core/config_file.h"
#include "engine/core/files.h"
#include "engine/core/utf8.h"
#include "game/core/game.h"
#include "game/core/game_context.h"

namespace {

constexpr size_t MAX_NAME_CODE_POINTS = 20;

bool is_dropped(char32_t c) {
    if (c < 32 || c == 127 || c == 0x200E || c == 0x200F) {
        return true;
    }
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 || c == 0x3000 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x1680 ||
           c == 0x85;
}

std::u32string trimmed(std::u32string s) {
    const auto first = std::find_if_not(s.begin(), s.end(), is_space);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), is_space).base();
    return first < last ? std::u32string(first, last) : std::u32string();
}

} // namespace

std::string Game::clean_player_name(const std::string& value) {
    std::u32string points = engine::utf8::to_code_points(value);
    std::erase_if(points, is_dropped);
    points = trimmed(std::move(points));
    if (points.size() > MAX_NAME_CODE_POINTS) {
        points.resize(MAX_NAME_CODE_POINTS);
    }
    return engine::utf8::from_code_points(trimmed(std::move(points)));
}

void Game::load_profile() {
    // Read as set_player_name reads it. A malformed line (a hand edit, a cut-off write) is skipped; the lines
    // that parse still count, and a profile that cannot be read keeps the current name.
    engine::ConfigFile profile;
    profile.load(engine::user_path(PROFILE));
    const std::string name =
        clean_player_name(engine::to_text(profile.get_value("player", "name", player_name), player_name));
    if (!name.empty()) {
        player_name = name;
    }
}

bool Game::set_player_name(const std::string& value) {
    const std::string name = clean_player_name(value);
    if (name.empty()) {
        return false;
    }
    // Other keys of an existing profile are kept; an unreadable one is simply replaced.
    engine::ConfigFile profile;
    const std::filesystem::path path = engine::user_path(PROFILE);
    profile.load(path);
    profile.set_value("player", "name", name);
    // Written to "<profile>.tmp" and renamed over the profile, so a failed write leaves the old one.
    if (!engine::write_atomic(path, profile.to_text())) {
        return false;
    }
    player_name = name;
    if (state.is_object()) {
        state["display_name"] = name;
    }
    if (auto* network = engine::find<V7Network>(*this); network != nullptr && network->active()) {
        network->rename_local_player(name);
    }
    changed.emit();
    return true;
}
