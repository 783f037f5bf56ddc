// QNV26Mounts — the server's mount rules: who may mount which mount, where a rider may get off, and the mount
// state every profile carries.
#include <cmath>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/ledger.h"
#include "game/core/v26_maps.h"
#include "game/online/v9_world.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/terrain.h"
#include "game/world/v18_catalog.h"

namespace {

using engine::Variant;

// Reports where the mounts are and who rides them, and answers a peer's requests to get on or off.
// mutate handles both requests and changes the account after the last check has passed; it returns
// an empty string when nothing is refused, else one of the texts below. The tie between rider and
// mount is the account field v26_mount_id. owners rebuilds its view from that field at each call,
// so there is no second list to keep in step.
constexpr const char* WRONG_MAP = "Caii sunt disponibili în lumea Medievală și Industrială.";
constexpr const char* UNAVAILABLE = "Cal indisponibil.";
constexpr const char* TOO_FAR = "Apropie-te de cal.";
constexpr const char* NOT_RIDING = "Nu ești călare.";
constexpr const char* BAD_POSITION = "Poziție invalidă.";
constexpr const char* NOT_CLEAR = "Alege un loc liber pe sol pentru coborâre.";
constexpr const char* BUILT_OVER = "Locul este ocupat de o construcție.";

Variant point(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

// A mount with no entry in positions still counts as standing at its spawn point, so snapshot and
// the reach check work before it has been moved.
glm::dvec3 known_position(const QNV26Mounts::Spawn& spawn) {
    const auto it = QNV26Mounts::positions.find(spawn.id);
    return it != QNV26Mounts::positions.end() ? it->second : spawn.position;
}

// Where the peer stands by its pose row, else by its account.
glm::dvec3 peer_position(const V7Network* network, int peer, const Variant& account) {
    if (network != nullptr) {
        if (const auto row = network->players.find(peer); row != network->players.end()) {
            return glm::dvec3(engine::to_vec3(engine::field(row->second, "position")));
        }
    }
    return glm::dvec3(engine::to_vec3(engine::field(account, "position")));
}

// Whether the point falls on a shared structure of the era, its box widened by the margin on each side.
bool built_over(const V9World& world, int64_t era, const glm::dvec3& p) {
    for (const auto& [uid, row] : world.structures.items()) {
        // A row without an era reads as -1 and so does not match a real era.
        if (engine::int_field(row, "era", -1) != era) {
            continue;
        }
        const glm::dvec3 at(engine::to_vec3(engine::field(row, "pos")));
        const glm::dvec3 box(QNV18Catalog::extent(engine::text_field(row, "id"), engine::int_field(row, "rotation")));
        // Height is not compared, so a point above or below a structure counts as built over too.
        // A box 4 wide blocks x up to 2 plus the margin from its centre.
        if (std::abs(p.x - at.x) <= box.x / 2.0 + QNV26Mounts::FOOTPRINT_MARGIN &&
            std::abs(p.z - at.z) <= box.z / 2.0 + QNV26Mounts::FOOTPRINT_MARGIN) {
            return true;
        }
    }
    return false;
}

} // namespace

Variant QNV26Mounts::snapshot() {
    Variant out = Variant::object();
    for (const Spawn& spawn : spawns()) {
        out[spawn.id] = point(known_position(spawn));
    }
    return out;
}

Variant QNV26Mounts::owners(engine::SceneTree* tree) {
    Variant out = Variant::object();
    auto* network = engine::find<V7Network>(tree);
    auto* ledger = engine::find<V9World>(tree);
    if (network == nullptr || ledger == nullptr) {
        return out;
    }
    // Walks the peers that have a pose row now, so a mount whose rider has left that list is no
    // longer reported as taken, even if the rider's account still names it.
    for (const auto& [peer, row] : network->players) {
        const Variant* account = ledger->account(peer);
        const std::string id = account != nullptr ? engine::text_field(*account, "v26_mount_id") : "";
        if (!id.empty()) {
            out[id] = peer;
        }
    }
    return out;
}

std::string QNV26Mounts::mutate(int peer, Variant& account, const std::string& kind, const Variant& data) {
    if (QNV26Maps::for_account(account) != "world") {
        return WRONG_MAP;
    }
    engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    const glm::dvec3 standing = peer_position(network, peer, account);
    const int64_t era = engine::int_field(account, "era");
    const std::string riding_id = engine::text_field(account, "v26_mount_id");
    if (kind == "v26_mount") {
        const Variant& asked = engine::field(data, "id");
        const Spawn* spawn = asked.is_string() ? spawn_of(engine::to_text(asked)) : nullptr;
        // The null test must come before spawn->era is read. A rider already on a mount, an
        // unknown id, another era's mount and a taken mount all get the same answer.
        if (!riding_id.empty() || spawn == nullptr || spawn->era != era || engine::has_field(owners(tree), spawn->id)) {
            return UNAVAILABLE;
        }
        const glm::dvec3 at = known_position(*spawn);
        if (glm::distance(standing, at) > SERVER_MOUNT_REACH) {
            return TOO_FAR;
        }
        account["v26_mount_id"] = spawn->id;
        // The rider is placed at seat height over the mount's last known position, not where the
        // peer stood when asking.
        account["position"] = point(at + glm::dvec3(0.0, seat_height(spawn->id), 0.0));
        return "";
    }
    if (kind == "v26_dismount") {
        if (riding_id.empty()) {
            return NOT_RIDING;
        }
        const Variant& pos = engine::field(data, "pos");
        if (!pos.is_array() || pos.size() != 3) {
            return BAD_POSITION;
        }
        glm::dvec3 p;
        for (int i = 0; i < 3; ++i) {
            const Variant& axis = pos[static_cast<size_t>(i)];
            if (!engine::is_number(axis)) {
                return NOT_CLEAR;
            }
            p[i] = engine::to_float(axis);
        }
        // The lift that ground adds is taken off again, so the height is compared with the bare
        // surface.
        const double surface = QNV18Catalog::ground(tree, era, p.x, p.z).y - QNTerrain::GROUND_LIFT;
        // The point must be near the rider and close to the ground height at its own x and z, so a
        // point in the air or under the terrain is refused.
        if (glm::distance(p, standing) > SERVER_DISMOUNT_REACH || std::abs(p.y - surface) > GROUND_TOLERANCE) {
            return NOT_CLEAR;
        }
        const auto* world = engine::find<V9World>(tree);
        if (world != nullptr && built_over(*world, era, p)) {
            return BUILT_OVER;
        }
        // Reached after all the checks, so a refused dismount leaves the rider mounted and the
        // position unchanged.
        account["v26_mount_id"] = "";
        account["position"] = point(p);
        return "";
    }
    // A kind that is neither of the two changes nothing and also returns the empty string.
    return "";
}
