#pragma once
// Strict JSON reading and writing for the persisted records, on nlohmann/json.
// Reading checks only shape: required keys, JSON types and integral integers.
// Writing keeps keys in insertion (field) order, prints float32 values in their
// shortest float32 form and refuses non-finite numbers.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolve::json {

using Value = nlohmann::ordered_json;

// The reader's and writer's error.
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses a complete JSON text: every byte up to the end of `text` belongs to the one document.
// Malformed text, invalid UTF-8, a NUL byte anywhere and nesting deeper than `maxDepth` fail with
// JsonError.
Value parse(std::string_view text, int maxDepth = 64);

struct WriteOptions {
    bool sortKeys = false;  // byte-wise order of the UTF-8 keys
};

// Compact JSON text; fails with JsonError on a non-finite number.
std::string write(const Value& value, WriteOptions options = {});

// A float32 as a JSON number (exact: the writer prints it back in float32 form).
inline Value number(float v) { return Value(static_cast<double>(v)); }

// Shape readers. Each fails with JsonError naming `what` on a wrong type.
const Value& requireObject(const Value& v, std::string_view what);
// A required key: present and not null.
const Value& require(const Value& object, const char* key);
// An optional key: nullptr when absent or null.
const Value* optional(const Value& object, const char* key);

std::string readString(const Value& v, std::string_view what);
bool readBool(const Value& v, std::string_view what);
// Any JSON number as the float32 nearest its decimal text (beyond the float range it becomes an
// infinity).
float readFloat(const Value& v, std::string_view what);
// A JSON number with an integral value that fits a signed 64-bit integer; integer literals
// beyond -2^63 ... 2^63 - 1 fail.
int64_t readInt(const Value& v, std::string_view what);
const Value::array_t& readArray(const Value& v, std::string_view what);

}  // namespace nolve::json
