// The scene loader: file reads and parsing on the worker, results through the main-thread queue.
#include "engine/packed/scene_loader.h"

#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/core/scene_tree.h"

namespace engine {

// Loads scene files without stalling the caller: a request records an InProgress entry and queues
// a job, the worker reads and parses the file, and the job posts a closure to the main queue that
// stores the result. The two maps need no lock, because worker jobs touch only their own captures
// and the queue, never an entry. Asset paths go through entries_, where a loaded scene stays and
// is handed out repeatedly; plain files go through files_, where taking a result removes it.
// Callers request first, poll the status once a frame, then get or take.
SceneLoader::SceneLoader(SceneTree& tree) : Node(std::string(CLASS_NAME)), queue_(tree.main_queue()) {}

// The worker, destroyed first, finishes the reads already queued. Their results stay in the queue unrun: the
// loader goes with its tree's root, and only that tree's frames drain the queue.
SceneLoader::~SceneLoader() = default;

std::filesystem::path SceneLoader::file_of(std::string_view path) {
    // The explicit length 3 keeps the NUL in the set, since a view built from the bare literal
    // would stop before it. Backslash and colon are refused because Windows reads them as a
    // separator and a drive mark.
    if (path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) {
        return {};
    }
    // Folder names joined by single slashes: no empty part (so no leading, trailing or doubled slash), no "."
    // or "..", so that each file has one path and none leads out of the asset root.
    for (size_t start = 0;;) {
        // For "a/b" the parts are [0,1) and [2,3); the second find returns npos, which min turns
        // into the size 3 and so ends the loop. For "a/" start becomes 2, equal to the size, and
        // the empty last part is refused.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return {};
        }
        if (end == path.size()) {
            break;
        }
        start = end + 1;
    }
    return asset_path(std::string(path) + std::string(SCENE_EXTENSION));
}

bool SceneLoader::exists(std::string_view path) const {
    const std::filesystem::path file = file_of(path);
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

bool SceneLoader::load_threaded_request(std::string_view path) {
    // A Failed entry falls through and is replaced below, which is what makes a retry possible.
    if (const Entry* known = entry(path);
        known != nullptr && (known->status == LoadStatus::InProgress || known->status == LoadStatus::Loaded)) {
        return true;
    }
    if (!exists(path)) {
        return false;
    }
    const std::string key(path);
    entries_[key] = Entry{.status = LoadStatus::InProgress, .scene = nullptr, .error = ""};
    // The job owns copies of the file and key, as the caller's view may be gone by the time it
    // runs.
    worker_.run([this, file = file_of(path), key] {
        std::string bytes;
        std::shared_ptr<const PackedScene> scene;
        std::string error;
        if (!read_file(file, bytes, SceneLimits::MAX_FILE_BYTES)) {
            error = "cannot read " + file.string() + " (missing, unreadable or larger than " +
                    std::to_string(SceneLimits::MAX_FILE_BYTES) + " bytes)";
        } else {
            error = PackedScene::read(bytes, scene);
        }
        queue_.post([this, key, scene = std::move(scene), error = std::move(error)]() mutable {
            finished(key, std::move(scene), std::move(error));
        });
    });
    return true;
}

void SceneLoader::finished(const std::string& path, std::shared_ptr<const PackedScene> scene, std::string error) {
    // No request number is needed here: entries are never erased and a path in progress is not
    // queued twice, so one result at most is outstanding per path.
    Entry& e = entries_[path];
    e.status = error.empty() ? LoadStatus::Loaded : LoadStatus::Failed;
    e.scene = std::move(scene);
    e.error = std::move(error);
}

// The transparent comparator finds a string_view without building a string.
const SceneLoader::Entry* SceneLoader::entry(std::string_view path) const {
    const auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : &it->second;
}

LoadStatus SceneLoader::load_threaded_get_status(std::string_view path) const {
    const Entry* e = entry(path);
    return e != nullptr ? e->status : LoadStatus::InvalidResource;
}

std::shared_ptr<const PackedScene> SceneLoader::load_threaded_get(std::string_view path) {
    const Entry* e = entry(path);
    return e != nullptr && e->status == LoadStatus::Loaded ? e->scene : nullptr;
}

std::string SceneLoader::load_error(std::string_view path) const {
    const Entry* e = entry(path);
    return e != nullptr && e->status == LoadStatus::Failed ? e->error : "";
}

bool SceneLoader::load_file_request(const std::filesystem::path& file) {
    // The key is the path's text as given, so two spellings of one file are tracked separately.
    const std::string key = file.string();
    if (const auto it = files_.find(key); it != files_.end() && it->second.status == LoadStatus::InProgress) {
        return true;
    }
    std::error_code ec;
    if (key.empty() || !std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    const uint64_t request = next_request_++;
    // Replaces a finished result that nobody took; the new number marks which read may fill this
    // entry.
    files_[key] = FileEntry{.status = LoadStatus::InProgress, .scene = nullptr, .request = request};
    worker_.run([this, file, key, request] {
        std::shared_ptr<const PackedScene> scene;
        const bool ok = PackedScene::read_file(file, scene, true).empty();
        queue_.post([this, key, request, scene = std::move(scene), ok]() mutable {
            file_finished(key, request, std::move(scene), ok);
        });
    });
    return true;
}

void SceneLoader::file_finished(const std::string& file, uint64_t request, std::shared_ptr<const PackedScene> scene,
                                bool ok) {
    const auto it = files_.find(file);
    // Drops results whose entry was cancelled. If request 1 is cancelled and the same file is
    // requested again as 2, the late result of 1 finds 2 here and is ignored.
    if (it == files_.end() || it->second.request != request) {
        return;
    }
    it->second.status = ok ? LoadStatus::Loaded : LoadStatus::Failed;
    it->second.scene = std::move(scene);
}

LoadStatus SceneLoader::load_file_status(const std::filesystem::path& file) const {
    const auto it = files_.find(file.string());
    return it == files_.end() ? LoadStatus::InvalidResource : it->second.status;
}

// Null can mean unknown, in progress or failed, and only a finished entry is erased, so read the
// status before taking if the difference matters.
std::shared_ptr<const PackedScene> SceneLoader::load_file_take(const std::filesystem::path& file) {
    const auto it = files_.find(file.string());
    if (it == files_.end() || it->second.status == LoadStatus::InProgress) {
        return nullptr;
    }
    std::shared_ptr<const PackedScene> scene = std::move(it->second.scene);
    files_.erase(it);
    return scene;
}

void SceneLoader::load_file_cancel(const std::filesystem::path& file) {
    const auto it = files_.find(file.string());
    if (it == files_.end()) {
        return;
    }
    if (it->second.status == LoadStatus::InProgress) {
        // Waits for the whole worker, so other queued reads delay this call too. The result is
        // already posted by then, and file_finished discards it once the entry is gone.
        worker_.wait_idle();
    }
    files_.erase(it);
}

// Statuses can still be InProgress on return, since they change only when the main queue runs the
// posted results.
void SceneLoader::wait_for_worker() {
    worker_.wait_idle();
}

} // namespace engine
