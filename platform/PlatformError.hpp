#pragma once
// Errors of the plugin stand-in: a {domain, code} pair, and a value-or-error result.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/PlatformCheck.hpp"

namespace nolve {

// An error as a unit, a bus or the base class reports it. No user information is carried.
struct PlatformError {
    std::string domain{};
    std::int64_t code = 0;

    friend bool operator==(const PlatformError&, const PlatformError&) = default;
};

// The domain of the errors the stand-in itself raises.
inline constexpr const char* platformErrorDomain = "NolvePlatform";

// Codes in platformErrorDomain. Refused formats reuse the render status for an unsupported format.
namespace platform_error_code {
inline constexpr std::int64_t invalidComponentDescription = 1;
inline constexpr std::int64_t formatNotSupported = -10868;
}  // namespace platform_error_code

// Empty on success. Operations that make nothing return this.
using PlatformStatus = std::optional<PlatformError>;

// A value or the error that prevented it. Reading the wrong side is a programming error.
template <typename T>
class [[nodiscard]] PlatformResult {
public:
    PlatformResult(T value) : content_(std::in_place_index<0>, std::move(value)) {}
    // Also from anything T is made from, so a shared_ptr<Derived> returns as a shared_ptr<Base>.
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, PlatformError>) PlatformResult(U&& value)
        : content_(std::in_place_index<0>, std::forward<U>(value)) {}
    PlatformResult(PlatformError error) : content_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return content_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & {
        NOLVE_PLATFORM_CHECK(ok(), "PlatformResult::value() read from an error");
        return std::get<0>(content_);
    }
    const T& value() const& {
        NOLVE_PLATFORM_CHECK(ok(), "PlatformResult::value() read from an error");
        return std::get<0>(content_);
    }
    T&& value() && {
        NOLVE_PLATFORM_CHECK(ok(), "PlatformResult::value() read from an error");
        return std::get<0>(std::move(content_));
    }
    const PlatformError& error() const {
        NOLVE_PLATFORM_CHECK(!ok(), "PlatformResult::error() read from a value");
        return std::get<1>(content_);
    }

private:
    std::variant<T, PlatformError> content_;
};

}  // namespace nolve
