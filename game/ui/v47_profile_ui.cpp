// QNV47ProfileUI — the progression panel of the score tab.
#include "game/ui/v47_profile_ui.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/progress_bar.h"
#include "game/arena/v60_arena_hud_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/items/v47_progress.h"
#include "game/online/v37_hud_standin.h"
#include "game/ui/ui.h"
#include "game/ui/v16_ui.h"

using engine::Variant;

namespace QNV47ProfileUI {

namespace {

// Fills the shell's current body with a progression panel read from the game state when it is
// opened; it doesn't update itself afterwards. Level and experience come first, then the arena and
// guild buttons, then a grid of statistics. Counts that go through a text pattern are first
// narrowed to int, since the pattern's arguments aren't converted to the type it names.
constexpr glm::vec2 XP_BAR{330.0f, 18.0f};
constexpr int64_t MAX_LEVEL = 99;

// Text beyond 199 bytes is cut off, because the buffer keeps one for the terminator. Each argument
// must match its placeholder: int for %d, double for %.1f.
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 200> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

// The limits lie inside the range of a 32-bit int, so a huge 64-bit counter shows as 2000000000
// instead of wrapping to a wrong or negative number.
int whole(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, -2000000000, 2000000000));
}

} // namespace

void show(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    engine::Node* body = ui.body.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    const Variant& state = game->state;
    // A missing level counts as 1, and a stored 120 is treated as 99, which selects the
    // maximum-level text and leaves out the experience bar.
    const int64_t level = std::clamp<int64_t>(engine::int_field(state, "level", 1), 1, MAX_LEVEL);
    auto* panel = body->add_new<engine::VBoxContainer>("V47Progress");
    QNV16UI::txt(ui, panel, QNV47Progress::label(state), 26, QNUI::GOLD);
    if (level >= MAX_LEVEL) {
        QNV16UI::txt(ui, panel, "MAX LEVEL • Veteran", 18, QNUI::ACCENT);
    } else {
        const int64_t within = QNV47Progress::within(state);
        const int64_t required = QNV47Progress::required(level);
        QNV16UI::txt(ui, panel, fill("XP %d / %d", whole(within), whole(required)), 18);
        auto* holder = panel->add_new<engine::Control>("V47XpBar");
        holder->set_custom_minimum_size(XP_BAR);
        engine::ProgressBar* meter = ui.bar(holder, {0.0f, 0.0f}, XP_BAR, QNUI::ACCENT);
        // At least 1, so the bar keeps a usable range even if the required amount is zero.
        meter->set_max(static_cast<double>(std::max<int64_t>(1, required)));
        meter->set_value(static_cast<double>(within));
    }
    if (const auto* battle = engine::find<V49Battle>(ui); battle != nullptr) {
        // The scoreboard button appears only when the battle's view holds arena data that isn't
        // empty.
        if (const Variant& board = engine::field(battle->view, "arena"); !board.is_null() && !board.empty()) {
            ui.button(
                panel, "ARENA SCOREBOARD", [] { QNV60ArenaHUD::open_scorecard(); }, {260.0f, 46.0f}, true);
        }
    }
    const Variant& arena = engine::field(state, "v60_arena_stats");
    QNV16UI::txt(ui, panel,
                 fill("Arena • %d matches • %d wins • %d kills / %d deaths", whole(engine::int_field(arena, "matches")),
                      whole(engine::int_field(arena, "wins")), whole(engine::int_field(arena, "kills")),
                      whole(engine::int_field(arena, "deaths"))),
                 16, QNUI::MUTED);
    ui.button(panel, "GUILD", [] { QNV37HUD::menu(); }, {200.0f, 46.0f});
    const Variant& stats = engine::field(state, "v47_stats");
    const int64_t wins = std::max<int64_t>(0, engine::int_field(stats, "arena_wins"));
    const int64_t losses = std::max<int64_t>(0, engine::int_field(stats, "arena_losses"));
    // Bosses are counted in two places in the state; the larger count is shown, not the sum, so a
    // boss recorded in both isn't counted twice.
    const int64_t bosses =
        std::max(engine::int_field(stats, "bosses"), engine::int_field(engine::field(state, "v16_stats"), "bosses"));
    auto* tiles = panel->add_new<engine::GridContainer>("V47Stats");
    tiles->set_columns(2);
    tiles->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    QNV16UI::metric(ui, tiles, "level", "Arena Wins", wins);
    QNV16UI::metric(ui, tiles, "level", "Arena Losses", losses);
    QNV16UI::metric(
        ui, tiles, "level", "Win Rate",
        fill("%.1f%%", 100.0 * static_cast<double>(wins) / static_cast<double>(std::max<int64_t>(1, wins + losses))));
    QNV16UI::metric(ui, tiles, "level", "Highest Opponent Defeated", engine::int_field(stats, "highest_opponent"));
    QNV16UI::metric(ui, tiles, "level", "PvP XP earned", engine::int_field(stats, "pvp_xp"));
    QNV16UI::metric(ui, tiles, "level", "Bosses defeated", bosses);
    QNV16UI::metric(ui, tiles, "level", "Account progression", fill("%d / 99", whole(level)));
}

} // namespace QNV47ProfileUI
