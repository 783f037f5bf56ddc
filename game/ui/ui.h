// QNUI — the client's interface shell: one 2D overlay layer holding the HUD, the toast and damage flash, the
// title surface and the one modal frame every menu of the game is built into, with the widget kit those menus
// use and the routing of touch, keys and gamepad buttons. Registers itself as `ui` of Game.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/rect2.h"

namespace engine {
class BaseButton;
class Button;
class ColorRect;
class HBoxContainer;
class Label;
class OptionButton;
class Panel;
class ProgressBar;
class ScrollContainer;
class StyleBoxFlat;
class Texture2D;
class TextureRect;
class VBoxContainer;
} // namespace engine

class Game;
class QNPlayer;
class QNWorld;
class QNV62SpellSelector;
namespace QNV27Storage {
struct Dialog;
}

class QNUI : public engine::CanvasLayer {
    BEHAVIOUR_CLASS(QNUI, engine::CanvasLayer)

    // Palette shared by the menus of every subsystem.
    inline static const engine::Color INK = engine::Color::hex("101f2c");
    inline static const engine::Color ACCENT = engine::Color::hex("88e7dc");
    inline static const engine::Color GOLD = engine::Color::hex("f2ce8d");
    inline static const engine::Color TEXT = engine::Color::hex("eef3e7");
    inline static const engine::Color MUTED = engine::Color::hex("a1b5bd");

    // ---- Shell and HUD layout (ui.cpp) ----
    engine::NodeRef<engine::Control> root;
    engine::NodeRef<engine::Control> hud;
    engine::NodeRef<engine::Panel> status_panel;
    engine::NodeRef<engine::Label> era;
    engine::NodeRef<engine::Label> stats;
    engine::NodeRef<engine::ProgressBar> hp;
    engine::NodeRef<engine::ProgressBar> mana_bar;
    engine::NodeRef<engine::Label> mana_label;
    engine::NodeRef<engine::ProgressBar> stamina_bar;
    engine::NodeRef<engine::ProgressBar> xp;
    engine::NodeRef<engine::Label> weapon_label;
    engine::NodeRef<engine::TextureRect> weapon_icon;
    engine::NodeRef<engine::Panel> quest_panel;
    engine::NodeRef<engine::TextureRect> quest_icon;
    engine::NodeRef<engine::Label> objective;
    engine::NodeRef<engine::Label> resources;
    engine::NodeRef<engine::Label> event_text;
    engine::NodeRef<engine::Label> direction;
    engine::NodeRef<engine::Label> prompt;
    engine::NodeRef<engine::Panel> stick_base;
    engine::NodeRef<engine::Panel> knob;
    // HUD buttons by control name ("bag", "attack", "interact", ...).
    std::map<std::string, engine::NodeRef<engine::Button>> controls;
    engine::NodeRef<engine::Button> attack_button;
    engine::NodeRef<engine::Button> interact_button;
    engine::NodeRef<engine::Button> block_button;
    engine::NodeRef<engine::Panel> build_bar;
    engine::NodeRef<engine::Label> build_text;
    engine::NodeRef<engine::Label> toast;
    engine::NodeRef<engine::ColorRect> flash;
    engine::NodeRef<QNV62SpellSelector> spell_selector;
    // The title surface and its panel; empty while playing.
    engine::NodeRef<engine::Control> title;
    engine::NodeRef<engine::Control> title_panel;

    // The rectangle of `root` the device leaves free (notches, rounded corners).
    engine::Rect2 safe_rect();
    // Anchors the control to the top-left corner and sets its position, minimum size and size.
    static void set_rect(engine::Control* control, glm::vec2 position, glm::vec2 size);
    // Places everything for the current logical size.
    void layout_hud();
    // Caps the minimum width of every control below node at width.
    static void fit_controls(engine::Node* node, float width);
    // Recomputes the logical resolution from the window size.
    void resize_view();

    // ---- Widget kit and modal frame (ui_kit.cpp) ----
    engine::NodeRef<engine::Control> modal;
    engine::NodeRef<engine::Panel> modal_panel;
    // Where the open menu adds its rows.
    engine::NodeRef<engine::VBoxContainer> body;
    // The open menu's id, "" when none.
    std::string current_menu;

    // Shows text on a label or button through the translator, so the widget keeps its source text; as it
    // stands when there is no translator. Does nothing for a null node.
    static void show_text(engine::Node* node, const std::string& text);
    static std::shared_ptr<engine::StyleBoxFlat>
    style(const engine::Color& colour, const engine::Color& border = engine::Color{0, 0, 0, 0}, float radius = 12.0f);
    engine::Label* label(engine::Node* parent, const std::string& text, int font_size = 20,
                         const engine::Color& colour = TEXT);
    engine::Label* fixed_label(engine::Node* parent, const std::string& text, glm::vec2 position, glm::vec2 size,
                               int font_size = 20, const engine::Color& colour = TEXT);
    engine::Button* button(engine::Node* parent, const std::string& text, std::function<void()> action,
                           glm::vec2 minimum = {120.0f, 48.0f}, bool primary = false);
    engine::Panel* panel(engine::Node* parent, glm::vec2 position, glm::vec2 size);
    engine::ProgressBar* bar(engine::Node* parent, glm::vec2 position, glm::vec2 size, const engine::Color& fill);
    // Appends a framed row (preview, name, description) to `body` and returns it for the caller's buttons.
    engine::HBoxContainer* item_row(const std::string& id, const std::string& name, const std::string& description);
    std::shared_ptr<engine::Texture2D> icon_texture(const std::string& id);
    engine::TextureRect* icon_control(engine::Node* parent, const std::string& id, glm::vec2 position, glm::vec2 size);
    // The image file icon_texture loads for an id (the quest icon when nothing else matches).
    static std::filesystem::path icon_path(const std::string& id);
    // The menu ids that take the large frame.
    static bool large_menu(const std::string& id);
    // Closes any open menu, pauses the game and opens an empty modal named id; fill `body` afterwards.
    void open_modal(const std::string& heading, const std::string& subtitle, const std::string& id);
    void clear_modal();

    // ---- Touch, key and gamepad routing (ui_input.cpp) ----
    struct MenuTouch {
        engine::NodeRef<engine::BaseButton> button;
        glm::vec2 start{0.0f};
        bool dragged = false;
        engine::NodeRef<engine::ScrollContainer> scroll;
    };
    int stick_id = -1;
    int look_id = -1;
    glm::vec2 stick_center{0.0f};
    std::map<int, engine::NodeRef<engine::BaseButton>> touch_buttons;
    std::map<int, MenuTouch> menu_touches;
    bool attack_held = false;
    engine::NodeRef<engine::Control> selection_overlay;
    glm::vec2 selection_start{0.0f};
    bool selection_dragged = false;

    glm::vec2 stick_vector();
    void reset_touch();
    // The topmost enabled button under a point of `root`, within the open menu surface when there is one.
    engine::BaseButton* touch_button_at(glm::vec2 point);
    // The list a finger picks a drop-down's option from ("V65TouchSelection"); a previous one goes first.
    void open_selection(engine::OptionButton& option);
    void close_selection();
    // Shows a button held down by a finger, or up again, without sending any of its signals.
    void show_held(engine::BaseButton* button, bool held);
    // What a text field asked of the platform's on-screen keyboard (phones): shown with the field's text, its
    // rectangle, the keyboard type, the length limit and the selection (the caret when nothing is selected).
    struct ScreenKeyboard {
        bool shown = false;
        std::string text;
        engine::Rect2 rect;
        std::string type = "default";
        int max_length = 0;
        int selection_from = -1;
        int selection_to = -1;
    };
    ScreenKeyboard screen_keyboard;
    void hide_screen_keyboard();

    // ---- HUD readouts, notices and objective (ui_hud.cpp) ----
    double toast_time = 0.0;
    double mana_previous = 100.0;
    double mana_change_clock = 0.0;
    double mana_spent = 0.0;
    // The icon id and tint of the attack button's glyph, kept also while the button has no glyph child.
    std::string attack_glyph = "attack";
    engine::Color attack_glyph_tint = engine::Color::white();

    void update_hud();
    void notify(const std::string& text, const std::string& colour);
    void damage_flash();
    std::string resolve_objective();
    void refresh_objective();

    // ---- Title hand-off, pause, settings, language, credits, player name (ui_screens.cpp) ----
    // The author line under the version on the title, pause and credits screens.
    static constexpr const char* AUTHOR_CREDIT = "Creat de Atelierul Velmorn";
    // The default name, shown as an empty name field.
    static constexpr const char* DEFAULT_PLAYER_NAME = "Explorator";
    static constexpr int PLAYER_NAME_LENGTH = 20;
    // "Version — " and the release's version name.
    static std::string version_line();
    // A new game in a free save slot, then play and the character choice; false (nothing changed) when no slot
    // could be reserved.
    bool begin_new_adventure();
    void show_title();
    void start_play();
    void confirm_new();
    void show_pause();
    void toggle_pause();
    void show_settings();
    void show_language();
    void show_credits();
    void show_player_name();

    // ---- Backpack, building recipes, skills, shop, story and ending (ui_backpack.cpp) ----
    // The latest dialogue's speaker and text.
    std::string dialogue_speaker;
    std::string dialogue_text;
    void dialogue(const std::string& speaker, const std::string& text);
    void show_inventory();
    // Uses one of an item from the backpack; true only for a first-aid kit that healed.
    bool use_item(const std::string& id);
    void show_crafting();
    void show_skills();
    void show_shop();
    void show_ending();

    // ---- Arsenal, equipment workshop, loot and storage (ui_arsenal.cpp) ----
    void show_arsenal();
    // Raises a weapon's rank by one when paid for; false when refused or already at the top.
    bool upgrade_weapon(const std::string& id);
    void show_equipment_crafting();
    // The arsenal with the notice that asks for a hero.
    void show_character_choice();
    // The chest's storage dialog.
    void show_storage(const std::string& key);
    // The loot bag with that id; nothing opens when the save holds none.
    void show_loot(const std::string& id);
    // The storage dialog's record, kept after it closes.
    std::shared_ptr<QNV27Storage::Dialog> storage_dialog;

    // The journal: seals, academy quests, the coast adventure, runes, time links and arenas (ui_journal.cpp).
    void show_journal();

    // ---- Spell list (ui_spells.cpp) ----
    // The spell menu, which the spells button opens when held.
    void show_spells();
    // The drink and brew buttons of the spell list, added to `body`.
    void mana_flask_buttons();

    // ---- Astral University and the academy's quests (ui_university.cpp) ----
    // The seven lessons with the next-lesson button.
    void show_university();
    // The dialog of academy quest quest_index: accept, hand in, or its done mark.
    void show_v7_quest(int quest_index);

    // ---- Map, companions and online entry (ui_map.cpp) ----
    // The explorer's map of the era ("world"), the card of an independent map, or the Nexus's own map.
    void show_map();
    // The explorer profile on its companions tab.
    void show_companions();
    // The online menu (connect, host, join).
    void show_online();
    // The whole share (0..100) of the era's map cells listed as explored in the save.
    static int explored_percent(const engine::Variant& state);

protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    // Builds root, the HUD, the overlays and the layers of other subsystems (ui.cpp).
    void build_shell();
    void build_status(engine::Control* layer);
    void build_quest(engine::Control* layer);
    void build_building_bar(engine::Control* layer);
    // The per-frame readouts and the parts of the HUD refresh (ui_hud.cpp).
    void update_frame(double delta);
    void frame_prompt(QNWorld* w);
    void frame_status(double delta);
    void frame_staff(QNPlayer* p);
    void update_attack_glyph();
    void update_touch_buttons(bool ammunition, bool melee);
    // Puts route in front of the engine's own control routing (ui_input.cpp).
    void _ready() override;
    // Routes one event; true when it was handled (ui_input.cpp).
    bool route(const engine::InputEvent& event);
    // One touch as the routing reads it, in units of `root` (ui_input.cpp).
    struct Finger;
    bool route_selection(const Finger& finger);
    bool route_menu(const Finger& finger);
    bool route_hud(const Finger& finger);
    bool route_key(const engine::InputEvent& event);
    bool route_pad(const engine::InputEvent& event);
    bool route_stick(const Finger& finger);
    bool route_look(const Finger& finger);
    bool focus_text_field(const Finger& finger);
    bool offer_previews(const engine::InputEvent& event);
    void steer(glm::vec2 point);
    void activate(engine::BaseButton& button);
    engine::Control* menu_surface() const;
    engine::ScrollContainer* scroll_area_at(glm::vec2 point);
    // Non-toggle buttons shown held by show_held, once per finger holding them.
    std::vector<engine::NodeRef<engine::BaseButton>> shown_held_;
    Game* game() const;
    QNWorld* world() const;
    QNPlayer* player() const;

    // Shell and HUD layout (ui.cpp).
    // A layout asked for at the end of the frame, once however often it is asked.
    bool layout_queued = false;
    void queue_layout_hud();
    void connect_controls();
    void layout_cluster(glm::vec2 corner, float w, float h);
    void layout_modal(const engine::Rect2& safe);
    void layout_title(const engine::Rect2& safe);
    // The skills academy listens once to the online world's request replies (ui_backpack.cpp).
    bool skills_replies_heard = false;
    // Widget kit (ui_kit.cpp): textures loaded once per icon id.
    std::map<std::string, std::shared_ptr<engine::Texture2D>> icons;
    // The screens' pieces (ui_screens.cpp).
    void add_pause_rows();
    // The map screen's view, legend, travel and rift rows (ui_map.cpp).
    void map_rows(Game& game, const QNWorld* world);
    // The journal's pieces (ui_journal.cpp).
    void journal_adventure(Game& game, QNWorld* world);
    void journal_links(Game& game, QNWorld* world);
    // The spell list's rows (ui_spells.cpp).
    void red_spell_rows(Game& game);
    void classic_spell_rows(Game& game);
    void temple_spell_rows(Game& game);
    void choose_staff_spell(Game& game, const std::string& id);
    // Fast-travels to the shelter with this uid through the world's adventure and closes the map.
    void travel_home(const std::string& uid);
    // The arsenal's and the loot screen's pieces (ui_arsenal.cpp).
    void arsenal_links();
    void arsenal_portrait(Game& g);
    void arsenal_weapons(Game& g);
    void arsenal_armors(Game& g);
    void arsenal_shield(Game& g);
    void arsenal_footer();
    void workshop_row(Game& g, const engine::Variant& recipe);
    void loot_row(const std::string& bag, const std::string& entry, const std::string& name, const std::string& line,
                  bool gear);
    void add_settings_rows(Game& g);
    // Flips a setting, saves quietly when asked, and shows the settings again with the new captions.
    void change_setting(const std::function<void(Game&)>& change, bool save);
    void save_player_name(const std::string& text);
};
