/*
 * Checks the Json value type from three sides: the text dump writes, the text parse accepts or
 * refuses, and what lookups and comparisons return. Many tests are tables walked by one loop, so a
 * new case is usually one more row. Valid input goes through parseOk, which reports any parse
 * error as a failure, while refused and mangled input is given to Json::parse directly so that the
 * error string can be examined. Several tests feed dump output back into parse, so a change to the
 * text form must keep both directions in step.
 */
#include "engine/json/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// Documents nested deeper than this are refused.
constexpr size_t kDepthLimitForTest = 200;

Json parseOk(const std::string& text) {
    // Starting from a non-empty string makes the check below prove that a successful parse clears
    // err, not merely that it leaves it alone.
    std::string err = "not cleared";
    Json value = Json::parse(text, err);
    EXPECT_EQ(err, "") << "text: " << text;
    return value;
}

TEST(JsonDump, EveryKindOfValueInJson11TextForm) {
    struct Case {
        Json value;
        const char* text;
    };
    // Doubles are written with 17 significant digits, enough to read back the exact value, which
    // is why 0.1 looks so long. 1e300 * 1e300 overflows to infinity, which JSON cannot express, so
    // null is written. Key order is by unsigned byte: "Z" (0x5a) precedes "z" (0x7a), and a key
    // starting with 0xc3 follows "b".
    const Case cases[] = {
        {Json(), "null"},
        {Json(nullptr), "null"},
        {Json(true), "true"},
        {Json(false), "false"},
        {Json(0), "0"},
        {Json(-42), "-42"},
        {Json(2147483647), "2147483647"},
        {Json(3.0), "3"},
        {Json(0.1), "0.10000000000000001"},
        {Json(-1.5e-7), "-1.4999999999999999e-07"},
        {Json(1e300 * 1e300), "null"},
        {Json("plain"), "\"plain\""},
        {Json(std::string()), "\"\""},
        {Json(Json::array{}), "[]"},
        {Json(Json::object{}), "{}"},
        {Json(Json::array{1, "two", Json(), Json::array{false}}), "[1, \"two\", null, [false]]"},
        // Members come out in byte order of their keys, whatever order they were added in.
        {Json(Json::object{{"b", 2}, {"a", Json::object{{"z", true}, {"Z", 1.25}}}, {"\xc3\xa9", ""}}),
         "{\"a\": {\"Z\": 1.25, \"z\": true}, \"b\": 2, \"\xc3\xa9\": \"\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.dump(), c.text);
}

TEST(JsonDump, AppendsToTheGivenString) {
    // The prefix would be lost if this overload assigned to its argument instead of adding to it.
    std::string out = "x=";
    Json(Json::array{1, 2}).dump(out);
    EXPECT_EQ(out, "x=[1, 2]");
}

TEST(JsonParse, CanonicalDocumentsRoundTripToTheSameText) {
    const char* documents[] = {
        "null",
        "{\"coins\": 120, \"name\": \"\xe3\x81\x82\", \"scores\": [1, 2.5, -3], \"ok\": true, \"x\": null}",
        "{\"common\": {\"stat\": 1}, \"list\": [{\"id\": 7, \"v\": \"a\\nb\"}, {}], \"t\": [[], [[]]]}",
        "[0.10000000000000001, 1e+20, -0, \"\\\"\\\\\\u001f\"]",
    };
    for (const char* text : documents) {
        Json value = parseOk(text);
        std::string dumped = value.dump();
        Json again = parseOk(dumped);
        EXPECT_EQ(again, value) << text;
        // The second dump is compared with the first, not with the source text, because the source
        // need not be in dump's own form: -0 is read as an integer and comes out as 0.
        EXPECT_EQ(again.dump(), dumped) << text;
    }
    // White space and member order do not survive; the values do.
    EXPECT_EQ(parseOk(" {\"b\" :[ 1 ,2 ] ,\n\"a\":{}}\t").dump(), "{\"a\": {}, \"b\": [1, 2]}");
}

// The border is the count of digits, not the range of int: 999999999 has nine digits and stays an
// integer, while 1000000000 has ten and becomes a double although it would fit. Nine digits cannot
// overflow a 32-bit int. The row for -0 shows the difference in the text, since a double would
// print as "-0".
TEST(JsonParse, ShortIntegersStayIntegersOthersBecomeDoubles) {
    struct Case {
        const char* text;
        bool integral;  // dumps through "%d"
        double number;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"999999999", true, 999999999},
        {"-999999999", true, -999999999},
        {"1000000000", false, 1e9},
        {"3000000000", false, 3e9},
        {"12345678901234567890", false, 12345678901234567890.0},
        {"123456789012345678901234", false, 123456789012345678901234.0},
        {"1.0", false, 1},
        {"2e3", false, 2000},
        {"2.5", false, 2.5},
    };
    for (const Case& c : cases) {
        Json value = parseOk(c.text);
        ASSERT_TRUE(value.is_number()) << c.text;
        EXPECT_EQ(value.number_value(), c.number) << c.text;
        // The longest "%.17g" result takes 24 characters, as in -1.2345678901234567e-308, so 40
        // leaves room for the terminator.
        char expected[40];
        if (c.integral) {
            std::snprintf(expected, sizeof expected, "%d", static_cast<int>(c.number));
        } else {
            std::snprintf(expected, sizeof expected, "%.17g", c.number);
        }
        EXPECT_EQ(value.dump(), expected) << c.text;
    }
    // Integers and doubles of the same value are equal; int_value truncates and clamps.
    EXPECT_EQ(Json(3), Json(3.0));
    // Truncation is towards zero, so 2.9 gives 2 and -2.9 gives -2, not -3. Values outside int
    // have to be clamped before the cast, because C++ leaves such a conversion undefined.
    EXPECT_EQ(parseOk("2.9").int_value(), 2);
    EXPECT_EQ(parseOk("-2.9").int_value(), -2);
    EXPECT_EQ(parseOk("1e12").int_value(), 2147483647);
    // The smallest int is written as a subtraction because 2147483648 is not an int literal, and
    // negating it would give a wider type.
    EXPECT_EQ(parseOk("-1e12").int_value(), -2147483647 - 1);
}

TEST(JsonParse, ErrorsReturnNullWithAMessage) {
    // 201 brackets of each sort: the text is balanced, so depth is the only ground for refusing
    // it.
    std::string deep(kDepthLimitForTest + 1, '[');
    deep += std::string(kDepthLimitForTest + 1, ']');
    const std::string cases[] = {
        "",
        "   ",
        "{",
        "[1,]",
        "[1 2]",
        "{\"a\" 1}",
        "{a: 1}",
        "{\"a\": 1,}",
        "tru",
        "nulll",
        "01",
        "+1",
        ".5",
        "1.",
        "NaN",
        "1e400",
        "'single'",
        "\"unterminated",
        std::string("\"tab\tinside\""),
        std::string("\"nul\0inside\"", 12),
        "\"\\x41\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        // Strings must be well-formed UTF-8.
        "\"\xff\"",
        "\"\xe3\x81\"",
        "[1] trailing",
        "{} {}",
        "// comment\n1",
        deep,
    };
    for (const std::string& text : cases) {
        std::string err;
        Json value = Json::parse(text, err);
        EXPECT_TRUE(value.is_null()) << text;
        // The message is what marks a failure; a null value alone could also come from the valid
        // document "null".
        EXPECT_NE(err, "") << text;
    }
    // A failed parse does not leave its message behind for the next one.
    std::string err;
    Json::parse("[", err);
    // If the first parse left err empty, the last check would pass without proving that anything
    // was cleared.
    ASSERT_NE(err, "");
    Json::parse("[]", err);
    EXPECT_EQ(err, "");
}

// Together with the 201 levels refused above, this fixes the limit from both sides. The text
// equals its dump because no array here has two items, so no separator is written.
TEST(JsonParse, NestingUpToTheLimitIsAccepted) {
    std::string text = std::string(kDepthLimitForTest, '[') + std::string(kDepthLimitForTest, ']');
    Json value = parseOk(text);
    EXPECT_TRUE(value.is_array());
    EXPECT_EQ(value.dump(), text);
}

TEST(JsonAccess, MissingMembersAndWrongTypesReadAsZeroValues) {
    Json reply = parseOk("{\"stat\": 1, \"list\": [\"a\", 2], \"user\": {\"name\": \"n\"}, \"flag\": true}");
    EXPECT_EQ(reply["stat"].int_value(), 1);
    EXPECT_EQ(reply["list"][0].string_value(), "a");
    EXPECT_EQ(reply["user"]["name"].string_value(), "n");

    EXPECT_TRUE(reply["missing"].is_null());
    // A failed lookup yields a null that can be indexed again by key or position, so a chain of
    // any depth needs no checks between its steps.
    EXPECT_TRUE(reply["missing"]["deeper"][3].is_null());
    // The list has two items, so index 2 is the first one past the end.
    EXPECT_TRUE(reply["list"][2].is_null());
    EXPECT_TRUE(reply["list"]["key"].is_null());
    EXPECT_TRUE(reply[0].is_null());
    EXPECT_TRUE(reply["stat"]["x"].is_null());

    const Json& stat = reply["stat"];
    EXPECT_EQ(stat.string_value(), "");
    EXPECT_FALSE(stat.bool_value());
    EXPECT_TRUE(stat.array_items().empty());
    EXPECT_TRUE(stat.object_items().empty());
    EXPECT_EQ(reply["user"].int_value(), 0);
    EXPECT_EQ(reply["user"].number_value(), 0);
    // Values are not converted between kinds: true reads as 0 here, not 1.
    EXPECT_EQ(reply["flag"].int_value(), 0);
    EXPECT_EQ(reply["list"][0].number_value(), 0);
    EXPECT_TRUE(reply["flag"].bool_value());
    EXPECT_EQ(reply["user"]["name"].type(), Json::STRING);
    EXPECT_EQ(reply.object_items().size(), 4u);
}

TEST(JsonAccess, EqualityComparesValuesNotTypesOfNumbers) {
    // The parsed 1 is an integer and the built 1.0 a double, so number equality must also hold
    // inside nested containers.
    EXPECT_EQ(parseOk("{\"a\": [1, \"x\"]}"), Json(Json::object{{"a", Json::array{1.0, "x"}}}));
    EXPECT_NE(Json(1), Json(true));
    EXPECT_NE(Json(0), Json());
    EXPECT_NE(Json(""), Json());
    EXPECT_NE(Json(Json::array{}), Json(Json::object{}));
    EXPECT_NE(Json(Json::array{1}), Json(Json::array{1, 1}));
    EXPECT_NE(Json(Json::object{{"a", 1}}), Json(Json::object{{"b", 1}}));
}

TEST(JsonStrings, ControlBytesAndLineSeparatorsAreEscaped) {
    std::string controls;
    // Counting from 0 puts a NUL first, so the value must be handled by length and not as a C
    // string.
    for (int c = 0; c < 0x20; c++) controls += static_cast<char>(c);
    EXPECT_EQ(Json(controls).dump(),
              "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
              "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c"
              "\\u001d\\u001e\\u001f\"");
    struct Case {
        std::string value;
        const char* text;
    };
    // U+2028 and U+2029 are e2 80 a8 and e2 80 a9, so the escape may be chosen only after all
    // three bytes match, without looking past the end of a cut-off sequence. The literal is split
    // before "b" and "c" because a hex escape would take them as further digits.
    const Case cases[] = {
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\x7f", "\"\x7f\""},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c",
         "\"a\\u2028b\\u2029c\""},
        // Other characters of the same lead bytes, and a cut-off sequence, pass through unchanged.
        {"\xe2\x80\xa7\xe2\x80\xaa", "\"\xe2\x80\xa7\xe2\x80\xaa\""},
        {"end\xe2\x80", "\"end\xe2\x80\""},
        {"\xe2", "\"\xe2\""},
        {"\xff\xfe", "\"\xff\xfe\""},
    };
    // dump does not check UTF-8: ff fe passes through, although parse refuses a string holding
    // such bytes.
    for (const Case& c : cases) EXPECT_EQ(Json(c.value).dump(), c.text);

    // Escaped text reads back to the same bytes.
    std::string all = controls + "\"\\/\x7f\xe2\x80\xa8\xe2\x80\xa9";
    EXPECT_EQ(parseOk(Json(all).dump()).string_value(), all);
    // The same bytes serve as key and value, since keys need the same escaping.
    EXPECT_EQ(parseOk(Json(Json::object{{all, all}}).dump())[all].string_value(), all);
}

TEST(JsonStrings, EscapesInInputDecodeToUtf8) {
    struct Case {
        const char* text;
        std::string value;
    };
    // The surrogate pair d83d de00 joins as 0x10000 + 0x3d * 0x400 + 0x200 = 0x1f600, which is
    // four bytes in UTF-8. The expected NUL is built with a count because a plain literal would
    // give an empty string.
    const Case cases[] = {
        {"\"\\u0041\\/\\b\\f\\n\\r\\t\"", "A/\b\f\n\r\t"},
        {"\"\\u00e9\\u00E9\"", "\xc3\xa9\xc3\xa9"},
        {"\"\\u3042\"", "\xe3\x81\x82"},
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},
        {"\"\\u0000\"", std::string(1, '\0')},
        {"\"\xe3\x81\x82\"", "\xe3\x81\x82"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseOk(c.text).string_value(), c.value) << c.text;
}

// Mangled documents must give either a value or an error, never a crash or an exception.
TEST(JsonParse, MangledInputNeverCrashes) {
    const std::string seed =
        "{\"a\": [1, -2.5e3, \"s\\u00e9\\n\", true, false, null, {\"b\": {}}], \"c\": \"\xe3\x81\x82\"}";
    const char alphabet[] = "{}[],:\"\\u0123456789eE+-.tfnrl \xe2\x80\xa8\xff";
    // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; round++) {
        std::string text = seed;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; e++) {
            // The position may equal the size, which is valid for an insertion at the end but not
            // for the other two edits; those then do nothing.
            size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
                case 0:
                    // The subtraction leaves out the literal's terminating NUL.
                    text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = static_cast<char>(random() % 256);
            }
        }
        std::string err;
        Json value = Json::parse(text, err);
        if (err.empty()) {
            // Whatever was accepted dumps and reads back to the same value.
            std::string again;
            EXPECT_EQ(Json::parse(value.dump(), again), value) << text;
        } else {
            EXPECT_TRUE(value.is_null()) << text;
        }
    }
}

}  // namespace
