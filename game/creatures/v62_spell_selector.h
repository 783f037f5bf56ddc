// QNV62SpellSelector — the node behind the HUD's "VRĂJI" button: a tap selects the next available spell, a press
// held HOLD_SECONDS opens the spell menu. Its static rules say which spells are available, which one is selected
// for the staff in hand and which icon the button shows.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

class Game;
class QNUI;

class QNV62SpellSelector : public engine::Node {
    BEHAVIOUR_CLASS(QNV62SpellSelector, engine::Node)

    static constexpr double HOLD_SECONDS = 2.0;
    inline static const std::string NOTHING_TEXT = "Learn a spell at the academy first.";
    inline static const std::string CAPTION = "VRĂJI";
    inline static const std::string TOOLTIP =
        "Tap: next spell. Hold 2 seconds: spell menu. Attack: cast selected spell.";

    engine::NodeRef<QNUI> ui;
    bool held = false;
    double elapsed = 0.0;
    int64_t pressed_at = 0;
    bool opened = false;

    // Keeps the owner and connects the spells button: down presses, up releases, leaving it cancels.
    void setup(QNUI& owner);
    void press();
    void release(bool inside = true);
    // Drops a press in progress, so that its release counts as neither a tap nor a hold.
    void cancel();
    // The button's glyph, tint, caption and tooltip.
    void refresh();

    // With the red staff its seven spells; else the learned academy spells, the unlocked supreme spells and,
    // offline, the temple spells, each in its table's order.
    static std::vector<std::string> available(const Game& game);
    static bool red_staff(const Game& game);
    static std::string selected(const Game& game);
    static std::string icon_id(const Game& game);
    // Refused unless available; a classic spell also takes an owned staff into the hand.
    static bool select(Game& game, const std::string& id);
    static bool cycle(Game& game);

protected:
    void _process(double delta) override;

private:
    Game* game() const;
    int64_t now_ms() const;
    // The game is started, not paused and no rift transition runs.
    bool playing() const;
    void open_menu();
};
