// Stand-in: QNV62SpellSelector — the spell selector of the HUD's spells button: set up with the shell, counts
// the glyph refreshes and cancellations it is asked for.
#pragma once

#include "engine/core/node.h"

class QNUI;

class QNV62SpellSelector : public engine::Node {
    BEHAVIOUR_CLASS(QNV62SpellSelector, engine::Node)

    int setups = 0;
    int glyph_refreshes = 0;
    int cancels = 0;
    void setup(QNUI& /*ui*/) { ++setups; }
    void refresh_glyph() { ++glyph_refreshes; }
    // Drops a press in progress, so that its release counts as neither a tap nor a hold.
    void cancel() { ++cancels; }
};
