// academy_lessons — the server's rule behind a client's request for its next academy lesson.
#pragma once

namespace engine {
class SceneTree;
}

namespace academy_lessons {

// Examines, charges and grants the peer's next lesson on its account: below seven lessons, the last spell
// learned cast at least once, the lesson's crystals in the inventory. A granted lesson is written first (a
// failed write restores the account); then the owner gets the new profile and every client the new count.
// A refusal sends nothing. True when a lesson was granted.
bool learn_next(engine::SceneTree& tree, int peer);

} // namespace academy_lessons
