// Child processes of the end-to-end tests.
#include "tests/support/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a child with its standard output and error on two pipes and gathers both into strings. No
// thread reads in the background: output moves only while a method calls pump(), so a child that
// fills a pipe blocks until the next call. The waits loop over running(), which pumps, reaps
// without blocking and, once the child has ended, drains what is left.
extern char** environ;

namespace testing_env {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Every inherited entry named in changes is left out first, so a set variable appears once and a
// nullopt one is simply gone.
std::vector<std::string> child_environment(const EnvChanges& changes) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (!changes.contains(name)) {
            env.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            env.push_back(name + "=" + *value);
        }
    }
    return env;
}

// The result points into texts, which must stay alive and unchanged until the spawn; the closing
// null marks the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

Process::Process(const std::vector<std::string>& args, const EnvChanges& env) {
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (args.empty() || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return;
    }
    std::vector<std::string> argv_texts = args;
    std::vector<std::string> env_texts = child_environment(env);
    auto argv = pointers(argv_texts);
    auto envp = pointers(env_texts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lose the close-on-exec flag, so the child keeps just descriptors 1
    // and 2 of these pipes.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        pid_ = pid;
    }
    // The parent's write ends must close as well, or its reads would never reach end of file and
    // drain() would not finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    if (pid_ <= 0) {
        close_fd(out_fd_);
        close_fd(err_fd_);
    }
}

Process::~Process() {
    kill();
    close_fd(out_fd_);
    close_fd(err_fd_);
}

bool Process::pump(std::chrono::milliseconds slice) {
    pollfd fds[2];
    nfds_t count = 0;
    std::string* sinks[2];
    int* owners[2];
    for (auto [fd, sink] : {std::pair{&out_fd_, &out_}, std::pair{&err_fd_, &err_}}) {
        if (*fd >= 0) {
            fds[count] = {*fd, POLLIN, 0};
            sinks[count] = sink;
            // Points at the member itself, so closing it below also marks it -1 for the next call.
            owners[count] = fd;
            ++count;
        }
    }
    if (count == 0) {
        return false;
    }
    // A timeout or an interrupted poll still counts as open.
    if (::poll(fds, count, static_cast<int>(slice.count())) <= 0) {
        return true;
    }
    for (nfds_t i = 0; i < count; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        char buf[4096];
        const ssize_t got = ::read(fds[i].fd, buf, sizeof(buf));
        if (got > 0) {
            sinks[i]->append(buf, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            // End of file or a real error closes the pipe; an interrupted read leaves it for the
            // next call.
            close_fd(*owners[i]);
        }
    }
    return true;
}

void Process::reap(bool block) {
    // A reaped pid may be reused by the system, so it is never waited for or signalled again.
    if (pid_ <= 0 || exited_) {
        return;
    }
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (done != pid_) {
        return;
    }
    exited_ = true;
    // An exit with status 3 gives 3; a death by SIGKILL gives -1.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// After the child ended its pipes close once their contents are read.
void Process::drain() {
    while (pump(std::chrono::milliseconds(100))) {
    }
}

bool Process::wait_for_output(const std::function<bool(const std::string&)>& seen, std::chrono::milliseconds limit) {
    const auto end = SteadyClock::now() + limit;
    while (!seen(out_)) {
        if (SteadyClock::now() >= end || !running()) {
            // running() may just have drained the last output, so the text is checked once more.
            return seen(out_);
        }
        pump(std::chrono::milliseconds(20));
    }
    return true;
}

bool Process::wait_exit(std::chrono::milliseconds limit) {
    const auto end = SteadyClock::now() + limit;
    // Checked before the deadline, so a child that has already ended gives true even with a limit
    // of zero.
    while (running()) {
        if (SteadyClock::now() >= end) {
            return false;
        }
        pump(std::chrono::milliseconds(20));
    }
    return true;
}

bool Process::running() {
    if (pid_ <= 0) {
        return false;
    }
    // One pump reads at most 4096 bytes from each pipe, hence the drain after the exit.
    pump(std::chrono::milliseconds(0));
    reap(false);
    if (exited_) {
        drain();
    }
    return !exited_;
}

void Process::kill() {
    if (pid_ <= 0 || exited_) {
        return;
    }
    ::kill(pid_, SIGKILL);
    // Blocking is fine here, as SIGKILL can't be caught or ignored.
    reap(true);
    drain();
}

void Process::send_signal(int signal) {
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, signal);
    }
}

EnvChanges clean_start_env(const std::filesystem::path& user_dir, const std::filesystem::path& data_dir, int port) {
    return {
        {"QUARNEL_USER_DIR", user_dir.string()},
        {"VMN_SERVER_PORT", std::to_string(port)},
        {"VMN_CONFIG", std::nullopt},
        {"VMN_STORAGE_TOKEN", std::nullopt},
        {"VMN_DATA_DIR", data_dir.string()},
        {"QUARNEL_ASSET_DIR", std::nullopt},
        {"SDL_AUDIODRIVER", "dummy"},
    };
}

} // namespace testing_env
