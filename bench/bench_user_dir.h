// A private per-user folder for a whole benchmark run, so that the developer's own save is never touched;
// sound goes to the silent driver.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

struct BenchUserDir {
    std::filesystem::path path;
    explicit BenchUserDir(std::string_view bench) {
        path = std::filesystem::temp_directory_path() /
               ("quarnel-" + std::string(bench) + "-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        ::setenv("QUARNEL_USER_DIR", path.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~BenchUserDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchUserDir(const BenchUserDir&) = delete;
    BenchUserDir& operator=(const BenchUserDir&) = delete;
};
