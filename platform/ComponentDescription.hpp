#pragma once
// The description a host gives when it asks for a unit, and the options of that request.

#include <cstdint>

namespace nolve {

// Four printable characters packed big-endian into 32 bits ("abcd" -> 0x61626364).
constexpr std::uint32_t fourCharCode(const char (&code)[5]) noexcept {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

struct ComponentDescription {
    std::uint32_t componentType = 0;
    std::uint32_t componentSubType = 0;
    std::uint32_t componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;

    friend bool operator==(const ComponentDescription&, const ComponentDescription&) = default;
};

// How the host wants the unit loaded. The stand-in records the options and loads every unit in
// process.
enum class InstantiationOptions : std::uint32_t {
    none = 0,
    loadOutOfProcess = 1u << 0,
    loadInProcess = 1u << 1,
};

}  // namespace nolve
