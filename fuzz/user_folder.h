// The fuzz targets' private per-user folder: made once per process (in memory where there is a writable
// /dev/shm, so the game's synced writes cost nothing), set as the game's user folder with the silent sound
// driver, and removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fuzz_support {

inline std::filesystem::path scratch_root() {
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    return std::filesystem::is_directory(memory, ec) && ::access(memory.c_str(), W_OK) == 0
               ? memory
               : std::filesystem::temp_directory_path();
}

struct UserFolder {
    std::filesystem::path path;
    UserFolder() {
        std::string pattern = (scratch_root() / "quarnel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
        ::setenv("QUARNEL_USER_DIR", path.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~UserFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;
    // Leaves the folder empty, so that no file of an earlier input is seen by the next.
    void clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
};

// The one folder of the process.
inline UserFolder& user_folder() {
    static UserFolder folder;
    return folder;
}

} // namespace fuzz_support
