/*
 * Turns JSON text into immutable Json values and back. Json::parse() lets nlohmann's SAX parser
 * drive a Builder, which keeps a stack of the containers still open and hands each finished one to
 * its parent until the root is left. Strings, arrays and objects live in a shared, constant
 * Payload, while numbers and booleans sit in the Json itself. Reading a value as the wrong type,
 * or a member that is absent, gives a static empty or null value, so lookups can be chained
 * without checks. dump() walks the same tree recursively and appends text to the caller's string.
 */
#include "engine/json/Json.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

// One struct serves all three shared types; a constructor fills just the field that fits its type,
// and the other two stay empty.
struct Json::Payload {
    std::string string;
    array items;
    object members;
};

namespace {

// operator[] returns references, so a miss needs an object that outlives the call. It also lets
// doc["a"]["b"] work when "a" is absent.
const Json& nullJson() {
    static const Json value;
    return value;
}

// Integers up to nine digits stay integers; longer ones become doubles, as json11 reads them.
constexpr long long kLargestParsedInt = 999999999;

// Deeper documents are refused so that building and destroying a value cannot exhaust the stack.
constexpr size_t kMaxDepth = 200;

// Appends the quoted text. Bytes from 0x7f up are copied as they are, so UTF-8 passes through,
// apart from the two line separators handled below.
void dumpString(const std::string& value, std::string& out) {
    out += '"';
    const size_t n = value.size();
    for (size_t i = 0; i < n; i++) {
        // Unsigned, because a plain char may be signed and UTF-8 bytes would then be negative and
        // pass the control-character test.
        const auto ch = static_cast<unsigned char>(value[i]);
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (ch <= 0x1f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    out += buf;
                } else if (ch == 0xe2 && i + 2 < n && static_cast<unsigned char>(value[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(value[i + 2]) == 0xa8 ||
                            static_cast<unsigned char>(value[i + 2]) == 0xa9)) {
                    // U+2028 and U+2029 end a line in JavaScript; escaped, the text can be put in a script.
                    out += static_cast<unsigned char>(value[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
                    // The loop's own i++ skips the third byte of the sequence.
                    i += 2;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    out += '"';
}

// Builds Json values from nlohmann's parse events, so no intermediate nlohmann value is made.
class Builder {
  public:
    using string_t = std::string;
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using binary_t = nlohmann::json::binary_t;

    bool null() { return add(Json()); }
    bool boolean(bool value) { return add(Json(value)); }
    // The parser reports negative integers here and the others through number_unsigned(). A value
    // past the limit becomes a double, which is exact only up to 2^53: 9007199254740993 is stored
    // as 9007199254740992.
    bool number_integer(number_integer_t value) {
        if (value >= -kLargestParsedInt && value <= kLargestParsedInt)
            return add(Json(static_cast<int>(value)));
        return add(Json(static_cast<double>(value)));
    }
    bool number_unsigned(number_unsigned_t value) {
        if (value <= static_cast<number_unsigned_t>(kLargestParsedInt))
            return add(Json(static_cast<int>(value)));
        return add(Json(static_cast<double>(value)));
    }
    // The number's source text is dropped, so 1.0 in the input is dumped as 1.
    bool number_float(number_float_t value, const string_t&) { return add(Json(value)); }
    bool string(string_t& value) { return add(Json(std::move(value))); }
    // The SAX interface requires this handler, though JSON text has no binary values.
    bool binary(binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(size_t) { return open(true); }
    bool key(string_t& key) {
        // Held in the open object until add() receives the value that belongs to it.
        mStack.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(size_t) { return open(false); }
    bool end_array() { return close(); }

    // Returning false from a handler stops the parser; the message kept by fail() is what parse()
    // reports.
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& ex) {
        return fail(ex.what());
    }

    Json result() { return std::move(mRoot); }
    const std::string& error() const { return mError; }

  private:
    struct Container {
        bool isObject;
        Json::array items;
        Json::object members;
        std::string key;
    };

    // Puts a finished value where it belongs: the root when no container is open, else the
    // innermost one. For {"a":[1]} the 1 goes into the array, and close() then adds that array to
    // the object under "a".
    bool add(Json value) {
        if (mStack.empty()) {
            mRoot = std::move(value);
            return true;
        }
        Container& top = mStack.back();
        if (top.isObject) {
            // A repeated key keeps its last value.
            top.members[std::move(top.key)] = std::move(value);
            // A moved-from string has an unspecified value, so it is reset before the next key.
            top.key.clear();
        } else {
            top.items.push_back(std::move(value));
        }
        return true;
    }

    bool open(bool isObject) {
        // The stack holds one entry per open container, so 200 levels are accepted and the 201st
        // is refused.
        if (mStack.size() >= kMaxDepth) return fail("exceeded maximum nesting depth");
        mStack.push_back(Container{isObject, {}, {}, {}});
        return true;
    }

    bool close() {
        // Taken off the stack before add() runs, so that add() sees the parent and not the
        // container being closed.
        Container top = std::move(mStack.back());
        mStack.pop_back();
        return add(top.isObject ? Json(std::move(top.members)) : Json(std::move(top.items)));
    }

    bool fail(std::string message) {
        mError = std::move(message);
        return false;
    }

    std::vector<Container> mStack;
    Json mRoot;
    std::string mError;
};

}  // namespace

Json::Json(double value) : mType(NUMBER), mNumber(value) {}

// The value is kept in both forms: mInt for dumping, mNumber so that number_value() and operator==
// need not care how the number was made.
Json::Json(int value) : mType(NUMBER), mIntegral(true), mInt(value), mNumber(value) {}

Json::Json(bool value) : mType(BOOL), mBool(value) {}

// Makes a copy and passes it to the moving constructor, which builds the payload.
Json::Json(const std::string& value) : Json(std::string(value)) {}

Json::Json(std::string&& value) : mType(STRING) {
    // Filled while still writable; the member pointer it moves to is to a const Payload, so copies
    // can share it.
    auto payload = std::make_shared<Payload>();
    payload->string = std::move(value);
    mPayload = std::move(payload);
}

// A null pointer gives an empty string, not a JSON null.
Json::Json(const char* value) : Json(std::string(value ? value : "")) {}

Json::Json(const array& values) : Json(array(values)) {}

Json::Json(array&& values) : mType(ARRAY) {
    auto payload = std::make_shared<Payload>();
    payload->items = std::move(values);
    mPayload = std::move(payload);
}

Json::Json(const object& values) : Json(object(values)) {}

Json::Json(object&& values) : mType(OBJECT) {
    auto payload = std::make_shared<Payload>();
    payload->members = std::move(values);
    mPayload = std::move(payload);
}

double Json::number_value() const {
    return mType == NUMBER ? mNumber : 0;
}

// Fractions are cut toward zero, so 2.9 reads as 2 and -2.9 as -2.
int Json::int_value() const {
    if (mType != NUMBER) return 0;
    if (mIntegral) return mInt;
    // Out-of-range and NaN doubles clamp instead of the undefined conversion.
    if (std::isnan(mNumber)) return 0;
    if (mNumber >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (mNumber <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(mNumber);
}

bool Json::bool_value() const {
    return mType == BOOL && mBool;
}

const std::string& Json::string_value() const {
    static const std::string empty;
    // The type is tested first because values of other types have no payload to read. The
    // reference is valid while some Json still shares the payload.
    return mType == STRING ? mPayload->string : empty;
}

const Json::array& Json::array_items() const {
    static const array empty;
    return mType == ARRAY ? mPayload->items : empty;
}

const Json::object& Json::object_items() const {
    static const object empty;
    return mType == OBJECT ? mPayload->members : empty;
}

const Json& Json::operator[](size_t index) const {
    const array& items = array_items();
    return index < items.size() ? items[index] : nullJson();
}

const Json& Json::operator[](const std::string& key) const {
    const object& members = object_items();
    auto it = members.find(key);
    return it != members.end() ? it->second : nullJson();
}

bool Json::operator==(const Json& other) const {
    // No conversion between types: null, 0, false and "" all differ from each other.
    if (mType != other.mType) return false;
    switch (mType) {
        case NUL:
            return true;
        case NUMBER:
            return mNumber == other.mNumber;
        case BOOL:
            return mBool == other.mBool;
        case STRING:
            // Copies that share a payload are equal without looking inside; the array and object
            // cases save a whole tree walk this way.
            return mPayload == other.mPayload || mPayload->string == other.mPayload->string;
        case ARRAY:
            return mPayload == other.mPayload || mPayload->items == other.mPayload->items;
        case OBJECT:
            return mPayload == other.mPayload || mPayload->members == other.mPayload->members;
    }
    return false;
}

// Appends to out without clearing it, which lets nested values write into one string.
void Json::dump(std::string& out) const {
    // Large enough for both formats: the longest %.17g text, such as -1.7976931348623157e+308, has
    // 24 characters.
    char buf[32];
    switch (mType) {
        case NUL:
            out += "null";
            break;
        case BOOL:
            out += mBool ? "true" : "false";
            break;
        case NUMBER:
            if (mIntegral) {
                std::snprintf(buf, sizeof buf, "%d", mInt);
                out += buf;
            } else if (std::isfinite(mNumber)) {
                // Seventeen significant digits bring back the same double when read again, at the
                // price of longer text: 0.1 is written as 0.10000000000000001.
                std::snprintf(buf, sizeof buf, "%.17g", mNumber);
                out += buf;
            } else {
                // JSON has no text for infinity or NaN.
                out += "null";
            }
            break;
        case STRING:
            dumpString(mPayload->string, out);
            break;
        case ARRAY: {
            out += '[';
            bool first = true;
            for (const Json& item : mPayload->items) {
                if (!first) out += ", ";
                first = false;
                item.dump(out);
            }
            out += ']';
            break;
        }
        case OBJECT: {
            out += '{';
            bool first = true;
            // std::map iterates in key order, which keeps the output the same whatever the order
            // of insertion.
            for (const auto& [key, value] : mPayload->members) {
                if (!first) out += ", ";
                first = false;
                dumpString(key, out);
                out += ": ";
                value.dump(out);
            }
            out += '}';
            break;
        }
    }
}

// The text "null" also yields a null value, so callers must look at err to tell success from
// failure.
Json Json::parse(const std::string& in, std::string& err) {
    err.clear();
    Builder builder;
    try {
        if (nlohmann::json::sax_parse(in, &builder)) return builder.result();
        err = builder.error().empty() ? "invalid JSON" : builder.error();
    } catch (const std::exception& ex) {
        err = ex.what();
    }
    return Json();
}
