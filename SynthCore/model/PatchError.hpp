#pragma once
// The one validation error of the patch model, thrown by every validated().

#include <exception>

namespace nolve {

struct PatchError : std::exception {
    enum Code { invalidData };
    Code code = invalidData;

    PatchError() = default;
    explicit PatchError(Code c) : code(c) {}
    const char* what() const noexcept override { return "invalidData"; }
    friend bool operator==(const PatchError& a, const PatchError& b) { return a.code == b.code; }
};

}  // namespace nolve
