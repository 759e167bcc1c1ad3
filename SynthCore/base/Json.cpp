#include "SynthCore/base/Json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "SynthCore/base/Numeric.hpp"

namespace nolve::json {
namespace {

[[noreturn]] void fail(std::string_view what, const char* problem) {
    std::string message(what);
    message += ": ";
    message += problem;
    throw JsonError(message);
}

void writeNumber(std::string& out, double d) {
    if (!std::isfinite(d)) throw JsonError("cannot write a non-finite number");
    char buffer[64];
    std::to_chars_result r;
    const float f = static_cast<float>(d);
    if (static_cast<double>(f) == d) {
        r = std::to_chars(buffer, buffer + sizeof buffer, f);
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, d);
    }
    out.append(buffer, r.ptr);
}

void writeString(std::string& out, const std::string& s) {
    try {
        out += Value(s).dump();
    } catch (const nlohmann::json::exception&) {
        throw JsonError("cannot write a string that is not valid UTF-8");
    }
}

void writeValue(std::string& out, const Value& v, const WriteOptions& options) {
    switch (v.type()) {
    case Value::value_t::null: out += "null"; break;
    case Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Value::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
    case Value::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
    case Value::value_t::number_float: writeNumber(out, v.get<double>()); break;
    case Value::value_t::string: writeString(out, v.get_ref<const std::string&>()); break;
    case Value::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : v) {
            if (!first) out += ',';
            first = false;
            writeValue(out, element, options);
        }
        out += ']';
        break;
    }
    case Value::value_t::object: {
        std::vector<std::pair<const std::string*, const Value*>> members;
        members.reserve(v.size());
        for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
        if (options.sortKeys) {
            std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        }
        out += '{';
        bool first = true;
        for (const auto& [key, value] : members) {
            if (!first) out += ',';
            first = false;
            writeString(out, *key);
            out += ':';
            writeValue(out, *value, options);
        }
        out += '}';
        break;
    }
    case Value::value_t::binary:
    case Value::value_t::discarded: throw JsonError("cannot write this JSON value");
    }
}

// A float number's double as the readers should see it. The lexer rounds the decimal text to a
// double; a float taken from that double can differ from the float nearest the text when the
// double lands exactly on the midpoint between two floats. The double is then moved one step
// toward the correctly rounded float. An integer literal too large for 64 bits also arrives here;
// one below -2^63 that rounds to exactly -2^63 is moved below it so the integer reader refuses it.
double forReaders(double d, const std::string& lexeme) {
    const bool integerLiteral = lexeme.find_first_of(".eE") == std::string::npos;
    if (integerLiteral && d == -9223372036854775808.0) return std::nextafter(d, -HUGE_VAL);
    float nearest = 0.0f;
    const auto [end, error] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), nearest);
    if (error != std::errc{} || end != lexeme.data() + lexeme.size()) return d;
    if (toFloat(d) == nearest) return d;
    return std::nextafter(d, static_cast<double>(nearest));
}

// The DOM builder with a nesting limit (the parser recurses, so hostile nesting could exhaust the
// stack) and float numbers read from their text.
class DocumentReader : public nlohmann::detail::json_sax_dom_parser<Value> {
    using Base = nlohmann::detail::json_sax_dom_parser<Value>;

public:
    DocumentReader(Value& document, int maxDepth) : Base(document, /*allow_exceptions_=*/true), maxDepth_(maxDepth) {}

    bool number_float(double value, const std::string& lexeme) {
        return Base::number_float(forReaders(value, lexeme), lexeme);
    }
    bool start_object(std::size_t elements) {
        enter();
        return Base::start_object(elements);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t elements) {
        enter();
        return Base::start_array(elements);
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

private:
    void enter() {
        if (depth_ >= maxDepth_) throw JsonError("JSON nested too deeply");
        ++depth_;
    }

    int maxDepth_;
    int depth_ = 0;
};

}  // namespace

Value parse(std::string_view text, int maxDepth) {
    // The lexer takes a NUL byte for the end of the input; valid JSON never holds a raw one, so a
    // text that does is refused rather than read up to it.
    if (text.find('\0') != std::string_view::npos) throw JsonError("malformed JSON: a NUL byte in the text");
    Value result;
    DocumentReader reader(result, maxDepth);
    try {
        Value::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(std::string("malformed JSON: ") + e.what());
    }
    return result;
}

std::string write(const Value& value, WriteOptions options) {
    std::string out;
    writeValue(out, value, options);
    return out;
}

const Value& requireObject(const Value& v, std::string_view what) {
    if (!v.is_object()) fail(what, "expected an object");
    return v;
}

const Value& require(const Value& object, const char* key) {
    if (!object.is_object()) fail(key, "expected an object holding this key");
    const auto it = object.find(key);
    if (it == object.end()) fail(key, "required key missing");
    if (it->is_null()) fail(key, "required key is null");
    return *it;
}

const Value* optional(const Value& object, const char* key) {
    if (!object.is_object()) fail(key, "expected an object holding this key");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string readString(const Value& v, std::string_view what) {
    if (!v.is_string()) fail(what, "expected a string");
    return v.get<std::string>();
}

bool readBool(const Value& v, std::string_view what) {
    if (!v.is_boolean()) fail(what, "expected a boolean");
    return v.get<bool>();
}

float readFloat(const Value& v, std::string_view what) {
    switch (v.type()) {
    case Value::value_t::number_integer: return static_cast<float>(v.get<int64_t>());
    case Value::value_t::number_unsigned: return static_cast<float>(v.get<uint64_t>());
    case Value::value_t::number_float: return toFloat(v.get<double>());
    default: fail(what, "expected a number");
    }
}

int64_t readInt(const Value& v, std::string_view what) {
    switch (v.type()) {
    case Value::value_t::number_integer: return v.get<int64_t>();
    case Value::value_t::number_unsigned: {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) fail(what, "integer out of range");
        return static_cast<int64_t>(u);
    }
    case Value::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) fail(what, "expected an integer");
        // 2^63 is exact as a double; anything at or beyond it does not fit.
        if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) fail(what, "integer out of range");
        return static_cast<int64_t>(d);
    }
    default: fail(what, "expected an integer");
    }
}

const Value::array_t& readArray(const Value& v, std::string_view what) {
    if (!v.is_array()) fail(what, "expected an array");
    return v.get_ref<const Value::array_t&>();
}

}  // namespace nolve::json
