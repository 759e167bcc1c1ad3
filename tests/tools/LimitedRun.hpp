#pragma once
// Runs a program as a hostile shell would: under a file-size limit with SIGXFSZ ignored (so a
// write past the limit fails instead of killing it), or with its standard output on a given
// file such as /dev/full. The limits are set in the child alone.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunProcess.hpp"

namespace nolve::testing {

struct Limits {
    std::optional<rlim_t> fileSizeBytes;  // RLIMIT_FSIZE of the child
    std::optional<std::string> standardOutput;  // a file to write stdout to instead of capturing it
};

inline ProcessRun runLimited(std::vector<std::string> command, const std::filesystem::path& directory,
                             const Limits& limits) {
    static int serial = 0;
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("nolve-limited-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    const std::string outPath = limits.standardOutput.value_or(base.string() + ".out");
    const std::string errPath = base.string() + ".err";
    std::vector<char*> argv;
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string where = directory.string();

    // Everything the child needs is made before the fork; after it only async-signal-safe calls.
    ProcessRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(where.c_str()) != 0) _exit(126);
        if (limits.fileSizeBytes) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGXFSZ, &ignore, nullptr);  // exec keeps an ignored signal ignored
            const rlimit limit{*limits.fileSizeBytes, *limits.fileSizeBytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!limits.standardOutput) {
        run.out = slurpFile(outPath);
        std::filesystem::remove(outPath);
    }
    run.err = slurpFile(errPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace nolve::testing
