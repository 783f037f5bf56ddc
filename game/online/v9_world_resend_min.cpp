// V9World — the client's resend, empty until the pending request it resends is kept.
#include "game/online/v9_world.h"

void V9World::resend_pending() {}
