// QNV78UI — the PLAY ONLINE entry of the pause screen and the online menu.
#pragma once

#include <functional>

namespace engine {
class Button;
class Node;
} // namespace engine

class QNUI;

namespace QNV78UI {
// Adds the PLAY ONLINE button (450 × 62, "V78PlayOnline", its own cyan look) to parent; pressing it runs action.
engine::Button* online_button(QNUI& u, engine::Node* parent, std::function<void()> action);
// Online already: opens the online menu. Otherwise closes the modal and connects to play in the era of the
// last solo place.
void play(QNUI& u);
} // namespace QNV78UI
