// QNUI — the title hand-off, the new-adventure confirmation, pause, settings, language, credits and the
// player-name editor.
#include "game/ui/ui.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/scene_tree.h"
#include "engine/text/font.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v32_profile.h"
#include "game/core/v73_platform.h"
#include "game/core/v78_saves.h"
#include "game/courses/v27_arena_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/items/v151_progress.h"
#include "game/online/v33_hud_standin.h"
#include "game/online/v34_hud_standin.h"
#include "game/player/player.h"
#include "game/server_ops/v43_release.h"
#include "game/server_ops/v67_release.h"
#include "game/server_ops/v73_compliance_standin.h"
#include "game/ui/v15_character.h"
#include "game/ui/v16_ui.h"
#include "game/ui/v46_release_ui_standin.h"
#include "game/ui/v78_ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

constexpr const char* ACADEMY_NOTICE = "ACADEMIA: Ilar (−30, 31) te învață magia • Izvor mov: mana • Rotire automată";
constexpr const char* NAME_REFUSED = "Introdu un nume; verifică dacă salvarea este disponibilă.";
constexpr const char* CONTROLS_HELP =
    "TELEFON\nJoystick stânga: deplasare. Glisează în zona liberă dreapta: cameră.\nȚine ATAC pentru atac repetat. "
    "ACȚIUNE: culege / vorbește / traversează.\n\nPC: WASD, Shift, Space, E, clic stânga, Q eschivă, B construire,\nR "
    "rotește, X demontează, F fructe, I rucsac, K skills, Esc pauză.\nȚine clic dreapta pentru cameră.\nC ținut: "
    "bloc. V: atac puternic. Tab: schimbă arma.\nGamepad: stick-uri, A salt, X atac, Y acțiune, B eschivă.\n\nV7: "
    "glisează pe FOC pentru a ținti în timpul tragerii. Joystick lateral + ESCHIVĂ = salt lateral; alergare înainte "
    "+ ESCHIVĂ = alunecare. SALT apoi ATAC = lovitură aeriană. BLOC cu armă la distanță = țintire precisă. Glisarea "
    "camerei țintește sus/jos.";

// Shown beside each code of Localization::LANGUAGES, in the same order.
constexpr std::array<const char*, Localization::LANGUAGES.size()> LANGUAGE_CAPTIONS{
    "English — Default", "Español", "Français", "Deutsch", "Русский", "Română", "Português", "简体中文（普通话）"};

constexpr glm::vec2 PAUSE_ROW{400.0f, 53.0f};
constexpr glm::vec2 SETTINGS_ROW{500.0f, 53.0f};

// Shows parts as user text: {"user": ...} parts are never translated.
void show_user_text(engine::Node* node, const Variant& parts) {
    // Without a Localization the node simply keeps the caption it was created with.
    if (Localization* localization = engine::find<Localization>()) {
        localization->user_text(node, parts);
    }
}

std::string on_off(bool on, const char* yes, const char* no) {
    return on ? yes : no;
}

// The tree's quality profile, the one the world's quality controller runs.
int active_profile(const QNWorld* w) {
    // Prefers the tree the world belongs to and falls back on the current one when there is no
    // world. With no tree at all the balanced profile is reported, so callers get a usable value
    // either way.
    const engine::SceneTree* tree = w != nullptr ? w->get_tree() : engine::SceneTree::current();
    return tree != nullptr ? QNV151Performance::current(*tree) : QNV151Performance::BALANCED;
}

// The recent frame rate from the quality controller's 90th-percentile frame time; 0 while nothing is measured.
long recent_fps(const QNWorld* w) {
    const auto* controller = w != nullptr ? dynamic_cast<const QNV151Performance*>(w->v151_perf.get()) : nullptr;
    if (controller == nullptr) {
        return 0;
    }
    // The 90th percentile is a time that about nine frames in ten do not exceed, so the rate
    // derived from it reflects the slower frames. A p90 of 25 ms gives 1000 / 25 = 40.
    const double p90 = controller->frame_p90_ms;
    if (!std::isfinite(p90) || p90 <= 0.0) {
        return 0;
    }
    // The cap keeps a tiny frame time from producing an absurd number: 0.001 ms would be 1000000
    // and is reported as 10000.
    return std::lround(std::min(1000.0 / p90, 10000.0));
}

int fps_limit(const Variant& settings) {
    // Reduces whatever is stored to the two limits on offer: 45 reads as 30, 144 as 60, and a
    // missing value as 30. The caption and the toggle both go through here, so they agree.
    return engine::int_field(settings, "fps", 30) >= 60 ? 60 : 30;
}

double control_scale(const Variant& settings) {
    const double scale = engine::float_field(settings, "control_scale", 1.0);
    // NaN and infinity are turned into 1.0 before clamping, since clamp would let NaN through.
    return std::isfinite(scale) ? std::clamp(scale, 0.0, 10.0) : 1.0;
}

} // namespace

std::string QNUI::version_line() {
    return std::string("Version — ") + QNV43Release::VERSION_NAME;
}

void QNUI::show_title() {
    QNV16UI::title_screen(*this);
}

// Switches from the title surface to the playing HUD. begin_new_adventure calls it once the new
// game exists, because the mana baseline, the layout and the notice are taken from the state
// loaded at that moment.
void QNUI::start_play() {
    if (engine::Control* surface = title.get()) {
        // The deletion is deferred, so the surface is also hidden to vanish at once. Both calls
        // need the reference and therefore come before the resets below.
        surface->queue_free();
        surface->hide();
    }
    title.reset();
    title_panel.reset();
    if (engine::Control* layer = hud.get()) {
        layer->show();
    }
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    auto* rifts = get_tree()->find<V47Rifts>();
    // Play normally starts unpaused, but a rift transition under way keeps the game paused.
    g->paused = rifts != nullptr && rifts->transition_in_progress;
    // A loaded adventure brings its own interface settings, and its mana is no spending.
    layout_hud();
    // The baseline is set before update_hud runs, with 100 standing in when the state has no mana.
    mana_previous = engine::float_field(g->state, "mana", 100.0);
    mana_change_clock = 0.0;
    update_hud();
    // The academy hint is for the very beginning: both the stage and the era must still be 0.
    if (engine::int_field(g->state, "stage") == 0 && eras::current(g->state) == 0) {
        g->say(ACADEMY_NOTICE, "88e7dc");
    }
}

bool QNUI::begin_new_adventure() {
    Game* g = game();
    // When new_game refuses, nothing has been closed yet, so the confirmation and the title stay
    // as they were and the caller gets false.
    if (g == nullptr || !g->new_game()) {
        return false;
    }
    // The confirmation is cleared first, so that this cannot take away what the character choice
    // puts up at the end.
    clear_modal();
    start_play();
    show_character_choice();
    return true;
}

void QNUI::confirm_new() {
    open_modal("O nouă aventură?", "A new adventure uses a free save slot. Existing progress is kept.", "new");
    // The result is dropped on purpose of the flow: a failed start leaves this dialog open, and
    // the player can press again or keep the old progress.
    button(
        body.get(), "ÎNCEPE O AVENTURĂ NOUĂ", [this] { begin_new_adventure(); }, PAUSE_ROW, true);
    button(
        body.get(), "PĂSTREAZĂ PROGRESUL", [this] { clear_modal(); }, PAUSE_ROW);
}

void QNUI::show_pause() {
    Game* g = game();
    // There is nothing to pause before an adventure has started, so the request is ignored on the
    // title screen.
    if (g == nullptr || !g->started) {
        return;
    }
    open_modal("Aventura este în pauză", version_line() + " • " + AUTHOR_CREDIT, "pause");
    add_pause_rows();
}

// Fills the body that show_pause has just opened. Handlers run later than this method, so they
// look up the game, player or world again when pressed and do nothing with one that has gone,
// instead of keeping the pointers fetched here.
void QNUI::add_pause_rows() {
    engine::Node* rows = body.get();
    Game* g = game();
    if (rows == nullptr || g == nullptr) {
        return;
    }
    button(
        rows, "CONTINUĂ", [this] { clear_modal(); }, {400.0f, 58.0f}, true);
    button(
        rows, "RETURN TO NEXUS",
        [this] {
            // The menu is closed before the move to the nexus begins, so no pause rows are left
            // over from the place being left.
            clear_modal();
            if (Game* game_now = game()) {
                QNV32Profile::return_to_nexus(*game_now);
            }
        },
        {400.0f, 56.0f}, true);
    QNV78UI::online_button(*this, rows, [this] { QNV78UI::play(*this); });
    // Checked while the menu is built: an arena that starts or ends later changes these rows only
    // when the menu is opened again.
    if (QNV27Arena::active()) {
        QNV27Arena::buttons(*this, rows);
    }
    button(rows, "SAVE SLOTS",
           [this] {
               if (auto* saves = get_tree()->find<QNV78Saves>()) {
                   saves->menu();
               }
           },
           {450.0f, 53.0f});
    button(
        rows, "SALVEAZĂ",
        [this] {
            if (Game* game_now = game()) {
                game_now->save_game(true);
            }
        },
        PAUSE_ROW);
    button(
        rows, "REÎNCARCĂ SALVAREA",
        [this] {
            // A successful load replaces the interface settings, so the HUD is laid out again.
            // After a failed load the old layout still fits and is kept, though the menu has
            // closed either way.
            clear_modal();
            if (Game* game_now = game(); game_now != nullptr && game_now->load_game()) {
                layout_hud();
            }
        },
        PAUSE_ROW);
    button(
        rows, "PERSONAJ • HAINE • ACHIEVEMENTS", [this] { QNV15UI::character(*this); }, PAUSE_ROW);
    button(
        rows, "ARSENAL ȘI PERSONAJ", [this] { show_arsenal(); }, PAUSE_ROW);
    engine::Button* name_row = button(
        rows, "NUME JUCĂTOR: " + g->player_name, [this] { show_player_name(); }, PAUSE_ROW);
    // Replaces the joined caption with two parts: the fixed words can be translated, while the
    // player's name is shown exactly as entered. Without this, a name that happens to match a
    // translatable text could be altered.
    show_user_text(name_row, Variant::array({Variant{{"text", "NUME JUCĂTOR: "}}, Variant{{"user", g->player_name}}}));
    button(
        rows, "HARTĂ ȘI EXPLORARE", [this] { show_map(); }, PAUSE_ROW);
    button(
        rows, "JURNAL ȘI MISIUNI", [this] { show_journal(); }, PAUSE_ROW);
    button(
        rows, "PARTY / CHAT", [] { QNV33HUD::menu(); }, PAUSE_ROW);
    button(rows, "TRADE / CONTRACTS", [] { QNV34HUD::menu(); }, {400.0f, 48.0f});
    button(
        rows, "PERFORMANCE MONITOR", [this] { get_tree()->service<V67Release>().monitor(*this); }, PAUSE_ROW);
    button(
        rows, "UNIVERSITATEA ASTRALĂ", [this] { show_university(); }, PAUSE_ROW);
    button(
        rows, "COMPANIONI", [this] { show_companions(); }, PAUSE_ROW);
    button(
        rows, "APTITUDINI", [this] { show_skills(); }, PAUSE_ROW);
    button(
        rows, "IEȘIRE DIN BLOCAJ",
        [this] {
            // With no player the button merely closes the menu.
            if (QNPlayer* explorer = player()) {
                explorer->recover_from_void();
            }
            clear_modal();
        },
        PAUSE_ROW);
    button(
        rows, "REAPARI ÎN CENTRUL HĂRȚII",
        [this] {
            QNWorld* w = world();
            // Same pattern as the row above: the reset needs a world with a progress node, and the
            // menu closes whether or not one was found.
            if (auto* progress = w != nullptr ? dynamic_cast<QNV151Progress*>(w->v151.get()) : nullptr) {
                progress->reset_center();
            }
            clear_modal();
        },
        PAUSE_ROW);
    button(
        rows, "SETĂRI ȘI CONTROALE", [this] { show_settings(); }, PAUSE_ROW);
    button(
        rows, "AUTOR ȘI MATERIALE", [this] { show_credits(); }, PAUSE_ROW);
    button(
        rows, "MENIUL PRINCIPAL", [this] { get_tree()->service<V67Release>().exit_to_main_menu(); }, PAUSE_ROW);
}

void QNUI::toggle_pause() {
    // Closes whichever modal is open, not just the pause menu. Pressing it inside settings
    // therefore goes straight back to the game, without a stop at the pause rows.
    if (modal) {
        clear_modal();
    } else {
        show_pause();
    }
}

// Common path of the setting toggles: apply the change, write it out if asked, then reopen the
// settings so that the captions are built from the new values. With save false the change lives in
// memory until some later save.
void QNUI::change_setting(const std::function<void(Game&)>& change, bool save) {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    change(*g);
    if (save) {
        // Saving follows the change, otherwise the old value would be written.
        g->save_game(false);
    }
    show_settings();
}

void QNUI::show_settings() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    // The toggles write by key into this value, so anything that is not an object is replaced by
    // the defaults before the rows are built.
    if (!g->settings.is_object()) {
        g->settings = Game::default_settings();
    }
    open_modal("Setări", "Schimbările se păstrează când salvezi progresul.", "settings");
    add_settings_rows(*g);
}

void QNUI::add_settings_rows(Game& g) {
    engine::Node* rows = body.get();
    if (rows == nullptr) {
        return;
    }
    // A reference to the live settings, used just for building captions. The handlers read the
    // settings again from the game they are given.
    const Variant& s = g.settings;
    button(
        rows, "LIMBĂ", [this] { show_language(); }, SETTINGS_ROW);
    button(
        rows, "MUZICĂ: " + on_off(engine::bool_field(s, "music", true), "PORNITĂ", "OPRITĂ"),
        [this] {
            change_setting(
                [](Game& game_now) {
                    // A missing entry counts as on, here and in the caption, so the first press
                    // turns the music off. The two defaults must stay equal, or the button would
                    // seem to do nothing on its first press.
                    const bool music = !engine::bool_field(game_now.settings, "music", true);
                    game_now.settings["music"] = music;
                    // The flag alone is not enough for a track already playing, so playback is
                    // started or stopped in the same step.
                    if (music) {
                        game_now.start_music();
                    } else if (engine::AudioPlayer* track = game_now.music.get()) {
                        track->stop();
                    }
                },
                false);
        },
        SETTINGS_ROW);
    button(
        rows, "Release information", [this] { QNV46ReleaseUI::info(*this); }, SETTINGS_ROW);
    button(
        rows, "ACCOUNT / DATA", [this] { V73Compliance::open(*this); }, SETTINGS_ROW);
    button(
        rows, "EFECTE SONORE: " + on_off(engine::bool_field(s, "sfx", true), "PORNITE", "OPRITE"),
        [this] {
            change_setting(
                [](Game& game_now) { game_now.settings["sfx"] = !engine::bool_field(game_now.settings, "sfx", true); },
                false);
        },
        SETTINGS_ROW);
    label(rows, "Încărcare pe sectoare: distanța, decorurile, umbrele și rezoluția se adaptează telefonului.", 16,
          MUTED);
    button(
        rows, "OPTIMIZARE AUTOMATĂ: " + on_off(engine::bool_field(s, "auto_quality", true), "PORNITĂ", "OPRITĂ"),
        [this] {
            change_setting(
                [this](Game& game_now) {
                    // The flag is stored before apply_quality is called, so the world is refreshed
                    // with the new choice in place.
                    game_now.settings["auto_quality"] = !engine::bool_field(game_now.settings, "auto_quality", true);
                    if (QNWorld* w = world()) {
                        w->apply_quality();
                    }
                },
                true);
        },
        SETTINGS_ROW);
    QNWorld* w = world();
    label(rows,
          std::string("Profil activ: ") + QNV151Performance::NAMES.at(static_cast<size_t>(active_profile(w))) +
              " • țintă 30 FPS. Detaliile și distanța de încărcare se adaptează telefonului.",
          16, MUTED);
    // The row is left out when the rate is 0. That covers a missing controller and an unusable
    // measurement, and also frames so slow that the rate rounds to nothing: at 2500 ms, 0.4
    // becomes 0.
    if (const long fps = recent_fps(w); fps > 0) {
        char line[96];
        std::snprintf(line, sizeof line, "Ritm recent în joc: aproximativ %ld FPS", fps);
        label(rows, line, 16, MUTED);
    }
    // Indexed by the quality level, so the order must follow the levels 0 to 2. The clamp below
    // keeps the lookup in range.
    static constexpr std::array<const char*, 3> QUALITY{"ECONOMICĂ", "ECHILIBRATĂ", "DETALIATĂ"};
    // Read as the world applies it, so a level far out of range shows the one in use.
    const auto quality = static_cast<size_t>(engine::clamped_int(engine::field(s, "quality"), 0, 2, 1));
    button(
        rows, std::string("GRAFICĂ: ") + QUALITY.at(quality),
        [this, quality] {
            change_setting(
                [this, quality](Game& game_now) {
                    // Choosing a level by hand switches automatic quality off, so that the two do
                    // not compete.
                    game_now.settings["auto_quality"] = false;
                    // Steps on from the level that was displayed, not from the raw stored one, and
                    // wraps around: 0, 1, 2, then (2 + 1) % 3 = 0.
                    game_now.settings["quality"] = static_cast<int64_t>((quality + 1) % 3);
                    if (QNWorld* world_now = world()) {
                        world_now->apply_quality();
                    }
                },
                false);
        },
        SETTINGS_ROW);
    label(rows, "ORIENTARE AUTOMATĂ • rotește telefonul pentru vertical / orizontal.", 16, MUTED);
    button(
        rows, "LIMITĂ FPS: " + std::to_string(fps_limit(s)),
        [this] {
            change_setting(
                [](Game& game_now) {
                    // Flips between the two limits using the normalised value, so a stored 45
                    // counts as 30 and becomes 60. Like a manual graphics level, a manual limit
                    // turns automatic quality off.
                    const int fps = fps_limit(game_now.settings) == 30 ? 60 : 30;
                    game_now.settings["auto_quality"] = false;
                    game_now.settings["fps"] = fps;
                    // Applied to the tree immediately, so the new limit does not wait for a
                    // restart or a reload.
                    game_now.get_tree()->set_max_fps(fps);
                },
                true);
        },
        SETTINGS_ROW);
    button(
        rows, "INTERFAȚĂ: " + on_off(engine::bool_field(s, "compact", true), "COMPACTĂ", "DETALIATĂ"),
        [this] {
            change_setting(
                [this](Game& game_now) {
                    // layout_hud follows the write because the HUD has to be rearranged for the
                    // new mode.
                    game_now.settings["compact"] = !engine::bool_field(game_now.settings, "compact", true);
                    layout_hud();
                },
                true);
        },
        SETTINGS_ROW);
    // Rounding matters here: 1.15 * 100 lands just under 115 in floating point, and plain
    // truncation would show 114%.
    button(
        rows, "BUTOANE: " + std::to_string(std::lround(control_scale(s) * 100.0)) + "%",
        [this] {
            change_setting(
                [this](Game& game_now) {
                    // Two sizes alternate, with 1.1 as the dividing line between them. 1.0 goes to
                    // 1.15 and 1.15 back to 1.0, while other stored scales join the cycle: 0.5
                    // becomes 1.15 and 2.0 becomes 1.0.
                    game_now.settings["control_scale"] = control_scale(game_now.settings) < 1.1 ? 1.15 : 1.0;
                    layout_hud();
                },
                true);
        },
        SETTINGS_ROW);
    engine::Label* help = label(rows, CONTROLS_HELP, 18, MUTED);
    help->set_autowrap_mode(engine::AutowrapMode::WordSmart);
}

void QNUI::show_language() {
    open_modal("LIMBĂ", "English • Español • Français • Deutsch • Русский • Română • Português • 简体中文", "language");
    Localization* localization = engine::find<Localization>();
    // With no Localization the list marks the entry whose code is "en".
    const std::string current = localization != nullptr ? localization->locale : "en";
    // Codes and captions are paired by index, so a language added or moved in one array must be
    // changed in the other as well.
    for (size_t i = 0; i < Localization::LANGUAGES.size(); ++i) {
        const std::string code = Localization::LANGUAGES.at(i);
        const bool chosen = code == current;
        const std::string caption = std::string(LANGUAGE_CAPTIONS.at(i)) + (chosen ? " ✓" : "");
        // The active language is marked twice, by the tick in its caption and by the last
        // argument, which is true for that button alone.
        engine::Button* choice = button(
            body.get(), caption,
            [this, code] {
                // The current language again changes nothing and only redraws the list.
                if (Localization* now = engine::find<Localization>()) {
                    now->set_locale(code);
                }
                show_language();
            },
            {400.0f, 50.0f}, chosen);
        // The whole caption is passed as user text, so each language keeps its own name whichever
        // locale is active.
        show_user_text(choice, Variant::array({Variant{{"user", caption}}}));
    }
}

void QNUI::show_credits() {
    open_modal(version_line(), AUTHOR_CREDIT, "credits");
}

void QNUI::show_player_name() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    open_modal("Numele jucătorului", "Numele tău în aventură și în sesiunile online.", "player_name");
    engine::Node* rows = body.get();
    auto* field = rows->add_new<engine::LineEdit>("PlayerNameInput");
    // The same limit is handed to the screen keyboard further down. The hint under the field
    // spells the number out in words, so it has to be edited along with the constant.
    field->max_length = PLAYER_NAME_LENGTH;
    field->set_custom_minimum_size({360.0f, 60.0f});
    field->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    // The default name is shown as an empty field, which lets the placeholder appear and saves the
    // player from deleting it first.
    field->set_text(g->player_name == DEFAULT_PLAYER_NAME ? "" : g->player_name);
    if (Localization* localization = engine::find<Localization>()) {
        // Going through Localization lets the placeholder be translated; the plain call below is
        // the fallback when there is none.
        localization->set_field(field, "placeholder_text", "Exemplu: Orvin");
    } else {
        field->set_placeholder("Exemplu: Orvin");
    }
    // The handlers hold this reference instead of the raw pointer and test it on use, so a press
    // that arrives after the field is gone does nothing.
    engine::NodeRef<engine::LineEdit> input(field);
    // Submitting from the keyboard takes the same route as the save button. The connection is tied
    // to the field's life, so it does not outlast it.
    field->text_submitted.connect(field->life(), [this](const std::string& text) { save_player_name(text); });
    label(rows, "Maximum 20 de caractere. Poți folosi diacritice.", 20, MUTED);
    auto* actions = rows->add_new<engine::HBoxContainer>("Actions");
    button(actions, "ȘTERGE TOT", [this, input] {
        if (engine::LineEdit* line = input.get()) {
            line->clear();
            // Focus returns to the field after the button press, so typing can go on directly.
            line->grab_focus();
            if (V73Platform::is_mobile()) {
                // On mobile the keyboard request is issued anew with empty text, so that it
                // matches the cleared field.
                screen_keyboard = {true, "", line->get_global_rect(), "default", PLAYER_NAME_LENGTH, 0, 0};
            }
        }
    });
    button(
        actions, "SALVEAZĂ NUMELE",
        [this, input] {
            if (const engine::LineEdit* line = input.get()) {
                save_player_name(line->get_text());
            }
        },
        {120.0f, 48.0f}, true);
    button(actions, "ANULEAZĂ", [this] {
        // Cancelling leaves the stored name untouched, but the keyboard has to be dismissed along
        // with the editor.
        hide_screen_keyboard();
        clear_modal();
    });
    field->grab_focus();
}

// Reached from both the submit signal and the save button. set_player_name decides whether the
// text is accepted.
void QNUI::save_player_name(const std::string& text) {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    if (!g->set_player_name(text)) {
        // A refusal keeps the editor and its text in place, so the player can correct the name and
        // try again.
        g->say(NAME_REFUSED, "ffb4a8");
        return;
    }
    hide_screen_keyboard();
    clear_modal();
    // Reports the name as the game now holds it, not the text that was typed.
    g->say("Nume salvat: " + g->player_name);
}
