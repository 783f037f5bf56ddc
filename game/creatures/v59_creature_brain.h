// QNV59CreatureBrain — lets the streamed hostile creatures of the solo world fight each other while the player is
// far, hidden or leaves them be: raiders against machines against each wild species. It also spreads chasing
// creatures around the player and keeps the short cooldown of creatures felled in such fights, which every
// spawner respects. Opponents are held only weakly, so a freed one simply stops counting.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class Game;
class QNCreature;
class QNPlayer;

// The process-wide table of creatures felled by other creatures: key -> world seconds of the fall and of the end of
// its cooldown, never saved. When full, the oldest inserted row makes room.
class V59DefeatTable {
public:
    struct Row {
        double at = 0.0;
        double until = 0.0;
    };
    static constexpr size_t MAX_DEFEATED = 256;

    void store(const std::string& key, Row row);
    // Whether the key cools down at world time now; a row from the future or an ended one is dropped.
    bool cooling(const std::string& key, double now);
    bool holds(const std::string& key) const { return rows_.contains(key); }
    size_t size() const { return rows_.size(); }
    void clear();

private:
    void drop(const std::string& key);

    std::unordered_map<std::string, Row> rows_;
    std::deque<std::string> order_;
};

class QNV59CreatureBrain {
public:
    static constexpr int SCAN_LIMIT = 6;
    static constexpr double COOLDOWN_SECONDS = 180.0;
    // The player's hit keeps a creature on the player this long.
    static constexpr double PLAYER_HIT_HOLD = 2.0;
    // An opponent stays chosen OPPONENT_HOLD after the choice within OPPONENT_REACH, unless the player comes
    // within PLAYER_CLOSE in sight; no new search before SEARCH_PAUSE, scans SCAN_PERIOD apart.
    static constexpr double OPPONENT_HOLD = 1.5;
    static constexpr double OPPONENT_REACH = 20.0;
    static constexpr double PLAYER_CLOSE = 5.0;
    static constexpr double SEARCH_PAUSE = 6.5;
    static constexpr double SCAN_PERIOD = 0.65;
    static constexpr double CANDIDATE_REACH = 16.0;
    // The weights of the choice: the player's pull, its sight bonus, a candidate's pull and its two bonuses.
    static constexpr double PLAYER_PULL = 70.0;
    static constexpr double PLAYER_SEEN = 20.0;
    static constexpr double CANDIDATE_PULL = 30.0;
    static constexpr double FRESH_ATTACKER = 65.0;
    static constexpr double FRESH_ATTACK_SECONDS = 3.0;
    static constexpr double PLAYER_LOST = 45.0;
    static constexpr double DISTANCE_FALLOFF = 0.06;
    // Chasing slots around the player by the id's hash: the player itself, then turns of the player's facing.
    static constexpr int SLOTS = 5;

    // A valid, living creature the chunk streamer placed, no event or story creature nor boss kind, whose row is
    // exactly hostile and that moves.
    static bool eligible(engine::Node* actor);
    // The creature the actor should fight now, or null; now is the system time in seconds.
    static QNCreature* target(QNCreature& actor, const QNPlayer& player, double now);
    // Where a chasing creature that sees the player heads.
    static glm::vec3 approach(const QNCreature& actor, const QNPlayer& player);
    // The delayed blow of an infighting strike, once both are still there and in reach and sight.
    static void resolve_hit(const engine::NodeRef<QNCreature>& attacker, const engine::NodeRef<engine::Node>& victim,
                            double damage, double reach);
    // Whether nothing of the world stands between 1 m above the actor and 1 m above the point.
    static bool visible(const QNCreature& actor, const glm::vec3& point);
    static std::string faction(const QNCreature& actor);
    // A creature felled by another creature: refused by the spawners for COOLDOWN_SECONDS of world time.
    static void mark_defeated(const Game& game, const std::string& id);
    static bool cooling_down(const Game& game, const std::string& id);
    // "<player id or solo>:<era>:<id>": two characters or two eras never share a cooldown.
    static std::string defeat_key(const Game& game, const std::string& id);
    static V59DefeatTable& runtime_defeated();
};
