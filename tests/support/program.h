#pragma once
// A program of ours started from an argument vector, its standard output into a file, for the
// tests that run several real programs at once; stopped (by its id) when dropped.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

// A program started from an argument vector, its output into a file; stopped when dropped.
class Program {
public:
    Program(std::vector<std::string> argv, const std::filesystem::path& out) : _out(out) {
        std::vector<char*> c;
        for (auto& a : argv) c.push_back(a.data());
        c.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&_pid, c[0], &fa, nullptr, c.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Program() { stop(); }
    // The exit code once it ends by itself within `secs`; -1 when it did not.
    int wait(double secs) {
        for (int i = 0; _pid > 0 && i < int(secs * 20); ++i) {
            int status;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    void stop() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        if (wait(5.0) == -1 && _pid > 0) {
            kill(_pid, SIGKILL);
            int status;
            waitpid(_pid, &status, 0);
        }
        _pid = -1;
    }
    // The number after `marker` in its output, waiting up to `secs`; 0 when none came.
    int number_after(const std::string& marker, double secs) const {
        for (int i = 0; i < int(secs * 20); ++i) {
            std::ifstream f(_out);
            std::string line;
            while (std::getline(f, line))
                if (size_t at = line.find(marker); at != std::string::npos)
                    return std::atoi(line.c_str() + at + marker.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    bool started() const { return _pid > 0; }

private:
    pid_t _pid = -1;
    std::filesystem::path _out;
};

}  // namespace test_support
