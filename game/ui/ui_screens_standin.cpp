// Stand-in: the screens of QNUI that later work builds (spell menu, journal): each only
// records its opening.
#include "game/core/handoffs_standin.h"
#include "game/ui/ui.h"

void QNUI::show_spells() {
    standin_record(opened, "spells");
}
void QNUI::show_journal() {
    standin_record(opened, "journal");
}
