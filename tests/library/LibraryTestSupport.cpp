/*
 * Gives the library tests a scratch file that is removed with its object, and a way to run the
 * Python scripts kept beside the tests.
 */
#include "LibraryTestSupport.hpp"

#include <unistd.h>

#include "RunProcess.hpp"

namespace nolve::librarytests {

namespace fs = std::filesystem;

// The process id keeps test processes running side by side apart; within one process, names must
// differ.
TemporaryFile::TemporaryFile(const std::string& name)
    : path_(fs::temp_directory_path() / ("nolve-library-" + std::to_string(::getpid()) + "-" + name)) {}

TemporaryFile::~TemporaryFile() {
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::error_code ignored;
    fs::remove(path_, ignored);
}

void TemporaryFile::write(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ProcessResult runPython(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/python3", std::string(NOLVE_LIBRARY_TESTS_DIR) + "/" + script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const testing::ProcessRun run = testing::runProcess(std::move(command));
    return ProcessResult{run.status, run.out};
}

}  // namespace nolve::librarytests
