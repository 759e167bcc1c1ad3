#pragma once
// Small helpers of the library tests: temporary files and running Debian's own Python on a script.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nolve::librarytests {

// A file under the temporary directory, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& name);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

struct ProcessResult {
    int status = -1;
    std::string out;
};

// Runs /usr/bin/python3 (where Debian's python3-mido lives) on a script of this folder.
ProcessResult runPython(const std::string& script, const std::vector<std::string>& arguments);

}  // namespace nolve::librarytests
