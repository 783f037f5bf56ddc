// QNV54StreamBudget — the per-frame time budget every restore shares (streamed sectors, building details,
// nearby traffic models), and the temporary cache files those restores read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace engine {
class Material;
class SceneTree;
} // namespace engine

// The budget's state, one per tree so that test trees and a server tree beside a client never share it.
class QNV54StreamBudgetState : public engine::Node {
    BEHAVIOUR_CLASS(QNV54StreamBudgetState, engine::Node)

    // The frame being accounted (-1 before the first), the microseconds charged in it, the cache folder
    // (empty until first used).
    int64_t frame = -1;
    int64_t spent = 0;
    std::filesystem::path directory;
};

namespace QNV54StreamBudget {

inline constexpr const char* FOLDER_PREFIX = "v54_stream_";
inline constexpr const char* FILE_EXTENSION = ".scn";

// Starts a new frame's account on its first call in that frame; whether the frame has budget left.
bool available(engine::SceneTree& tree);
// The microseconds of the tree's clock, for the start of a unit of work.
int64_t now_us(const engine::SceneTree& tree);
// Charges the unit begun at start_us: at least one microsecond.
void charge(engine::SceneTree& tree, int64_t start_us);
// The cache file of that node identity; makes the folder on first use.
std::filesystem::path cache_path(engine::SceneTree& tree, uint64_t identity);
// Packs root with its registered nodes, compressed, into the file; "" or why it failed. The materials the
// file refers to are added to shared, for the caller to keep while the file lives.
std::string save_scene(const engine::Node& root, const std::filesystem::path& path,
                       std::vector<std::shared_ptr<engine::Material>>& shared);
// The folder name of a run: the prefix, the process id, "_" and microseconds since the start.
std::string folder_name(int64_t pid, int64_t usec);
// Removes the cache folders of runs no longer running: direct children of the user folder named exactly as
// folder_name makes them, never through a symbolic link; answers how many went.
int sweep_dead_runs(const std::filesystem::path& user_dir);
// Whether a process of that id runs now.
bool process_running(int64_t pid);

} // namespace QNV54StreamBudget
