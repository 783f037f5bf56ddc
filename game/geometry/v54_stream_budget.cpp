// QNV54StreamBudget — the shared restore budget and the cache folder.
#include "game/geometry/v54_stream_budget.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/packed/packed_scene.h"
#include "game/geometry/v151_performance.h"

namespace QNV54StreamBudget {

namespace {

// Accepts one to nineteen ASCII digits. The length cap alone does not make the number fit:
// nineteen nines exceed INT64_MAX, so run_of still checks the conversion result.
bool digits(std::string_view text) {
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id of a folder named exactly prefix + digits + "_" + digits; -1 for any other name.
int64_t run_of(std::string_view name) {
    if (!name.starts_with(FOLDER_PREFIX)) {
        return -1;
    }
    name.remove_prefix(std::string_view(FOLDER_PREFIX).size());
    const size_t gap = name.find('_');
    // The split is at the first underscore after the prefix: "v54_stream_4321_987" gives 4321,
    // while "v54_stream_4321_9_1" leaves "9_1", which is not all digits, and gives -1.
    if (gap == std::string_view::npos || !digits(name.substr(0, gap)) || !digits(name.substr(gap + 1))) {
        return -1;
    }
    int64_t pid = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + gap, pid);
    return ec == std::errc() && end == name.data() + gap ? pid : -1;
}

} // namespace

bool available(engine::SceneTree& tree) {
    QNV54StreamBudgetState& state = tree.service<QNV54StreamBudgetState>();
    const auto frame = static_cast<int64_t>(tree.process_frames());
    // Only this call opens a new frame's account. A charge made in a new frame before anyone asks
    // here lands in the old account and is wiped by this reset. The budget is tested between
    // units, so one unit may overrun it; the next call in that frame then answers false.
    if (state.frame != frame) {
        state.frame = frame;
        state.spent = 0;
    }
    return state.spent < QNV151Performance::budget(tree).pump_us;
}

int64_t now_us(const engine::SceneTree& tree) {
    return tree.clock().ticks_usec();
}

void charge(engine::SceneTree& tree, int64_t start_us) {
    QNV54StreamBudgetState& state = tree.service<QNV54StreamBudgetState>();
    // The floor of one makes even a unit too short for the clock to measure count, and the sum
    // below stops at INT64_MAX instead of overflowing.
    const int64_t used = std::max<int64_t>(1, now_us(tree) - start_us);
    state.spent = used > INT64_MAX - state.spent ? INT64_MAX : state.spent + used;
}

std::string folder_name(int64_t pid, int64_t usec) {
    return std::string(FOLDER_PREFIX) + std::to_string(pid) + "_" + std::to_string(usec);
}

bool process_running(int64_t pid) {
    // Zero and negative ids address process groups in kill, and a larger id would change in the
    // cast to pid_t. Such ids count as not running.
    if (pid <= 0 || pid > INT32_MAX) {
        return false;
    }
    // Signal 0 delivers nothing and only tests for existence. EPERM means the process exists but
    // belongs to someone else, so it still counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int sweep_dead_runs(const std::filesystem::path& user_dir) {
    int removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(user_dir, ec);
    // An iteration error ends the loop, and the folders removed so far are still counted.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        std::error_code kind_ec;
        // symlink_status: a link named like a run folder is left alone, and nothing is followed through it.
        if (!std::filesystem::is_directory(entry.symlink_status(kind_ec))) {
            continue;
        }
        const int64_t pid = run_of(entry.path().filename().string());
        if (pid < 0 || pid == ::getpid() || process_running(pid)) {
            continue;
        }
        std::error_code remove_ec;
        std::filesystem::remove_all(entry.path(), remove_ec);
        if (!remove_ec) {
            ++removed;
        }
    }
    return removed;
}

std::filesystem::path cache_path(engine::SceneTree& tree, uint64_t identity) {
    QNV54StreamBudgetState& state = tree.service<QNV54StreamBudgetState>();
    if (state.directory.empty()) {
        const std::filesystem::path user = engine::user_data_dir();
        sweep_dead_runs(user);
        // The directory is stored before it is created, so a failure is logged once and not tried
        // again by later calls, which still get a path.
        state.directory = user / folder_name(::getpid(), now_us(tree));
        std::error_code ec;
        std::filesystem::create_directories(state.directory, ec);
        if (ec) {
            engine::log_warning("streaming: cannot make " + state.directory.string() + ": " + ec.message());
        }
    }
    return state.directory / (std::to_string(identity) + FILE_EXTENSION);
}

std::string save_scene(const engine::Node& root, const std::filesystem::path& path,
                       std::vector<std::shared_ptr<engine::Material>>& shared) {
    std::string bytes;
    std::vector<std::shared_ptr<engine::Material>> used;
    // Packing into memory comes first, so a packing error never touches the file. The caller's
    // list grows only after a successful write; on any failure it is unchanged.
    if (std::string error = engine::pack_saved(root, bytes, used); !error.empty()) {
        return error;
    }
    if (!engine::write_atomic(path, bytes)) {
        return "cannot write " + path.string();
    }
    shared.insert(shared.end(), used.begin(), used.end());
    return "";
}

} // namespace QNV54StreamBudget
