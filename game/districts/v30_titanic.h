// QNV30Titanic — the liner harbour of the Industrial era; built so far: the two pure ground rules the terrain and
// the placement checks of client and server share.
#pragma once

namespace QNV30Titanic {
// Whether (x, z) lies in the harbour the liner's builders keep free.
bool reserved(double x, double z);
// The height h so far, with the harbour's basin carved off the quay's edge.
double ground(double x, double z, double h);
} // namespace QNV30Titanic
