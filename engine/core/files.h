// The per-user data folder and the safe ways to read and write files in it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Absolute, created on first use: $QUARNEL_USER_DIR when set (tests), else $XDG_DATA_HOME/quarnel, else
// $HOME/.local/share/quarnel.
std::filesystem::path user_data_dir();
// The file of that plain name in the user data folder; an empty path for anything that is not a plain file
// name (absolute, with separators, "." or "..").
std::filesystem::path user_path(std::string_view name);

// False as well when the file system cannot say (no exception).
bool file_exists(const std::filesystem::path& path);
// False (out cleared) when the file is missing, unreadable, not a regular file or larger than max_bytes.
bool read_file(const std::filesystem::path& path, std::string& out, size_t max_bytes = size_t{64} << 20);
// Permissions of the files the writers make: everyone may read; a secret passes PRIVATE_FILE_MODE (user only).
inline constexpr unsigned DEFAULT_FILE_MODE = 0644;
inline constexpr unsigned PRIVATE_FILE_MODE = 0600;

// Writes "<path>.tmp" with the given permissions, syncs it and renames it over path.
bool write_atomic(const std::filesystem::path& path, std::string_view data, unsigned mode = DEFAULT_FILE_MODE);

// Appends data to the end of path (created with the given permissions when missing) and syncs it before
// returning "" or the reason. A failed append cuts the file back to its old length, so a process that goes on
// never leaves a partial record for the next append to follow.
std::string append_synced(const std::filesystem::path& path, std::string_view data, unsigned mode = DEFAULT_FILE_MODE);

enum class WriteVerifiedStep { AfterTempWrite, AfterReadBack, AfterBackup, BeforeMove };

// Test hook: called at each step; returning false stops the write there, as a crash would (nothing is
// cleaned up, the step's files stay as they are).
struct WriteVerifiedFaults {
    std::function<bool(WriteVerifiedStep)> at_step;
};

struct WriteVerifiedOptions {
    // Decides from the current contents whether they replace "<file>.bak"; unset means always. A caller
    // passes a validity check so a damaged file never overwrites a good backup.
    std::function<bool(const std::string& current_contents)> backup_if;
    WriteVerifiedFaults faults;
    // Permissions of the new file and of its backup, whatever a leftover temporary copy had.
    unsigned mode = DEFAULT_FILE_MODE;
};

// How every persister writes: "<file>.tmp" is written, synced, read back and compared; the current file (if
// it reads within read_file's default cap and backup_if accepts it) goes to "<file>.bak" through
// "<file>.bak.tmp"; then the temporary copy is renamed over the file and the folder synced. Returns "" or the
// reason; on failure the old file is untouched.
std::string write_verified(const std::filesystem::path& file, std::string_view data,
                           const WriteVerifiedOptions& options = {});

} // namespace engine
