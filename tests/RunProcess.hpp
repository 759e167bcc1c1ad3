#pragma once
// Runs a program to its end with standard output and error captured, for the tests that drive
// the command-line host or an independent reader.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace nolve::testing {

struct ProcessRun {
    int status = -1;  // the exit status, or -1 when the program did not start or did not exit
    std::string out;
    std::string err;
};

inline std::string slurpFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `command[0]` is the program's path; an empty `directory` keeps the current one.
inline ProcessRun runProcess(std::vector<std::string> command, const std::filesystem::path& directory = {}) {
    static std::atomic<int> serial{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("nolve-run-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    const std::string outPath = base.string() + ".out";
    const std::string errPath = base.string() + ".err";
    std::vector<char*> argv;
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    ProcessRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = slurpFile(outPath);
    run.err = slurpFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace nolve::testing
