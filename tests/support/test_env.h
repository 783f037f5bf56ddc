// Test helpers: a private per-user data folder and scoped environment variables.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testing_env {

// Sets an environment variable for a scope and restores the previous value afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A fresh temporary folder, removed at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fresh per-user data folder for the scope (QUARNEL_USER_DIR).
class UserDir {
public:
    UserDir() : env_("QUARNEL_USER_DIR", dir_.path().string()) {}
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }

private:
    TempDir dir_;
    ScopedEnv env_;
};

} // namespace testing_env
