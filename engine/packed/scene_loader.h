// The tree's scene loader: reads packaged scene files on the engine's background worker and hands them back
// on the main thread, for callers that poll once a frame.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/threads.h"
#include "engine/packed/packed_scene.h"

namespace engine {

class SceneTree;

enum class LoadStatus { InvalidResource, InProgress, Failed, Loaded };

// Paths are asset-relative and without the extension ("scenes/worlds/industrial"); the file is that path
// plus SCENE_EXTENSION under the asset root, in either form PackedScene reads. A loaded scene stays cached
// for the life of the tree; a failed one is read again when requested again.
class SceneLoader : public Node {
    NODE_CLASS(SceneLoader)

public:
    static constexpr std::string_view SCENE_EXTENSION = ".scene";

    // Made by its tree's service<SceneLoader>(): its reads finish on the tree's main queue.
    explicit SceneLoader(SceneTree& tree);
    ~SceneLoader() override;

    // A packaged scene file is there.
    bool exists(std::string_view path) const;
    // False when the file is missing (or the path is not asset-relative); true when queued, already being
    // read or already loaded.
    bool load_threaded_request(std::string_view path);
    // InvalidResource when never requested.
    LoadStatus load_threaded_get_status(std::string_view path) const;
    // Null unless Loaded.
    std::shared_ptr<const PackedScene> load_threaded_get(std::string_view path);
    // Why a Failed load failed; "" for any other status.
    std::string load_error(std::string_view path) const;

    // A file anywhere on disk (a cache file this process wrote), read past the cache: every request reads it
    // anew, materials may be references to this process's own, and taking the result forgets it. False when
    // the file is not there; true when queued or already being read.
    bool load_file_request(const std::filesystem::path& file);
    // InvalidResource when not requested (or already taken).
    LoadStatus load_file_status(const std::filesystem::path& file) const;
    // A finished read's result, then forgotten: the scene when Loaded, else null. Null while in progress.
    std::shared_ptr<const PackedScene> load_file_take(const std::filesystem::path& file);
    // Waits for the file's read, when one runs, and forgets it, so that nothing of it arrives later.
    void load_file_cancel(const std::filesystem::path& file);

    // Blocks until the worker has read every file requested so far; their results still arrive at the start
    // of the next frame, as they always do.
    void wait_for_worker();

    // The file a path names; empty for a path that is empty, absolute or steps outside its folder.
    static std::filesystem::path file_of(std::string_view path);

private:
    struct Entry {
        LoadStatus status = LoadStatus::InvalidResource;
        std::shared_ptr<const PackedScene> scene;
        std::string error;
    };

    const Entry* entry(std::string_view path) const;
    void finished(const std::string& path, std::shared_ptr<const PackedScene> scene, std::string error);

    struct FileEntry {
        LoadStatus status = LoadStatus::InProgress;
        std::shared_ptr<const PackedScene> scene;
        // Tells a late result of a forgotten request from the current one's.
        uint64_t request = 0;
    };
    void file_finished(const std::string& file, uint64_t request, std::shared_ptr<const PackedScene> scene, bool ok);

    MainQueue& queue_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::string, FileEntry, std::less<>> files_;
    uint64_t next_request_ = 1;
    // Last, so that it is joined before anything its jobs touch goes.
    Worker worker_;
};

} // namespace engine
