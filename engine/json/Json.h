#pragma once
// An immutable JSON value with json11's interface and text form. The save file, service replies
// and page arguments are read and written through it; the text that dump() produces is stable
// (keys in byte order, ", " and ": " separators), so saved data compares and hashes alike.
//
// Values are cheap to copy: strings, arrays and objects share their payload.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Json {
  public:
    enum Type { NUL, NUMBER, BOOL, STRING, ARRAY, OBJECT };

    using array = std::vector<Json>;
    using object = std::map<std::string, Json>;

    Json() noexcept = default;
    Json(std::nullptr_t) noexcept {}
    Json(double value);
    Json(int value);
    Json(bool value);
    Json(const std::string& value);
    Json(std::string&& value);
    Json(const char* value);
    Json(const array& values);
    Json(array&& values);
    Json(const object& values);
    Json(object&& values);
    // A pointer would otherwise silently become a bool.
    Json(void*) = delete;

    Type type() const { return mType; }
    bool is_null() const { return mType == NUL; }
    bool is_number() const { return mType == NUMBER; }
    bool is_bool() const { return mType == BOOL; }
    bool is_string() const { return mType == STRING; }
    bool is_array() const { return mType == ARRAY; }
    bool is_object() const { return mType == OBJECT; }

    // Each accessor returns the zero value (0, false, "", empty) when the type differs.
    double number_value() const;
    int int_value() const;
    bool bool_value() const;
    const std::string& string_value() const;
    const array& array_items() const;
    const object& object_items() const;

    // Element or member; a missing one (or a value of another type) reads as null.
    const Json& operator[](size_t index) const;
    const Json& operator[](const std::string& key) const;

    // Numbers compare by value whether they were made from an int or a double.
    bool operator==(const Json& other) const;
    bool operator!=(const Json& other) const { return !(*this == other); }

    void dump(std::string& out) const;
    std::string dump() const {
        std::string out;
        dump(out);
        return out;
    }

    // Parses one JSON document (RFC 8259, nothing after it but white space). On failure returns
    // null and sets err to a description; err is empty on success. Never throws.
    static Json parse(const std::string& in, std::string& err);

  private:
    struct Payload;

    Type mType = NUL;
    // A number made from an int (or parsed as a short integer) dumps as an integer.
    bool mIntegral = false;
    bool mBool = false;
    int mInt = 0;
    double mNumber = 0;
    std::shared_ptr<const Payload> mPayload;
};
