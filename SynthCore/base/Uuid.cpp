/*
 * Creates, reads and prints UUIDs through libuuid, copying the 16 raw bytes unchanged between its
 * uuid_t and `bytes`.
 */
#include "SynthCore/base/Uuid.hpp"

#include <cctype>
#include <cstring>

#include <uuid/uuid.h>

namespace nolve {

Uuid Uuid::random() {
    Uuid out;
    uuid_t raw;
    uuid_generate_random(raw);
    std::memcpy(out.bytes.data(), raw, 16);
    return out;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    for (std::size_t i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // isxdigit needs a non-negative value, hence the unsigned char.
        if (hyphen ? c != '-' : !std::isxdigit(c)) return std::nullopt;
    }
    // uuid_parse reads a NUL-terminated string, which a string_view does not promise.
    char buffer[37];
    std::memcpy(buffer, text.data(), 36);
    buffer[36] = '\0';
    uuid_t raw;
    if (uuid_parse(buffer, raw) != 0) return std::nullopt;
    Uuid out;
    std::memcpy(out.bytes.data(), raw, 16);
    return out;
}

std::string Uuid::text() const {
    uuid_t raw;
    std::memcpy(raw, bytes.data(), 16);
    // Room for 36 characters and the terminating NUL, which the returned string leaves out.
    char buffer[37];
    uuid_unparse_upper(raw, buffer);
    return std::string(buffer, 36);
}

}  // namespace nolve
