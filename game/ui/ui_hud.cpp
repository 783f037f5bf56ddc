// QNUI — the HUD's readouts, the notices on the toast line, the hit flash and the objective line.
#include "game/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <optional>

#include "addons/network/v7_network.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/core/v73_platform.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v27_arena_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/creatures/magic.h"
#include "game/creatures/temple_magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v22_spells.h"
#include "game/creatures/v62_spell_selector.h"
#include "game/districts/ancient_quest_standin.h"
#include "game/districts/present_quest_standin.h"
#include "game/districts/v26_london_standin.h"
#include "game/items/economy.h"
#include "game/items/v47_progress.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/player/v28_movement.h"
#include "game/quests/adventure.h"
#include "game/quests/v102_events.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v43_mission.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/v39_hud.h"
#include "game/ui/v15_ui.h"
#include "game/ui/v27_storage.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/v21_building.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// notify() loads toast_time with this value. update_frame() uses the remaining seconds as the
// opacity, capped at 1, so a notice stays solid for 3.8 s and fades over the last second.
constexpr double TOAST_SECONDS = 4.8;
// Alpha lost per second. damage_flash() starts the cover at 0.23, so one hit takes 0.23 / 0.5 =
// 0.46 s to fade out.
constexpr double FLASH_FADE_PER_SECOND = 0.5;
// How long the mana label keeps showing the amount just spent.
constexpr double MANA_SPENT_SECONDS = 1.5;
// A smaller drop is regeneration noise, not a cast.
constexpr double MANA_DROP_THRESHOLD = 0.1;
// Share of maximum health. With a maximum of 100 the bar changes colour below 30, and exactly 30
// still counts as healthy.
constexpr double LOW_HEALTH_SHARE = 0.3;
// Within this angle the objective counts as ahead.
constexpr double AHEAD_ANGLE = 0.65;
// Opacity of the attack button when the classic staff's spell costs more mana than is left.
constexpr double DIMMED_ALPHA = 0.6;

const engine::Color HEALTH_FILL = engine::Color::hex("72e7a1");
const engine::Color LOW_HEALTH_FILL = engine::Color::hex("f57864");
const engine::Color ACTIVE_TINT = engine::Color::hex("83eadb");
const engine::Color MANA_SPENT_TINT = engine::Color::hex("efbbff");
const engine::Color RED_GLYPH_TINT = engine::Color::hex("ff8c96");
const engine::Color RED_COOLING_TINT{1.0f, 0.65f, 0.65f, 0.6f};
const engine::Color UNTINTED = engine::Color::white();

// Indexed by yaw in steps of 45 degrees. Yaw grows anticlockwise, which is why the entry after N
// is NV (north-west) and not NE; direction_line() depends on this order and on there being eight
// entries.
const char* const COMPASS[] = {"N", "NV", "V", "SV", "S", "SE", "E", "NE"};

// printf-style, so the compiler does not convert arguments: each must already match its specifier.
// That is why callers pass numbers through whole() for %d and strings through c_str(). Output
// beyond 511 bytes is cut off.
std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Whole numbers for the readouts; non-finite values read as 0 and huge ones stay inside int.
int whole(double value) {
    // This test has to come before the cast, because converting NaN or infinity to int is
    // undefined behaviour.
    if (!std::isfinite(value)) {
        return 0;
    }
    // Truncates toward zero, so 99.9 health reads as 99 and -0.5 as 0. The ±2,000,000,000 limits
    // lie inside the 32-bit int range of about ±2,147,000,000.
    return static_cast<int>(std::clamp(std::trunc(value), -2.0e9, 2.0e9));
}

// Goes through Localization when that node exists and writes the field directly otherwise. An
// empty text clears the tooltip, which update_hud() uses to remove the ping reading.
void show_tooltip(engine::Control* control, const std::string& text) {
    if (control == nullptr) {
        return;
    }
    if (Localization* localization = engine::find<Localization>()) {
        localization->set_field(control, "tooltip_text", text);
    } else {
        control->tooltip_text = text;
    }
}

// Accepts null, so callers can pass the result of a lookup without checking that the control
// exists.
void tint(engine::CanvasItem* item, const engine::Color& colour) {
    if (item != nullptr) {
        item->modulate = colour;
    }
}

// Changes only the fill colour of a bar, keeping the shell's look of it.
void set_fill(engine::ProgressBar* meter, const engine::Color& colour) {
    if (meter == nullptr) {
        return;
    }
    // The cast gives null when the bar's fill is missing or is not a flat box; a new flat style is
    // built in that case.
    const auto current = std::dynamic_pointer_cast<const engine::StyleBoxFlat>(meter->get_theme_stylebox("fill"));
    // frame_status() calls this every frame, so stopping when the colour already matches avoids
    // building a new style box and override each time.
    if (current != nullptr && current->bg_color == colour) {
        return;
    }
    // Works on a copy because the box obtained from the theme is shared; it is const here, and
    // recolouring it in place would affect whatever else draws with it.
    auto fill = current != nullptr ? std::make_shared<engine::StyleBoxFlat>(*current)
                                   : QNUI::style(colour, engine::Color{0.0f, 0.0f, 0.0f, 0.0f}, 3.0f);
    fill->bg_color = colour;
    meter->add_theme_stylebox_override("fill", fill);
}

// A non-finite maximum becomes 1 and a non-finite value becomes 0, so damaged save data cannot
// reach the bar. The maximum goes in first, so the value is applied against the new range.
void set_range(engine::ProgressBar* meter, double maximum, double value) {
    if (meter == nullptr) {
        return;
    }
    meter->set_max(std::isfinite(maximum) ? maximum : 1.0);
    meter->set_value(std::isfinite(value) ? value : 0.0);
}

// Uses find() and not operator[], which would add an empty entry for an unknown name. The returned
// pointer is borrowed and is null when the shell has no such button.
engine::Button* control_named(QNUI& ui, const std::string& name) {
    const auto at = ui.controls.find(name);
    return at != ui.controls.end() ? at->second.get() : nullptr;
}

// The spell's row in the classic, then the temple, then the supreme table; null when none has it.
const Variant* staff_spell(const std::string& id) {
    // The first table holding the id wins. The result points into that table, so it must not be
    // freed, and callers test for null before reading a name or cost.
    for (const Variant* table : {&QNMagic::SPELLS, &QNTempleMagic::SPELLS, &QNV22Spells::SPELLS}) {
        if (table->contains(id)) {
            return &engine::field(*table, id);
        }
    }
    return nullptr;
}

// What one HUD pass reads: the game, its save state, the world and player when they exist, and the weapon.
struct HudContext {
    // The game, state and row members are references, so a context is meant to live for one pass
    // only. The weapon and form are copies and do not follow a change made after the context was
    // built, whereas reads through state do.
    Game& game;
    const Variant& state;
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    std::string weapon;
    const Variant& row;
    std::string form;

    bool melee() const { return engine::text_field(row, "type") == "melee"; }
    std::string ammo() const { return engine::text_field(row, "ammo"); }
    // False without a world, so callers can ask about build mode without checking the world first.
    bool building() const { return world != nullptr && world->building; }
    double mana() const { return engine::float_field(state, "mana", 100.0); }
};

// The player is looked up through the world, so no world also means no player. The initialisers
// are positional and must stay in the order of the struct's members.
HudContext context_of(Game& game) {
    auto* world = QNWorld::of(game);
    const std::string weapon = engine::text_field(game.state, "weapon", "sword");
    return HudContext{game,
                      game.state,
                      world,
                      world != nullptr ? world->player.get() : nullptr,
                      weapon,
                      engine::field(engine::field(game.data, "weapons"), weapon),
                      engine::text_field(game.state, "v22_form")};
}

// An active form is tested first and hides the held weapon. The two staffs show their selected
// spell, and other weapons show their name with either the ammunition count or the combo hint.
std::string weapon_line(const HudContext& c) {
    if (!c.form.empty()) {
        const std::string name = engine::text_field(engine::field(QNV22Progress::FORMS, c.form), "name", c.form);
        return "FORMA • " + name + " • atac fără arme";
    }
    if (c.weapon == "staff") {
        // The spell defaults to "fire" when the save has none. An id found in no spell table falls
        // back to the fixed name below.
        const Variant* spell = staff_spell(engine::text_field(c.state, "spell", "fire"));
        return "Toiag • " + (spell != nullptr ? engine::text_field(*spell, "name") : std::string("Flacără"));
    }
    if (c.weapon == "red_staff") {
        const std::string id = QNV11Magic::selected(c.state);
        return "◈ " + engine::text_field(engine::field(QNV11Magic::SPELLS, id), "name", id);
    }
    std::string line = engine::text_field(c.row, "name", c.weapon);
    // Having an ammunition type decides this branch, not the amount held, so an empty gun still
    // shows its count, as in "name • 0".
    if (!c.ammo().empty()) {
        line += " • " + std::to_string(records::held(c.state, c.ammo()));
    } else if (c.weapon != "dragon_sword" && c.weapon != "plasma_cannon" && c.weapon != "titan_hammer") {
        line += " • combo I / II / III";
    }
    return line;
}

// The add-on's own status text while a session runs or a reconnection is pending; empty otherwise.
std::string status_of(const engine::Node& node, const Game& game) {
    const auto* online = dynamic_cast<const QNOnline*>(game.online.get());
    const auto* network = engine::find<V7Network>(node);
    // A remembered reconnect address counts as a session, so the status stays visible between
    // losing the connection and getting it back.
    const bool session = online != nullptr && (online->in_session || !online->reconnect_address.empty());
    if (!session || network == nullptr) {
        return "";
    }
    return network->connection_status;
}

// The map's own title takes precedence. Only a map without one shows the name of the saved era,
// and an era index outside the list leaves that part empty.
std::string era_line(const engine::Node& node, const HudContext& c) {
    const std::string key = c.world != nullptr ? c.world->map_key : "world";
    std::string line(QNV26Maps::title(key));
    if (line.empty()) {
        const int64_t era = eras::current(c.state);
        const Variant& names = engine::field(c.game.data, "eras");
        if (names.is_array() && era >= 0 && static_cast<size_t>(era) < names.size()) {
            line = engine::to_text(names.at(static_cast<size_t>(era)));
        }
    }
    const std::string status = status_of(node, c.game);
    return status.empty() ? line : line + " • " + status;
}

std::string resource_line(const Variant& state) {
    return format("Lemn %d   Piatră %d   Metal %d\nFibre %d   Fructe %d   ◈ %d", whole(records::held(state, "wood")),
                  whole(records::held(state, "stone")), whole(records::held(state, "metal")),
                  whole(records::held(state, "fiber")), whole(records::held(state, "food")),
                  whole(engine::float_field(state, "coins")));
}

// Shown only in stage 5. The count is 2 minus the recorded kills: one kill gives "1 / 2", and
// anything from two upwards stays at 0 because of the max().
std::string event_line(const Variant& state) {
    if (engine::int_field(state, "stage") != 5) {
        return "";
    }
    const Variant& kills = engine::field(state, "event_kills");
    const int64_t left = std::max<int64_t>(0, 2 - static_cast<int64_t>(kills.is_array() ? kills.size() : 0));
    return format("EROARE TEMPORALĂ / NIVEL 2: BREACH\nJURASSIC → DRAGON AGE  •  %d / 2 rămași", whole(left));
}

std::string build_line(const HudContext& c) {
    const Variant& recipes = engine::field(c.game.data, "recipes");
    if (c.world == nullptr || !recipes.is_array() || recipes.empty()) {
        return "";
    }
    const int64_t count = static_cast<int64_t>(recipes.size());
    // Wraps the index in both directions, because % keeps the sign of a negative number in C++.
    // With 5 recipes, -1 gives (-1 + 5) % 5 = 4 and 5 gives 0. The empty check above keeps count
    // from being zero.
    const int64_t index = ((static_cast<int64_t>(c.world->recipe_index) % count) + count) % count;
    const Variant& recipe = recipes.at(static_cast<size_t>(index));
    const std::string id = engine::text_field(recipe, "id");
    const bool stairs = id == QNV21Building::STAIRS;
    const bool roof = id == QNV21Building::ROOF;
    // The placement preview of the upper stairs and the full roof prices what it would place.
    const Variant preview = c.world->get_meta("v21_preview");
    // The preview metadata is used only for stairs and roofs, and only when it carries a cost
    // object. Every other recipe, or a preview without a cost, is priced by the game from the
    // recipe itself.
    const bool previewed = (stairs || roof) && preview.is_object() && engine::field(preview, "cost").is_object();
    const std::string cost =
        QNV15UI::cost_text(c.game, previewed ? engine::field(preview, "cost") : c.game.cost(recipe));
    if (stairs) {
        return "Scară între etaje • " + cost + "\nAșază planșeul de sus înaintea scării. Golul se deschide automat.";
    }
    std::string text = engine::text_field(recipe, "name", id) + " • " + cost +
                       "\nVerde: poți plasa. Roșu: ocupat sau lipsesc resurse.";
    // The dimensions exist only in the preview, so a roof without one shows its cost and no size.
    if (roof && previewed) {
        text += format(" • %d × %d", whole(engine::float_field(preview, "width")),
                       whole(engine::float_field(preview, "length")));
    }
    return text;
}

// The attack glyph's icon id and whether it takes the red staff's tint.
std::pair<std::string, bool> attack_glyph_of(const HudContext& c) {
    // The supreme spells name their icon in their table. Other staff spells build the id from the
    // spell, so "fire" becomes "spell_fire", and a matching icon has to exist under that name.
    if (c.weapon == "staff") {
        const std::string spell = engine::text_field(c.state, "spell", "fire");
        if (QNV22Spells::SPELLS.contains(spell)) {
            return {engine::text_field(engine::field(QNV22Spells::SPELLS, spell), "icon"), false};
        }
        return {"spell_" + spell, false};
    }
    if (c.weapon == "red_staff") {
        return {engine::text_field(engine::field(QNV11Magic::SPELLS, QNV11Magic::selected(c.state)), "icon"), true};
    }
    return {c.weapon == "tnt" ? "tnt" : "attack", false};
}

// The order of the tests is the priority: form, staffs, build mode, TNT, then the weapon type. For
// a staff without a form this is only the starting caption, since frame_staff() replaces it with
// the remaining cooldown while one runs.
std::string attack_caption(const HudContext& c) {
    if (!c.form.empty()) {
        return "MUȘCĂ";
    }
    if (c.weapon == "staff" || c.weapon == "red_staff") {
        return "ATAC";
    }
    if (c.building()) {
        return "PUNE";
    }
    if (c.weapon == "tnt") {
        return "TNT • 5 s";
    }
    return c.melee() ? "ATAC" : "FOC";
}

std::string block_caption(const HudContext& c) {
    if (!c.form.empty()) {
        return "—";
    }
    return c.melee() ? "BLOC" : "ȚINTEȘTE";
}

// Shared by update_hud() and frame_status(), so the flask count on the button reads the same from
// either and follows use between full refreshes.
std::string mana_caption(const Variant& state) {
    return format("+ MANA • %d", whole(records::held(state, "mana_flask")));
}

// Brings an angle in radians into the range from -π up to, but not including, π. For 3.5 the fmod
// gives about 0.358 and the result is -2.783, the same heading taken the short way round. The
// correction for negatives is needed because fmod keeps the sign of its input.
double wrap_angle(double a) {
    a = std::fmod(a + std::numbers::pi, 2.0 * std::numbers::pi);
    if (a < 0.0) {
        a += 2.0 * std::numbers::pi;
    }
    return a - std::numbers::pi;
}

std::string direction_label(const QNWorld& world) {
    // Null when the world has no event node of this type. That case and an inactive event both use
    // the plain objective label.
    const auto* events = dynamic_cast<const QNV102Events*>(world.v102_events.get());
    if (events == nullptr || !events->active()) {
        return "OBIECTIV";
    }
    if (events->title().starts_with("TEMPORAL")) {
        return "BREȘĂ TEMPORALĂ";
    }
    if (events->title().starts_with("RIFT")) {
        return "PROVIZII RIFT";
    }
    return events->title();
}

std::string direction_line(const QNWorld& world, const QNPlayer& player) {
    const glm::vec3 from = player.global_position();
    // Without an objective the target is the player's own position, so the distance reads 0 m.
    const glm::vec3 to = world.objective_position().value_or(from);
    const double dx = to.x - from.x;
    const double dz = to.z - from.z;
    const double yaw = player.yaw;
    // Angle from the view direction to the target, where yaw 0 looks along -Z. A target straight
    // along -Z gives 0, and one along +X gives -π/2. Positive means to the left. Subtracting yaw
    // can leave the half-turn range, hence the wrap.
    const double a = wrap_angle(std::atan2(-dx, -dz) - yaw);
    // The ahead range is 0.65 rad to either side, about 37 degrees. Beyond it the sign alone picks
    // the arrow, so a target behind the player also shows left or right.
    const char* arrow = std::abs(a) < AHEAD_ANGLE ? "↑" : (a > 0.0 ? "←" : "→");
    const double degrees = yaw * 180.0 / std::numbers::pi;
    // Rounds to the nearest eighth of a turn: 100 degrees is 2.2 steps, so 2, which is V. The
    // finite check protects the integer conversion.
    const int64_t point = std::isfinite(degrees) ? static_cast<int64_t>(std::llround(degrees / 45.0)) : 0;
    // Folds any number of turns into 0 to 7, including negative ones: -45 degrees gives -1, then
    // 7, which is NE.
    const char* compass = COMPASS[((point % 8) + 8) % 8];
    return format("%s  •  %s %d m\n%s", compass, arrow, whole(std::round(std::hypot(dx, dz))),
                  direction_label(world).c_str());
}

// The story stage's own line, before any other source replaces it.
std::string stage_objective(const Game& game, int64_t stage) {
    // A stage outside the list gives an empty text, which later sources in resolve_objective() can
    // still fill.
    const Variant& lines = engine::field(game.data, "objectives");
    if (!lines.is_array() || stage < 0 || static_cast<size_t>(stage) >= lines.size()) {
        return "";
    }
    return engine::to_text(lines.at(static_cast<size_t>(stage)));
}

// Every source that may replace the objective, in order; the last non-empty one wins.
std::string chain_objective(const QNWorld& world, int64_t era) {
    // At most one era chain applies. An empty result, whether from another era or a missing quest
    // node, leaves the objective as it was, because the caller ignores empty lines.
    if (era == 3) {
        const auto* chain = dynamic_cast<const QNAncientQuest*>(world.ancient.get());
        return chain != nullptr ? chain->description() : "";
    }
    if (era == 4) {
        const auto* chain = dynamic_cast<const QNPresentQuest*>(world.present.get());
        return chain != nullptr ? chain->description() : "";
    }
    return era == 5 ? QNV26London::description() : "";
}

std::string course_objective(const engine::Node& node) {
    std::string text;
    // Captures text by reference, so each active course with something to say overwrites the one
    // before; the school course has the last word. The arguments are evaluated before the call, so
    // hud_text() runs for inactive courses too.
    const auto take = [&text](bool active, const std::string& line) {
        if (active && !line.empty()) {
            text = line;
        }
    };
    if (const auto* lava = engine::find<V23Obby>(node)) {
        take(lava->active, lava->hud_text());
    }
    if (const auto* sky = engine::find<V25Sky>(node)) {
        take(sky->active, sky->hud_text());
    }
    if (const auto* carnival = engine::find<V30Escape>(node)) {
        take(carnival->active, carnival->hud_text());
    }
    if (const auto* school = engine::find<V31School>(node)) {
        take(school->active, school->hud_text());
    }
    return text;
}

// The map key selects a single source. Maps not listed give an empty text and keep whatever
// objective was chosen earlier.
std::string map_objective(const engine::Node& node, const std::string& key) {
    if (key == "nexus") {
        return QNV39HUD::objective();
    }
    if (key == "mission") {
        return QNV43Mission::objective();
    }
    if (key == "prison") {
        const auto* prison = engine::find<V55Escape>(node);
        return prison != nullptr ? prison->objective_text() : "";
    }
    if (key == "flood") {
        const auto* flood = engine::find<V52Flood>(node);
        return flood != nullptr ? flood->objective_text() : "";
    }
    return "";
}

} // namespace

void QNUI::_process(double delta) {
    update_frame(delta);
}

void QNUI::update_frame(double delta) {
    // During a rift transition the whole pass is skipped, so the toast and flash clocks stand
    // still too and resume afterwards.
    if (const auto* rifts = engine::find<V47Rifts>(*this); rifts != nullptr && rifts->transition_in_progress) {
        return;
    }
    QNV28Movement::hud(*this);
    show_tooltip(control_named(*this, "map"), QNV27Arena::active() ? "ARENĂ" : "HARTĂ");
    QNV27Storage::refresh(*this);
    // Toast and flash are handled above the pause check, so they keep running out while the game
    // is paused or has not started.
    toast_time = std::max(0.0, toast_time - delta);
    if (engine::Label* line = toast.get()) {
        line->set_visible(toast_time > 0.0);
        line->modulate.a = static_cast<float>(std::min(1.0, toast_time));
    }
    if (engine::ColorRect* cover = flash.get()) {
        cover->color.a = static_cast<float>(std::max(0.0, cover->color.a - FLASH_FADE_PER_SECOND * delta));
    }
    Game* g = game();
    // Everything below needs a running game and a built HUD. frame_status() and frame_staff()
    // dereference game() without a check of their own and rely on this test.
    if (g == nullptr || !g->started || g->paused || !hud) {
        return;
    }
    const HudContext c = context_of(*g);
    // Runs every frame while the button is held, not once per press. Build mode is left out, since
    // the same button places pieces there.
    if (attack_held && !c.building() && c.player != nullptr) {
        c.player->attack();
    }
    frame_prompt(c.world);
    frame_status(delta);
    if (c.world != nullptr && c.player != nullptr) {
        QNUI::show_text(direction.get(), direction_line(*c.world, *c.player));
    }
    refresh_objective();
}

// Writes the prompt text and the caption of the interact button from the nearest thing the world
// has found. Showing or hiding the prompt is left to update_hud().
void QNUI::frame_prompt(QNWorld* w) {
    if (w == nullptr) {
        return;
    }
    const std::string type = engine::text_field(w->nearest, "type");
    std::string text = engine::text_field(w->nearest, "text");
    std::string caption = type == "rift" ? "FALIE" : "ACȚIUNE";
    const auto* mounts = dynamic_cast<const QNV26Mounts*>(w->v26_mounts.get());
    // Riding replaces the caption, even the rift one, but the text only when nothing nearby
    // supplies its own. At a delivery stop the button delivers instead of dismounting.
    if (mounts != nullptr && mounts->riding()) {
        if (text.empty()) {
            text = "Coboară de pe cal • E / ACȚIUNE";
        }
        caption = type == "v26_london_stop" ? "LIVREAZĂ" : "COBOARĂ";
    }
    QNUI::show_text(prompt.get(), text);
    if (engine::Button* press = interact_button.get()) {
        QNUI::show_text(press, caption);
        press->add_theme_font_size_override("font_size", 14);
    }
}

void QNUI::frame_status(double delta) {
    // Builds a fresh context, because update_frame() may have called attack() after making its
    // own.
    const HudContext c = context_of(*game());
    if (c.player != nullptr) {
        set_range(stamina_bar.get(), c.game.max_stamina(), c.player->stamina);
        tint(block_button.get(), c.player->blocking || c.player->aiming ? ACTIVE_TINT : UNTINTED);
        tint(control_named(*this, "sprint"), c.player->sprinting ? ACTIVE_TINT : UNTINTED);
    }
    const double mana = c.mana();
    // Compares with the previous frame, so it must run before mana_previous is overwritten. Going
    // from 80 to 64.5 is a drop of 15.5, shown as 16 after rounding up. Another cast during the
    // display replaces the number and restarts the clock; the two are not added.
    if (mana_previous - mana > MANA_DROP_THRESHOLD) {
        mana_spent = std::ceil(mana_previous - mana);
        mana_change_clock = MANA_SPENT_SECONDS;
    }
    mana_previous = mana;
    mana_change_clock = std::max(0.0, mana_change_clock - delta);
    // While the spent amount is displayed it takes precedence over the "+" for a nearby spring.
    const bool spent = mana_change_clock > 0.0;
    const auto* staff = c.player != nullptr ? c.player->magic.get() : nullptr;
    std::string suffix;
    if (spent) {
        suffix = format(" −%d", whole(mana_spent));
    } else if (staff != nullptr && staff->near_spring) {
        suffix = " +";
    }
    set_range(mana_bar.get(), 100.0, mana);
    QNUI::show_text(mana_label.get(), format("%d / 100 MANA", whole(mana)) + suffix);
    tint(mana_label.get(), spent ? MANA_SPENT_TINT : UNTINTED);
    QNUI::show_text(control_named(*this, "mana"), mana_caption(c.state));
    frame_staff(c.player);
    const double health = engine::float_field(c.state, "hp", 100.0);
    // Chosen from the saved health every frame; the length of the bar itself is set in
    // update_hud().
    set_fill(hp.get(), health < LOW_HEALTH_SHARE * c.game.max_hp() ? LOW_HEALTH_FILL : HEALTH_FILL);
}

void QNUI::frame_staff(QNPlayer* p) {
    const HudContext c = context_of(*game());
    engine::Button* press = attack_button.get();
    if (press == nullptr) {
        return;
    }
    // A form bites whatever it holds: its caption stays.
    const bool staff = c.weapon == "staff" && c.form.empty();
    const bool red = c.weapon == "red_staff" && c.form.empty();
    if (!staff && !red) {
        // Clears the dimming a staff may have left on the button after a weapon change or on
        // taking a form. The caption is left as update_hud() wrote it.
        tint(press, UNTINTED);
        return;
    }
    double cooldown = 0.0;
    double cost = 0.0;
    if (staff) {
        const std::string spell = engine::text_field(c.state, "spell", "fire");
        // Supreme spells keep their cooldowns in V22Magic, while the other staff spells keep
        // theirs on the player's caster. Without the node or the caster the spell counts as ready.
        if (QNV22Spells::SPELLS.contains(spell)) {
            const auto* magic = engine::find<V22Magic>(*this);
            cooldown = magic != nullptr ? magic->hud_cooldown(spell) : 0.0;
        } else if (const auto* caster = p != nullptr ? p->magic.get() : nullptr) {
            const auto at = caster->cooldowns.find(spell);
            // A spell with no entry in the map has no cooldown running.
            cooldown = at != caster->cooldowns.end() ? at->second : 0.0;
        }
        const Variant* row = staff_spell(spell);
        cost = row != nullptr ? engine::float_field(*row, "cost") : 0.0;
    } else {
        const std::string spell = QNV11Magic::selected(c.state);
        if (const auto* caster = p != nullptr ? p->red_magic.get() : nullptr) {
            const auto at = caster->cooldowns.find(spell);
            cooldown = at != caster->cooldowns.end() ? at->second : 0.0;
        }
        cost = engine::float_field(engine::field(QNV11Magic::SPELLS, spell), "cost");
    }
    // Shows the time left with one decimal, so 2.34 reads "2.3 s", and returns to the attack
    // caption once it reaches zero.
    QNUI::show_text(press, cooldown > 0.0 ? format("%.1f s", cooldown) : std::string("ATAC"));
    // Strictly less, so mana equal to the cost is enough: 25 mana covers a cost of 25, while 24.9
    // dims the button.
    const bool short_of_mana = c.mana() < cost;
    if (staff) {
        tint(press, short_of_mana ? engine::Color{1.0f, 1.0f, 1.0f, DIMMED_ALPHA} : UNTINTED);
    } else {
        // The red staff is tinted during its cooldown as well as when mana is short; the classic
        // staff dims for mana only.
        tint(press, cooldown > 0.0 || short_of_mana ? RED_COOLING_TINT : UNTINTED);
    }
}

// Rewrites the readouts from the saved state. Unlike update_frame() it does not look at started or
// paused, so it also works behind a menu, but it needs the game, the HUD and the status panel to
// exist.
void QNUI::update_hud() {
    Game* g = game();
    if (g == nullptr || !hud || !status_panel) {
        return;
    }
    const HudContext c = context_of(*g);
    if (engine::TextureRect* icon = weapon_icon.get()) {
        icon->set_texture(icon_texture(c.weapon));
    }
    QNUI::show_text(weapon_label.get(), weapon_line(c));
    QNUI::show_text(era.get(), era_line(*this, c));
    const int64_t level = engine::int_field(c.state, "level", 1);
    const double health = engine::float_field(c.state, "hp", 100.0);
    QNUI::show_text(stats.get(), format("NIVEL %d   •   %d / %d HP", whole(static_cast<double>(level)), whole(health),
                                        whole(g->max_hp())));
    const auto* network = engine::find<V7Network>(*this);
    const auto* ledger = engine::find<V9World>(*this);
    // The ping appears only with an active network and a world ledger; otherwise the empty string
    // clears an old value.
    show_tooltip(stats.get(), network != nullptr && network->active() && ledger != nullptr
                                  ? format("%d ms", whole(ledger->ping_ms))
                                  : std::string());
    set_range(hp.get(), g->max_hp(), health);
    // No further level exists to measure against, so the bar is pinned full at 1 of 1.
    if (level >= QNV47Progress::MAX_LEVEL) {
        set_range(xp.get(), 1.0, 1.0);
        show_tooltip(xp.get(), "MAX LEVEL");
    } else {
        // At least 1, so the bar never gets an empty range.
        const int64_t required = std::max<int64_t>(1, QNV47Progress::required(level));
        const int64_t within = QNV47Progress::within(c.state);
        set_range(xp.get(), static_cast<double>(required), static_cast<double>(within));
        show_tooltip(xp.get(),
                     format("XP %d / %d", whole(static_cast<double>(within)), whole(static_cast<double>(required))));
    }
    QNUI::show_text(resources.get(), resource_line(c.state));
    QNUI::show_text(event_text.get(), event_line(c.state));
    // The build bar and the prompt swap places: one is visible exactly when the other is not.
    if (engine::Panel* bar = build_bar.get()) {
        bar->set_visible(c.building());
    }
    if (engine::Label* line = prompt.get()) {
        line->set_visible(!c.building());
    }
    QNUI::show_text(attack_button.get(), attack_caption(c));
    QNUI::show_text(block_button.get(), block_caption(c));
    QNUI::show_text(control_named(*this, "mana"), mana_caption(c.state));
    update_attack_glyph();
    // Reload needs a weapon with an ammunition type and no active form, since a form attacks
    // without the weapon.
    update_touch_buttons(!c.ammo().empty() && c.form.empty(), c.melee());
    if (c.building()) {
        QNUI::show_text(build_text.get(), build_line(c));
    }
    refresh_objective();
}

// Stores the icon id and tint in the members even when the button or its glyph is absent. The
// selector is refreshed last, after both are up to date. Needs a non-null game().
void QNUI::update_attack_glyph() {
    const auto [id, red] = attack_glyph_of(context_of(*game()));
    attack_glyph = id;
    attack_glyph_tint = red ? RED_GLYPH_TINT : UNTINTED;
    std::shared_ptr<engine::Texture2D> texture = icon_texture(id);
    engine::Button* press = attack_button.get();
    if (auto* glyph =
            press != nullptr ? dynamic_cast<engine::TextureRect*>(press->find_child("Glyph", false)) : nullptr) {
        glyph->set_texture(texture);
        glyph->modulate = attack_glyph_tint;
    }
    if (QNV62SpellSelector* selector = spell_selector.get()) {
        selector->refresh();
    }
}

void QNUI::update_touch_buttons(bool ammunition, bool melee) {
    // Without a platform node the HUD counts as non-touch, and both buttons stay hidden.
    const auto* platform = engine::find<V73Platform>(*this);
    const bool touch = platform != nullptr && platform->touch_hud_enabled();
    if (engine::Button* reload = control_named(*this, "reload")) {
        reload->set_visible(touch && ammunition);
    }
    if (engine::Button* heavy = control_named(*this, "heavy")) {
        heavy->set_visible(touch && melee);
    }
}

// There is one toast line and no queue: a new notice replaces the current one and restarts the
// full time. Without the label the notice is dropped.
void QNUI::notify(const std::string& text, const std::string& colour) {
    engine::Label* line = toast.get();
    if (line == nullptr) {
        return;
    }
    QNUI::show_text(line, text);
    line->add_theme_color_override("font_color", engine::Color::hex(colour));
    toast_time = TOAST_SECONDS;
    // Restores opacity and visibility at once, since the previous notice may have been half faded
    // or hidden and update_frame() would correct that only on its next pass.
    line->modulate.a = 1.0f;
    line->show();
}

void QNUI::damage_flash() {
    if (engine::ColorRect* cover = flash.get()) {
        // Sets the alpha instead of adding to it, so rapid hits restart the flash and never build
        // up to an opaque screen.
        cover->color = {0.9f, 0.08f, 0.04f, 0.23f};
    }
}

// Starts from the story stage and lets each later source overwrite it, so the order of the calls
// is the priority. Moving a line changes which objective the player sees when several apply.
std::string QNUI::resolve_objective() {
    Game* g = game();
    if (g == nullptr) {
        return "";
    }
    const Variant& s = g->state;
    const int64_t stage = engine::int_field(s, "stage");
    const int64_t era_index = engine::int_field(s, "era");
    QNWorld* w = world();
    std::string text = stage_objective(*g, stage);
    // An empty line leaves the earlier choice in place, so a source withdraws simply by returning
    // nothing.
    const auto take = [&text](const std::string& line) {
        if (!line.empty()) {
            text = line;
        }
    };
    // Stage 1 replaces its fixed line with a live checklist; placing the foundation changes its ○
    // to ✓ on the next refresh.
    if (stage == 1) {
        const Variant& flags = engine::field(s, "flags");
        text = format("Construiește: Fundație %s • Perete %s", engine::bool_field(flags, "foundation") ? "✓" : "○",
                      engine::bool_field(flags, "wall") ? "✓" : "○");
    }
    const auto* coast = w != nullptr ? dynamic_cast<const QNAdventure*>(w->adventure.get()) : nullptr;
    if (era_index < 3 && coast != nullptr && engine::bool_field(engine::field(s, "adventure"), "tracked")) {
        text = coast->stage_text();
    }
    if (era_index == 1 && !QNEconomy::portal_ready(s)) {
        const int64_t seal = QNEconomy::active_quest(s);
        const Variant& steps = engine::field(engine::field(s, "v8"), "quest_steps");
        // The bounds are checked before the step is read. A quest still at step 0 does not take
        // over the objective.
        if (seal >= 0 && steps.is_array() && static_cast<size_t>(seal) < steps.size() &&
            engine::to_int(steps.at(static_cast<size_t>(seal))) > 0) {
            take(QNEconomy::quest_description(*g, seal));
        }
    }
    if (w != nullptr) {
        take(chain_objective(*w, era_index));
    }
    // The saved value is limited to -1 up to the last chain, with -1 meaning none tracked. A
    // tracked chain counts only in the era its giver belongs to, so it gives way while the player
    // is elsewhere.
    if (const int64_t chain = engine::clamped_int(engine::field(s, "v15_tracking"), -1, QNV15Quests::CHAINS - 1, -1);
        chain >= 0 && QNV15Quests::people()[static_cast<size_t>(chain)].era == era_index) {
        take(QNV15Quests::text(*g, chain));
    }
    take(QNV29Quests::description());
    take(QNV18Content::tracked_text(*g));
    take(QNV29Quests::description());
    take(QNV30Quests::description());
    if (const auto* events = w != nullptr ? dynamic_cast<const QNV102Events*>(w->v102_events.get()) : nullptr;
        events != nullptr && events->active()) {
        take(events->title());
    }
    // Courses and then special maps come last, so they override story, tracked quests and events
    // while the player is in them.
    take(course_objective(*this));
    if (w != nullptr) {
        take(map_objective(*this, w->map_key));
    }
    return text;
}

// Called every frame by update_frame() and at the end of update_hud(), so quest changes show up
// without any notification.
void QNUI::refresh_objective() {
    if (engine::Label* line = objective.get()) {
        QNUI::show_text(line, resolve_objective());
    }
}
