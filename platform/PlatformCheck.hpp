#pragma once
// The always-on check for broken invariants inside the plugin stand-in (it depends on no other
// Nolve library, so it carries its own).

#include <cstdio>
#include <cstdlib>

namespace nolve {

[[noreturn]] inline void platformFatalError(const char* message) noexcept {
    std::fprintf(stderr, "Nolve platform: fatal error: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

#define NOLVE_PLATFORM_CHECK(condition, message)                \
    do {                                                        \
        if (!(condition)) ::nolve::platformFatalError(message); \
    } while (false)

}  // namespace nolve
