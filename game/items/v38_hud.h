// QNV38HUD — the online economy's overlay ("V38HUD") with the marketplace button shown in the Nexus, and the
// economy modals built into the interface's one modal frame: the marketplace, daily and weekly rewards, the
// activity finder and its joins, the Nexus merchant and the rift collection. Every modal but the item preview
// first runs the connection gate; the modals redraw from the economy view when an answer or a new view arrives.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"

class QNUI;

class QNV38HUD : public engine::Control {
    BEHAVIOUR_CLASS(QNV38HUD, engine::Control)

    static constexpr const char* ICON = "assets/icons/social_market.svg";
    static constexpr const char* TOOLTIP = "Marketplace / Daily Missions";
    static constexpr int ICON_SLOT = 2;
    // A filter, pager or refresh press waits this long for the fresh view before the tab is drawn again.
    static constexpr double REDRAW_WAIT_S = 0.3;
    static constexpr const char* GATE_TEXT = "Conectează-te la multiplayer pentru economie și recompense persistente.";
    static constexpr const char* GATE_BUTTON = "CONNECT MULTIPLAYER";
    static constexpr const char* LFG_CATEGORIES[] = {"World Event", "Boss", "OBBY", "Arena", "Quest"};

    // The marketplace tab shown last: "BUY", "SELL" or "MY LISTINGS".
    std::string tab = "BUY";
    engine::NodeRef<engine::Button> market_button;
    // Seconds left before the waiting redraw of the marketplace tab; below 0 when none waits.
    double redraw_in = -1.0;

    // The overlay of the running game's interface, null when there is none.
    static QNV38HUD* instance();

    static void market_menu(const std::string& tab = "BUY", bool refresh = true);
    static void daily(bool refresh = true);
    static void finder(bool refresh = true);
    static void join(const std::string& id);
    static void merchant(bool refresh = true);
    static void cosmetics();
    // Whether the economy modals may go on: a session is up and its profile arrived. Otherwise the open modal
    // shows only the gate.
    static bool gate(QNUI& ui);

    // Visible only in a started, unpaused game on the Nexus map.
    void refresh_visibility();

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    void on_reply(bool ok);
    void on_view();
};
