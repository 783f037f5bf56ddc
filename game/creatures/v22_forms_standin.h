// Stand-in: QNV22Forms — the animal forms, as far as the camera lets a form follow the player; no form is built.
#pragma once

class QNPlayer;

namespace QNV22Forms {
inline void local(QNPlayer& /*player*/) {}
} // namespace QNV22Forms
