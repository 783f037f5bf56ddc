// User data folder, bounded reads and verified atomic writes.
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Finds the user data folder and reads and replaces files there so that a reader sees either old
// or new contents. Both replacing writers go through write_synced, which puts the data in a
// temporary file beside the target and syncs it, and then rename_over, which moves it into place
// and syncs the folder. write_verified adds a read-back and a backup between those two steps.
// append_synced instead works on the file itself and cuts it back when it fails. Most helpers
// return "" for success and otherwise the reason as text.
std::string env_value(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

fs::path data_dir_from_env() {
    // A variable that is set but empty counts as unset, here and below.
    if (const std::string dir = env_value("QUARNEL_USER_DIR"); !dir.empty()) {
        return dir;
    }
    if (const std::string xdg = env_value("XDG_DATA_HOME"); !xdg.empty()) {
        return fs::path(xdg) / "quarnel";
    }
    if (const std::string home = env_value("HOME"); !home.empty()) {
        return fs::path(home) / ".local" / "share" / "quarnel";
    }
    // This last resort is relative; user_data_dir resolves it against the working directory.
    return fs::path(".quarnel");
}

// Appends to the file name itself, where operator/ would add a path component: "a/b" with ".tmp"
// gives "a/b.tmp". The result stays in the same folder as the original, which the renames rely on,
// since rename does not cross file systems.
fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

// Reads errno, so it has to run before any further call that may change it; callers build the
// reason first and close the descriptor afterwards.
std::string describe_errno(const std::string& what, const fs::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// Writes all of data at the descriptor's position; "" or the reason.
std::string write_all(int fd, std::string_view data, const fs::path& path) {
    size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than offered, so each round goes on from the count reached so
        // far.
        const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return describe_errno("cannot write", path);
        }
        done += static_cast<size_t>(wrote);
    }
    return "";
}

// Writes and syncs the whole of data to path, replacing it, with at most the given permissions: a new file
// gets them less the umask; a file that was already there keeps its own on open, so any it has beyond them
// are taken away. "" or the reason.
std::string write_synced(const fs::path& path, std::string_view data, unsigned mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        return describe_errno("cannot create", path);
    }
    struct stat info {};
    // Done before the first byte is written, so the data never sits under wider permissions. A
    // leftover file with 0644 and a mode of 0600 has 0044 too much and is changed; a new file that
    // the umask made narrower has no extra bits and stays as it is.
    if (::fstat(fd, &info) != 0 ||
        ((info.st_mode & 07777 & ~static_cast<mode_t>(mode)) != 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)) {
        std::string reason = describe_errno("cannot set the permissions of", path);
        ::close(fd);
        return reason;
    }
    if (std::string reason = write_all(fd, data, path); !reason.empty()) {
        ::close(fd);
        return reason;
    }
    // The contents must be on disk before the caller renames the file; otherwise a crash could
    // leave the new name on incomplete data.
    if (::fsync(fd) != 0) {
        std::string reason = describe_errno("cannot sync", path);
        ::close(fd);
        return reason;
    }
    // Some file systems report a delayed write error only on close, so its result counts as well.
    return ::close(fd) == 0 ? "" : describe_errno("cannot close", path);
}

// Some file systems refuse to sync a folder; the rename has happened by then, so that is not a failure.
void sync_parent_dir(const fs::path& path) {
    fs::path dir = path.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename swaps the name in one step, so the target is at no moment missing or half written. The
// folder is synced afterwards because the new name is recorded there, not in the file.
std::string rename_over(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return describe_errno("cannot move " + from.string() + " over", to);
    }
    sync_parent_dir(to);
    return "";
}

bool step_allowed(const WriteVerifiedOptions& options, WriteVerifiedStep step) {
    // With no hook set, each step is allowed.
    return !options.faults.at_step || options.faults.at_step(step);
}

std::string step_stopped(WriteVerifiedStep step) {
    // Indexed by the enum's value, so the order here must match WriteVerifiedStep.
    static constexpr const char* kNames[] = {"after the temporary write", "after the read-back", "after the backup",
                                             "before the move"};
    return std::string("write stopped ") + kNames[static_cast<int>(step)];
}

std::string backup_current(const fs::path& file, const WriteVerifiedOptions& options) {
    // A current file that is missing or cannot be read (too large, not a regular file) is no good file to
    // keep: it is simply not copied, and the write goes on.
    std::string current;
    if (!read_file(file, current) || (options.backup_if && !options.backup_if(current))) {
        return "";
    }
    const fs::path bak = with_suffix(file, ".bak");
    // The backup gets a temporary file of its own: a failure halfway through the copy leaves the
    // previous ".bak" whole.
    const fs::path bak_tmp = with_suffix(file, ".bak.tmp");
    if (std::string reason = write_synced(bak_tmp, current, options.mode); !reason.empty()) {
        ::unlink(bak_tmp.c_str());
        return reason;
    }
    return rename_over(bak_tmp, bak);
}

} // namespace

fs::path user_data_dir() {
    std::error_code ec;
    fs::path dir = fs::absolute(data_dir_from_env(), ec);
    if (ec) {
        dir = data_dir_from_env();
    }
    fs::create_directories(dir, ec);
    return dir.lexically_normal();
}

fs::path user_path(std::string_view name) {
    // The length of 3 is given so that the NUL character belongs to the set; a plain literal would
    // end before it. A NUL inside a name would cut the path short when it is passed on as a C
    // string.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != name.npos) {
        return {};
    }
    return user_data_dir() / fs::path(std::string(name));
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool read_file(const fs::path& path, std::string& out, size_t max_bytes) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // The size is checked before reading, so an oversized file is refused without loading any of
    // it. The loop below checks again, as the file may grow meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > max_bytes) {
        ::close(fd);
        return false;
    }
    // Collected aside, so that out stays empty when a later read fails.
    std::string data;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof(buf));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || data.size() + static_cast<size_t>(got) > max_bytes) {
            ok = false; // a read error, or the file grew past the cap while being read
            break;
        }
        if (got == 0) {
            break;
        }
        data.append(buf, static_cast<size_t>(got));
    }
    ::close(fd);
    if (ok) {
        out = std::move(data);
    }
    return ok;
}

bool write_atomic(const fs::path& path, std::string_view data, unsigned mode) {
    const fs::path tmp = with_suffix(path, ".tmp");
    if (!write_synced(tmp, data, mode).empty()) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (!rename_over(tmp, path).empty()) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string append_synced(const fs::path& path, std::string_view data, unsigned mode) {
    // Has to be asked before open, which creates the file; the answer decides whether the folder
    // needs a sync at the end.
    const bool existed = file_exists(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        return describe_errno("cannot open", path);
    }
    struct stat info {};
    // Moves to the end and makes sure that this is the size fstat gave, since that size is also
    // the length a failed append is cut back to.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::lseek(fd, 0, SEEK_END) != info.st_size) {
        std::string reason = describe_errno("cannot append to", path);
        ::close(fd);
        return reason;
    }
    std::string reason = write_all(fd, data, path);
    if (reason.empty() && ::fsync(fd) != 0) {
        reason = describe_errno("cannot sync", path);
    }
    // Undoes a partial append: if 25 of 40 bytes reached a file of 100, it is cut from 125 back to
    // 100. The cut is synced too, while reason keeps the first error.
    if (!reason.empty() && ::ftruncate(fd, info.st_size) == 0) {
        ::fsync(fd);
    }
    if (::close(fd) != 0 && reason.empty()) {
        reason = describe_errno("cannot close", path);
    }
    if (reason.empty() && !existed) {
        sync_parent_dir(path); // a new file's name is as durable as its contents
    }
    return reason;
}

// The order matters: the new copy is proven readable before the backup is touched, and the current
// file is copied rather than moved, so it keeps its place until the final rename. Real failures
// remove the temporary copy; a stop by the hook leaves it.
std::string write_verified(const fs::path& file, std::string_view data, const WriteVerifiedOptions& options) {
    const fs::path tmp = with_suffix(file, ".tmp");
    if (std::string reason = write_synced(tmp, data, options.mode); !reason.empty()) {
        ::unlink(tmp.c_str());
        return reason;
    }
    if (!step_allowed(options, WriteVerifiedStep::AfterTempWrite)) {
        return step_stopped(WriteVerifiedStep::AfterTempWrite);
    }
    std::string written;
    // The data's own size serves as the cap, so a longer file already fails in read_file, and a
    // shorter or altered one fails the comparison.
    if (!read_file(tmp, written, data.size()) || written != data) {
        ::unlink(tmp.c_str());
        return "the temporary copy " + tmp.string() + " did not read back as written";
    }
    if (!step_allowed(options, WriteVerifiedStep::AfterReadBack)) {
        return step_stopped(WriteVerifiedStep::AfterReadBack);
    }
    if (std::string reason = backup_current(file, options); !reason.empty()) {
        ::unlink(tmp.c_str());
        return reason;
    }
    if (!step_allowed(options, WriteVerifiedStep::AfterBackup)) {
        return step_stopped(WriteVerifiedStep::AfterBackup);
    }
    if (!step_allowed(options, WriteVerifiedStep::BeforeMove)) {
        return step_stopped(WriteVerifiedStep::BeforeMove);
    }
    if (std::string reason = rename_over(tmp, file); !reason.empty()) {
        ::unlink(tmp.c_str());
        return reason;
    }
    return "";
}

} // namespace engine
