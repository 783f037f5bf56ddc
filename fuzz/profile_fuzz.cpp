// Fuzzes the client's receipt of server profiles: each input is a run of profiles built from the profile's own
// keys, each key present or not, well-formed or holding any malformed value. No receipt may crash, and the held
// profile may change only for one that is shaped like a profile, belongs to this session and is newer than the
// last one taken.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "game/online/v9_world.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

// The client's tree has no transport, so its own peer reads as 0.
constexpr int OWN = 0;
const char* const PLAYERS[] = {"p1", "p2"};
const char* const EPOCHS[] = {"e1", "e2", ""};

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("profile_fuzz", what, value);
}

double coordinate(Bytes& in) {
    return static_cast<double>(static_cast<int8_t>(in.byte()));
}

// A key's usual value, any malformed one, or none at all.
void maybe(Bytes& in, Variant& p, const char* key, const Variant& usual) {
    switch (in.byte() % 4) {
    case 0:
        return;
    case 1:
        p[key] = fuzz_support::malformed(in, coordinate);
        return;
    default:
        p[key] = usual;
    }
}

Variant profile(Bytes& in) {
    Variant p = Variant::object();
    const std::string player = in.pick(PLAYERS);
    maybe(in, p, "player_id", player);
    maybe(in, p, "v64_session", Variant{{"peer_id", in.byte() % 4 == 0 ? 2 : OWN}, {"player_id", in.pick(PLAYERS)}});
    maybe(in, p, "inventory", Variant{{"wood", in.byte()}});
    maybe(in, p, "gear", Variant::object());
    maybe(in, p, "equipped", Variant::object());
    maybe(in, p, "weapons", Variant::array({"sword"}));
    maybe(in, p, "seq", static_cast<int64_t>(in.byte() % 8));
    maybe(in, p, "v42_server_epoch", in.pick(EPOCHS));
    maybe(in, p, "v42_profile_serial", static_cast<int64_t>(in.byte() % 8));
    maybe(in, p, "v42_resume_secret", "secret");
    maybe(in, p, "display_name", "Ana");
    maybe(in, p, "v61_last_drop", Variant{{"event", "e"}, {"item", "v61_astral_blade_1"}});
    maybe(in, p, "v49_battle", Variant{{"v68_held", "x"}});
    p["mark"] = in.word();
    return p;
}

// The client's rule, written out separately from the receipt it checks.
bool acceptable(const Variant& p, const V9World& world) {
    const Variant& session = engine::field(p, "v64_session");
    const bool ours = engine::int_field(session, "peer_id", -1) == OWN &&
                      engine::text_field(session, "player_id") == engine::text_field(p, "player_id");
    const bool shaped = engine::field(p, "inventory").is_object() && engine::field(p, "gear").is_object() &&
                        engine::field(p, "equipped").is_object() && engine::field(p, "weapons").is_array() &&
                        engine::is_number(engine::field(p, "seq"));
    if (!ours || !shaped) {
        return false;
    }
    if (engine::text_field(p, "v42_server_epoch") != world.profile_epoch) {
        return true;
    }
    const int64_t serial = engine::clamped_int(engine::field(p, "v42_profile_serial"), 0, INT64_MAX, 0);
    const int64_t seq = engine::clamped_int(engine::field(p, "seq"), 0, INT64_MAX, 0);
    const int64_t held_seq = engine::clamped_int(engine::field(world.profile, "seq"), 0, INT64_MAX, 0);
    return !(serial > 0 && serial <= world.accepted_serial) && !(world.profile_ready && seq < held_seq);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // The receipt asks the tree's session bookkeeping whether a profile belongs to this session.
    engine::SceneTree tree(engine::SceneTreeOptions{{}, true, {}});
    V9World& world = *tree.add_autoload(std::make_unique<V9World>());
    for (int round = 0; round < 8 && !in.empty(); ++round) {
        const Variant p = profile(in);
        const Variant before = world.profile;
        const bool expected = acceptable(p, world);
        world._profile(p);
        if (expected && world.profile != p) {
            fail("a well-shaped newer profile was not taken", p);
        }
        if (!expected && world.profile != before) {
            fail("the held profile changed for a profile that should be dropped", p);
        }
        if (world.profile_ready != (world.profile.is_object() && !world.profile.empty())) {
            fail("profile_ready disagrees with the held profile", world.profile);
        }
    }
    return 0;
}
