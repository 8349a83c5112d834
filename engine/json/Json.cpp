#include "engine/json/Json.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

struct Json::Payload {
    std::string string;
    array items;
    object members;
};

namespace {

const Json& nullJson() {
    static const Json value;
    return value;
}

// Integers of up to nine digits stay integers; longer ones become doubles, as json11 reads them.
constexpr size_t kMaxIntDigits = 9;

// Arrays and objects nested deeper than this are refused.
constexpr size_t kMaxDepth = 200;

void dumpString(const std::string& value, std::string& out) {
    out += '"';
    const size_t n = value.size();
    for (size_t i = 0; i < n; i++) {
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
                    i += 2;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    out += '"';
}

// A recursive-descent reader with json11's rules. Strings take any byte from 0x20 up unchanged, so
// text that dump() wrote (which passes bytes through as they are) always reads back, even when it
// is not valid UTF-8; \u escapes decode to UTF-8, and a surrogate that is not part of a pair keeps
// its three-byte form instead of failing the whole document.
class Parser {
  public:
    explicit Parser(const std::string& in) : mIn(in) {}

    // Returns false and leaves the reason in error() when the text is not one JSON document.
    bool parseDocument(Json& out) {
        if (!parseValue(out, 0)) return false;
        skipWhiteSpace();
        if (mPos != mIn.size()) return fail("unexpected trailing " + describe(mIn[mPos]) + at(mPos));
        return true;
    }

    const std::string& error() const { return mError; }

  private:
    bool parseValue(Json& out, size_t depth) {
        skipWhiteSpace();
        if (mPos == mIn.size()) return fail("unexpected end of input");
        const char ch = mIn[mPos];
        switch (ch) {
            case 'n':
                return parseLiteral("null", Json(), out);
            case 't':
                return parseLiteral("true", Json(true), out);
            case 'f':
                return parseLiteral("false", Json(false), out);
            case '"': {
                std::string value;
                if (!parseString(value)) return false;
                out = Json(std::move(value));
                return true;
            }
            case '[':
            case '{':
                // Deeper documents are refused so that reading and destroying them cannot exhaust the stack.
                if (depth >= kMaxDepth) return fail("exceeded maximum nesting depth");
                return ch == '[' ? parseArray(out, depth + 1) : parseObject(out, depth + 1);
            default:
                if (ch == '-' || isDigit(ch)) return parseNumber(out);
                return fail("expected value, got " + describe(ch) + at(mPos));
        }
    }

    bool parseLiteral(const char* word, Json value, Json& out) {
        const size_t length = std::char_traits<char>::length(word);
        if (mIn.compare(mPos, length, word) != 0) return fail(std::string("expected ") + word + at(mPos));
        mPos += length;
        out = std::move(value);
        return true;
    }

    bool parseArray(Json& out, size_t depth) {
        mPos++;  // '['
        Json::array items;
        skipWhiteSpace();
        if (peek(']')) {
            mPos++;
            out = Json(std::move(items));
            return true;
        }
        for (;;) {
            Json item;
            if (!parseValue(item, depth)) return false;
            items.push_back(std::move(item));
            skipWhiteSpace();
            if (peek(']')) break;
            if (!expect(',', "in array")) return false;
        }
        mPos++;
        out = Json(std::move(items));
        return true;
    }

    bool parseObject(Json& out, size_t depth) {
        mPos++;  // '{'
        Json::object members;
        skipWhiteSpace();
        if (peek('}')) {
            mPos++;
            out = Json(std::move(members));
            return true;
        }
        for (;;) {
            skipWhiteSpace();
            if (!peek('"')) return failExpected("'\"' to start a member name");
            std::string key;
            if (!parseString(key)) return false;
            skipWhiteSpace();
            if (!expect(':', "after member name")) return false;
            Json value;
            if (!parseValue(value, depth)) return false;
            // A repeated key keeps its last value.
            members[std::move(key)] = std::move(value);
            skipWhiteSpace();
            if (peek('}')) break;
            if (!expect(',', "in object")) return false;
        }
        mPos++;
        out = Json(std::move(members));
        return true;
    }

    bool parseString(std::string& out) {
        const size_t start = mPos++;  // '"'
        // A high surrogate waits here for the low one that may follow it.
        long pendingHigh = -1;
        for (;;) {
            if (mPos == mIn.size()) return fail("unterminated string starting" + at(start));
            const char ch = mIn[mPos++];
            if (ch != '\\' || mPos == mIn.size() || mIn[mPos] != 'u') {
                if (pendingHigh >= 0) appendUtf8(pendingHigh, out);
                pendingHigh = -1;
            }
            if (ch == '"') return true;
            if (static_cast<unsigned char>(ch) < 0x20)
                return fail("unescaped " + describe(ch) + " in string" + at(mPos - 1));
            if (ch != '\\') {
                out += ch;
                continue;
            }
            if (mPos == mIn.size()) return fail("unterminated string starting" + at(start));
            const char escape = mIn[mPos++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    long codePoint = 0;
                    if (!parseHex4(codePoint)) return false;
                    if (pendingHigh >= 0 && codePoint >= 0xdc00 && codePoint <= 0xdfff) {
                        appendUtf8(0x10000 + ((pendingHigh - 0xd800) << 10) + (codePoint - 0xdc00), out);
                        pendingHigh = -1;
                    } else {
                        if (pendingHigh >= 0) appendUtf8(pendingHigh, out);
                        pendingHigh = -1;
                        if (codePoint >= 0xd800 && codePoint <= 0xdbff) {
                            pendingHigh = codePoint;
                        } else {
                            appendUtf8(codePoint, out);
                        }
                    }
                    break;
                }
                default:
                    return fail("invalid escape " + describe(escape) + " in string" + at(mPos - 1));
            }
        }
    }

    bool parseHex4(long& codePoint) {
        const size_t start = mPos;
        for (int i = 0; i < 4; i++, mPos++) {
            const char ch = mPos < mIn.size() ? mIn[mPos] : '\0';
            int digit;
            if (isDigit(ch)) {
                digit = ch - '0';
            } else if (ch >= 'a' && ch <= 'f') {
                digit = ch - 'a' + 10;
            } else if (ch >= 'A' && ch <= 'F') {
                digit = ch - 'A' + 10;
            } else {
                return fail("bad \\u escape" + at(start - 2));
            }
            codePoint = codePoint * 16 + digit;
        }
        return true;
    }

    bool parseNumber(Json& out) {
        const size_t start = mPos;
        if (peek('-')) mPos++;
        if (peek('0')) {
            mPos++;
            if (mPos < mIn.size() && isDigit(mIn[mPos]))
                return fail("leading zeros are not permitted" + at(start));
        } else if (mPos < mIn.size() && isDigit(mIn[mPos])) {
            skipDigits();
        } else {
            return failExpected("a digit in number");
        }
        const size_t intDigits = mPos - start - (mIn[start] == '-' ? 1 : 0);
        bool integral = true;
        if (peek('.')) {
            integral = false;
            mPos++;
            if (mPos == mIn.size() || !isDigit(mIn[mPos]))
                return failExpected("a digit after the decimal point");
            skipDigits();
        }
        if (peek('e') || peek('E')) {
            integral = false;
            mPos++;
            if (peek('+') || peek('-')) mPos++;
            if (mPos == mIn.size() || !isDigit(mIn[mPos])) return failExpected("a digit in the exponent");
            skipDigits();
        }
        if (integral && intDigits <= kMaxIntDigits) {
            out = Json(static_cast<int>(std::strtol(mIn.c_str() + start, nullptr, 10)));
            return true;
        }
        // strtod reads the decimal point of the current locale, so the token is given in that form.
        std::string token = mIn.substr(start, mPos - start);
        const char localePoint = *std::localeconv()->decimal_point;
        for (char& c : token)
            if (c == '.') c = localePoint;
        const double value = std::strtod(token.c_str(), nullptr);
        if (!std::isfinite(value)) return fail("number out of range" + at(start));
        out = Json(value);
        return true;
    }

    static void appendUtf8(long codePoint, std::string& out) {
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xc0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3f));
        } else if (codePoint < 0x10000) {
            out += static_cast<char>(0xe0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (codePoint & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (codePoint >> 18));
            out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (codePoint & 0x3f));
        }
    }

    static bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

    // "'x'" for a printable character, its byte value otherwise.
    static std::string describe(char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        char buf[24];
        if (byte >= 0x20 && byte < 0x7f) {
            std::snprintf(buf, sizeof buf, "'%c' (%u)", ch, byte);
        } else {
            std::snprintf(buf, sizeof buf, "byte %u", byte);
        }
        return buf;
    }

    static std::string at(size_t offset) { return " at offset " + std::to_string(offset); }

    void skipWhiteSpace() {
        while (mPos < mIn.size() &&
               (mIn[mPos] == ' ' || mIn[mPos] == '\t' || mIn[mPos] == '\n' || mIn[mPos] == '\r'))
            mPos++;
    }

    void skipDigits() {
        while (mPos < mIn.size() && isDigit(mIn[mPos])) mPos++;
    }

    bool peek(char ch) const { return mPos < mIn.size() && mIn[mPos] == ch; }

    bool expect(char ch, const char* where) {
        if (peek(ch)) {
            mPos++;
            return true;
        }
        return failExpected(std::string("'") + ch + "' " + where);
    }

    bool failExpected(const std::string& what) {
        if (mPos == mIn.size()) return fail("unexpected end of input, expected " + what);
        return fail("expected " + what + ", got " + describe(mIn[mPos]) + at(mPos));
    }

    bool fail(std::string message) {
        mError = std::move(message);
        return false;
    }

    const std::string& mIn;
    size_t mPos = 0;
    std::string mError;
};

}  // namespace

Json::Json(double value) : mType(NUMBER), mNumber(value) {}

Json::Json(int value) : mType(NUMBER), mIntegral(true), mInt(value), mNumber(value) {}

Json::Json(bool value) : mType(BOOL), mBool(value) {}

Json::Json(const std::string& value) : Json(std::string(value)) {}

Json::Json(std::string&& value) : mType(STRING) {
    auto payload = std::make_shared<Payload>();
    payload->string = std::move(value);
    mPayload = std::move(payload);
}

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
    if (mType != other.mType) return false;
    switch (mType) {
        case NUL:
            return true;
        case NUMBER:
            return mNumber == other.mNumber;
        case BOOL:
            return mBool == other.mBool;
        case STRING:
            return mPayload == other.mPayload || mPayload->string == other.mPayload->string;
        case ARRAY:
            return mPayload == other.mPayload || mPayload->items == other.mPayload->items;
        case OBJECT:
            return mPayload == other.mPayload || mPayload->members == other.mPayload->members;
    }
    return false;
}

void Json::dump(std::string& out) const {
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
                std::snprintf(buf, sizeof buf, "%.17g", mNumber);
                out += buf;
            } else {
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

Json Json::parse(const std::string& in, std::string& err) {
    err.clear();
    Parser parser(in);
    Json value;
    if (parser.parseDocument(value)) return value;
    err = parser.error();
    return Json();
}
