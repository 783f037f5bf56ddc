// The user data folder, bounded reads and the verified write every persister relies on.
#include "engine/core/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh folder that is the user data folder, and puts the environment back after.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"QUARNEL_USER_DIR", "XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept apart from one set to an empty string, so that TearDown
            // can restore either state exactly.
            saved_env_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        // mkdtemp needs the six X at the end and overwrites them in place, so dir_ is taken from
        // the string after the call.
        std::string pattern = (fs::temp_directory_path() / "quarnel-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::setenv("QUARNEL_USER_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_env_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The stream is a temporary that closes at the end of the statement, so the data is in the
    // file before the next line of a test runs.
    static void put(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }
    static std::string contents(const fs::path& path) {
        std::string out;
        // EXPECT is used because a gtest ASSERT returns without a value and so cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(read_file(path, out)) << path;
        return out;
    }
    fs::path file(const char* name) const { return dir_ / name; }

    fs::path dir_;

private:
    std::map<std::string, std::optional<std::string>> saved_env_;
};

// The three variables are tried in order: QUARNEL_USER_DIR is taken as it is, XDG_DATA_HOME gets
// "quarnel" added, and HOME gets ".local/share/quarnel". Removing them one by one uncovers the
// next, and the missing folders are created on the way.
TEST_F(FilesTest, UserDataDirFollowsTheEnvironment) {
    EXPECT_EQ(user_data_dir(), dir_);

    const fs::path xdg = dir_ / "xdg";
    ::unsetenv("QUARNEL_USER_DIR");
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(user_data_dir(), xdg / "quarnel");
    EXPECT_TRUE(fs::is_directory(xdg / "quarnel"));

    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", dir_.c_str(), 1);
    EXPECT_EQ(user_data_dir(), dir_ / ".local" / "share" / "quarnel");
    EXPECT_TRUE(fs::is_directory(dir_ / ".local" / "share" / "quarnel"));
}

TEST_F(FilesTest, UserDataDirIsAbsoluteAndCreated) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    ::setenv("QUARNEL_USER_DIR", "relative/data", 1);
    const fs::path made = user_data_dir();
    // The working folder belongs to the whole process, so it is put back before the checks. They
    // then also show that the returned path does not depend on it.
    fs::current_path(cwd);
    EXPECT_TRUE(made.is_absolute());
    EXPECT_EQ(made, dir_ / "relative" / "data");
    EXPECT_TRUE(fs::is_directory(made));
}

// A name must be a single path component, so nothing passed in can lead out of the user folder. A
// refused name gives an empty path, while a leading dot is allowed.
TEST_F(FilesTest, UserPathTakesOnlyPlainNames) {
    EXPECT_EQ(user_path("quarnel_v01.json"), dir_ / "quarnel_v01.json");
    EXPECT_EQ(user_path(".hidden.cfg"), dir_ / ".hidden.cfg");
    const std::string bad_names[] = {
        "", ".", "..", "../x.cfg", "a/b.cfg", "/etc/passwd", "a\\b", "dir/", std::string("a\0b", 3)};
    for (const std::string& bad : bad_names) {
        EXPECT_TRUE(user_path(bad).empty()) << bad;
    }
}

TEST_F(FilesTest, ReadFileRespectsTheCap) {
    // Old content shows that a failed read clears the target instead of leaving it.
    std::string out = "stale";
    EXPECT_FALSE(read_file(file("missing"), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(read_file(dir_, out)) << "a folder is not a file";

    put(file("ten"), "0123456789");
    // The cap is inclusive: ten bytes fail with a cap of 9 and pass with a cap of 10. A file over
    // the cap is refused, not cut short.
    EXPECT_FALSE(read_file(file("ten"), out, 9));
    EXPECT_TRUE(read_file(file("ten"), out, 10));
    EXPECT_EQ(out, "0123456789");
}

TEST_F(FilesTest, WriteAtomicReplacesThroughATemporaryCopy) {
    put(file("a.txt"), "old");
    // The embedded NUL shows that the length of the string decides what is written, not a
    // terminator.
    EXPECT_TRUE(write_atomic(file("a.txt"), std::string("n\0ew", 4)));
    EXPECT_EQ(contents(file("a.txt")), std::string("n\0ew", 4));
    EXPECT_FALSE(fs::exists(file("a.txt.tmp")));
    // The writer does not create missing parent folders.
    EXPECT_FALSE(write_atomic(dir_ / "no-such-folder" / "a.txt", "x"));
}

// Each writer, with the private mode: the file (and the backup) are the user's only, even when a staging copy
// readable by others was left behind; with no mode, as before, others may read.
TEST_F(FilesTest, WritersGiveTheAskedPermissions) {
    const auto mode_of = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    // The umask is fixed because it takes bits away from newly created files: the default mode is
    // expected to end as 0644 whatever the shell had set. It is process-wide, so the old value is
    // put back at the end.
    const mode_t umask_was = ::umask(022);
    struct Writer {
        const char* name;
        std::function<bool(const fs::path&, unsigned)> write;
    };
    const std::vector<Writer> writers = {
        {"atomic", [](const fs::path& p, unsigned mode) { return write_atomic(p, "data", mode); }},
        {"verified",
         [](const fs::path& p, unsigned mode) {
             WriteVerifiedOptions options;
             options.mode = mode;
             // Written twice because a backup is made only when there is already a file to
             // replace; the backup modes are checked after the loop.
             return write_verified(p, "data", options).empty() && write_verified(p, "again", options).empty();
         }},
    };
    for (const Writer& w : writers) {
        const fs::path secret = file((std::string(w.name) + ".secret").c_str());
        // Opening an existing file keeps its old permissions, so a writer that simply reused this
        // leftover would give the secret mode 0666. The chmod is needed since the umask above
        // would have made the file 0644.
        put(fs::path(secret.string() + ".tmp"), "stale");
        ::chmod((secret.string() + ".tmp").c_str(), 0666);
        put(fs::path(secret.string() + ".bak.tmp"), "stale");
        ::chmod((secret.string() + ".bak.tmp").c_str(), 0666);
        ASSERT_TRUE(w.write(secret, PRIVATE_FILE_MODE)) << w.name;
        EXPECT_EQ(mode_of(secret), 0600u) << w.name;
        const fs::path plain = file((std::string(w.name) + ".plain").c_str());
        ASSERT_TRUE(w.write(plain, DEFAULT_FILE_MODE)) << w.name;
        EXPECT_EQ(mode_of(plain), 0644u) << w.name;
    }
    EXPECT_EQ(mode_of(file("verified.secret.bak")), 0600u) << "the backup of a secret is as private";
    EXPECT_EQ(mode_of(file("verified.plain.bak")), 0644u);
    ::umask(umask_was);
}

// The backup holds the content from just before the latest write: after "first" and "second" it is
// "first". Neither staging copy may remain after a success.
TEST_F(FilesTest, WriteVerifiedWritesAndBacksUp) {
    const fs::path save = file("save.json");
    EXPECT_EQ(write_verified(save, "first"), "");
    EXPECT_EQ(contents(save), "first");
    EXPECT_FALSE(fs::exists(file("save.json.bak"))) << "nothing to back up yet";

    EXPECT_EQ(write_verified(save, "second"), "");
    EXPECT_EQ(contents(save), "second");
    EXPECT_EQ(contents(file("save.json.bak")), "first");
    EXPECT_FALSE(fs::exists(file("save.json.tmp")));
    EXPECT_FALSE(fs::exists(file("save.json.bak.tmp")));
}

TEST_F(FilesTest, DamagedCurrentFileDoesNotReplaceAGoodBackup) {
    const fs::path save = file("save.json");
    put(save, "{damaged");
    put(file("save.json.bak"), "{\"good\":1}");
    WriteVerifiedOptions options;
    std::string seen;
    // The callback gets the current content and decides whether it may become the backup.
    // "{damaged" does not end in a brace, so it is refused: the older backup stays and the write
    // itself still goes on.
    options.backup_if = [&seen](const std::string& current) {
        seen = current;
        return !current.empty() && current.front() == '{' && current.back() == '}';
    };
    EXPECT_EQ(write_verified(save, "{\"new\":1}", options), "");
    EXPECT_EQ(seen, "{damaged");
    EXPECT_EQ(contents(save), "{\"new\":1}");
    EXPECT_EQ(contents(file("save.json.bak")), "{\"good\":1}");
}

TEST_F(FilesTest, ACurrentFileThatCannotBeReadIsNotBackedUpAndTheWriteGoesOn) {
    const fs::path save = file("save.json");
    put(file("save.json.bak"), "good");
    put(save, "x");
    // 65 << 20 is 68157440 bytes. The read for the backup fails, which must neither stop the write
    // nor touch the good backup.
    fs::resize_file(save, (size_t{65} << 20)); // over the read cap (sparse, so cheap)
    EXPECT_EQ(write_verified(save, "new"), "");
    EXPECT_EQ(contents(save), "new");
    EXPECT_EQ(contents(file("save.json.bak")), "good");
    EXPECT_FALSE(fs::exists(file("save.json.bak.tmp")));
}

TEST_F(FilesTest, AnInterruptedWriteLeavesTheOldFile) {
    // The four stops lie before the final move, so in each case the old content must still be in
    // place. They share one folder, so later rounds also meet what earlier ones left behind.
    for (const auto step : {WriteVerifiedStep::AfterTempWrite, WriteVerifiedStep::AfterReadBack,
                            WriteVerifiedStep::AfterBackup, WriteVerifiedStep::BeforeMove}) {
        const fs::path save = file("save.json");
        put(save, "old");
        WriteVerifiedOptions options;
        // Returning false makes the write give up at that step, which stands in for a crash there;
        // the other steps go on.
        options.faults.at_step = [step](WriteVerifiedStep at) { return at != step; };
        EXPECT_NE(write_verified(save, "new", options), "") << static_cast<int>(step);
        EXPECT_EQ(contents(save), "old") << static_cast<int>(step);

        // The next write after the crash still succeeds, over whatever the crash left.
        EXPECT_EQ(write_verified(save, "new"), "") << static_cast<int>(step);
        EXPECT_EQ(contents(save), "new") << static_cast<int>(step);
    }
}

TEST_F(FilesTest, ReadBackMismatchIsCaught) {
    const fs::path save = file("save.json");
    put(save, "old");
    WriteVerifiedOptions options;
    options.faults.at_step = [this](WriteVerifiedStep at) {
        if (at == WriteVerifiedStep::AfterTempWrite) {
            // The replacement is as long as "new", so comparing sizes would not notice it; the
            // bytes themselves have to be compared.
            put(file("save.json.tmp"), "nex"); // a disk that silently changed a byte
        }
        // The hook lets the write go on, so the failure has to come from the writer's own
        // read-back.
        return true;
    };
    EXPECT_NE(write_verified(save, "new", options), "");
    EXPECT_EQ(contents(save), "old");
    // The mismatch is found before the backup step, so no backup has been made.
    EXPECT_FALSE(fs::exists(file("save.json.bak")));
}

TEST_F(FilesTest, WriteVerifiedReportsAnUnwritableFolder) {
    // The failure comes back as a non-empty reason, and a missing folder is not created.
    EXPECT_NE(write_verified(dir_ / "no-such-folder" / "save.json", "x"), "");
}

TEST_F(FilesTest, AppendSyncedAddsToTheEndAndCreatesWithItsPermissions) {
    const fs::path log = file("journal");
    // The first call creates the file, and the mode applies then; the second adds to its end.
    EXPECT_EQ(append_synced(log, "one", PRIVATE_FILE_MODE), "");
    EXPECT_EQ(append_synced(log, "two", PRIVATE_FILE_MODE), "");
    EXPECT_EQ(contents(log), "onetwo");
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, PRIVATE_FILE_MODE);

    EXPECT_NE(append_synced(dir_ / "no-such-folder" / "journal", "x"), "");
    EXPECT_NE(append_synced(dir_, "x"), ""); // a folder is no file to append to
}

// Runs the write under a file size limit of a few bytes, with the signal the limit raises ignored.
std::string under_file_size_limit(const std::function<std::string()>& write) {
    rlimit saved{};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) {
        return "no limit to set";
    }
    // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails with an error that the writer can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The soft limit alone is lowered, since a process without privileges could not raise the hard
    // limit again. From here a file may not grow past 8 bytes.
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit covers every file the process writes, so it lasts for this one call and is lifted
    // before the handler is restored.
    std::string reason = write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    return reason;
}

// A write the file system refuses part-way (here the file size limit) fails and leaves the file as it was,
// whether it appends or replaces.
TEST_F(FilesTest, AWriteTheFileSystemRefusesPartWayFailsAndLeavesTheFileAsItWas) {
    const fs::path log = file("journal");
    // Four bytes are already there, so with a limit of 8 the first four of the ten new ones can
    // still be written before the refusal. The append then has to take them off again, or the
    // journal would read "kept0123".
    put(log, "kept");
    EXPECT_NE(under_file_size_limit([&] { return append_synced(log, "0123456789"); }), "");
    EXPECT_EQ(contents(log), "kept");

    const fs::path save = file("save");
    put(save, "old");
    // The 32 bytes do not fit under the limit, so the staging copy cannot be completed and must
    // not be moved over the old save.
    EXPECT_NE(under_file_size_limit([&] { return write_verified(save, "a save far longer than the limit"); }), "");
    EXPECT_EQ(contents(save), "old");
}

} // namespace
} // namespace engine
