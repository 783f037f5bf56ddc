// The course lobby's movement gate: the local run of the current course map freezes the body during the countdown
// and after elimination and keeps a waiting player on the start pad, with the ready button on the HUD; and the
// full reset of the player's motion and pose that every teleport uses.
#pragma once

#include "engine/core/variant.h"

class QNPlayer;
class QNUI;

namespace QNV28Movement {
inline constexpr float PAD_BELOW = 2.5f;
inline constexpr float PAD_X = 2.1f;
inline constexpr float PAD_Z = 8.0f;
inline constexpr float SKY_PAD_Z = 2.3f;
inline constexpr float BUTTON_WIDTH = 270.0f;
inline constexpr float BUTTON_HEIGHT = 54.0f;
inline constexpr float BUTTON_TOP = 145.0f;
inline constexpr const char* READY_NODE = "V28Ready";

// The local player's run on the current course map, or an empty record (solo, another map, no run).
engine::Variant run();
// The countdown and elimination hold the body still.
bool locked();
// While waiting, a player too far from the start pad is put back on it.
void lobby_guard(QNPlayer& player);
// The ready button's action: the map's ready request while waiting.
void ready();
// The ready button, every frame.
void hud(QNUI& ui);
// Stands the player still and upright: motion state, tags and pose cleared, the weapon in the grip.
void reset_pose(QNPlayer& player);
} // namespace QNV28Movement
