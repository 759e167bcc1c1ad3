// nolve editor in the command-line host: the editor lives in the sibling program nolve-editor, so
// that the other commands start without loading the window system's libraries.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/nolve/Commands.hpp"

namespace nolve::cli {

int runEditor(ArgumentReader& reader) {
    // The program next to this one, found through the kernel's record of this executable rather
    // than the search path or the working directory.
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) {
        throw InputError("editor: cannot find this program's own path");
    }
    self.resize(static_cast<std::size_t>(length));
    const std::string editor = self.substr(0, self.rfind('/') + 1) + "nolve-editor";

    std::vector<char*> arguments{const_cast<char*>(editor.c_str()), const_cast<char*>("editor")};
    for (char* argument : reader.rest()) arguments.push_back(argument);
    arguments.push_back(nullptr);
    ::execv(editor.c_str(), arguments.data());
    throw InputError("editor: cannot start '" + editor + "': " + std::strerror(errno));
}

}  // namespace nolve::cli
