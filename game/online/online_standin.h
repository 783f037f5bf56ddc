// Stand-ins for the online services that the solo game calls: the client's online node (registers with
// Game; online play is not built yet), the last solo place and the online scorecard upload.
#pragma once

#include <cstdint>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class Game;

class QNOnline : public engine::Node {
public:
    QNOnline() : Node("QNOnline") {}
    std::string_view class_name() const override { return "QNOnline"; }
    bool is_behaviour() const override { return true; }

    bool in_session = false;
    engine::Variant saved_state;

protected:
    void _enter_tree() override;
};

// The last place of the solo player, kept so that online play can return there.
namespace QNV44Solo {
// A known era, finite, |x| and |z| below 450, height from -5 to below 120.
bool valid_pose(int64_t era, const engine::Variant& position);
// Outside online play and on the world map, stores the solo place {"era", "position"} in v44_last_solo and
// under the era in v44_solo_places.
void remember(const Game& game, engine::Variant& s);
} // namespace QNV44Solo

// Stand-in release service: counts the online scorecard uploads it is asked for.
class V67Release : public engine::Node {
public:
    V67Release() : Node("V67Release") {}
    std::string_view class_name() const override { return "V67Release"; }
    bool is_behaviour() const override { return true; }

    int scorecard_uploads = 0;
    void save_scorecard() { ++scorecard_uploads; }
};
