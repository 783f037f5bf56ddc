// Test helper: runs a program as a child process with a changed environment and collects its output.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_env {

// Variables to set (a value) or remove (nullopt) in the child's copy of this process's environment.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A clean start of the executable: its own user and data folders and game port, and no production settings
// or asset folder from the caller's shell.
EnvChanges clean_start_env(const std::filesystem::path& user_dir, const std::filesystem::path& data_dir, int port);

class Process {
public:
    // args[0] is the program's path.
    Process(const std::vector<std::string>& args, const EnvChanges& env);
    // A child still running is killed and reaped.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    // Collects output until `seen` accepts standard output so far, the child ends, or the time is up. True when
    // accepted.
    bool wait_for_output(const std::function<bool(const std::string&)>& seen, std::chrono::milliseconds limit);
    // Collects output until the child ends or the time is up. True when it ended.
    bool wait_exit(std::chrono::milliseconds limit);
    // Collects what is available and tells whether the child still runs.
    bool running();
    void kill();
    // Sends the signal to a running child.
    void send_signal(int signal);

    // The exit status once ended normally; -1 while running or after a signal.
    int exit_code() const { return exit_code_; }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    // Reads for at most `slice`; returns false once both pipes are closed.
    bool pump(std::chrono::milliseconds slice);
    void reap(bool block);
    void drain();

    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    bool exited_ = false;
    int exit_code_ = -1;
    std::string out_;
    std::string err_;
};

} // namespace testing_env
