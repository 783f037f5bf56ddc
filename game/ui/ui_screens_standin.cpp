// Stand-in: the screens of QNUI that later work builds (the journal): each only
// records its opening.
#include "game/core/handoffs_standin.h"
#include "game/ui/ui.h"

void QNUI::show_journal() {
    standin_record(opened, "journal");
}
