#pragma once
// A 128-bit UUID; its text form is upper-case 8-4-4-4-12 hexadecimal.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nolve {

struct Uuid {
    std::array<uint8_t, 16> bytes{};

    static Uuid random();
    // Parses the 36-character hyphenated form in either case; none for anything else.
    static std::optional<Uuid> parse(std::string_view text);
    std::string text() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
};

}  // namespace nolve
