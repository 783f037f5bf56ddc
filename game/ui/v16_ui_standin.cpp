// Stand-in: QNV16UI — the explorer profile is only recorded.
#include "game/ui/v16_ui_standin.h"

#include "game/core/handoffs_standin.h"
#include "game/ui/ui.h"

namespace QNV16UI {

void profile(QNUI& ui, const std::string& tab) {
    standin_record(ui.opened, "v16_profile:" + tab);
}

} // namespace QNV16UI
