/*
 * Checks the text format of input scripts in both directions, and the key names it relies on. Text
 * is parsed into events, each event's time is turned into the frame it falls due at, and the
 * events are held in that order. Writing them out and parsing again, directly or through a file,
 * must give equal events. Errors are collected in a vector the caller passes in, so one bad line
 * costs only itself and the rest of the script still loads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/backends/headless/InputScript.h"

using namespace engine;
using namespace engine::headless;
using Kind = InputEvent::Kind;
using KeyCode = EventKeyboard::KeyCode;

TEST(InputScript, ParsesTouchesOfSeveralFingersAndKeys) {
    const std::string text =
        "# two fingers and the back key\n"
        "f3 down 0 100 200\n"
        "f3 down 1 300.5 -4   # second finger in the same frame\n"
        "\n"
        "100ms move 0 110 190\n"
        "f7 up 0 110 190\n"
        "f7 cancel 1 300.5 -4\n"
        "f9 press BACK\n"
        "f10 release escape\n";
    std::vector<std::string> errors;
    InputScript script = InputScript::parse(text, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    // Nine lines give seven events: the comment line and the empty line produce nothing, and a #
    // after an event cuts off the rest of its line.
    ASSERT_EQ(script.size(), 7u);
    const auto& e = script.events();
    EXPECT_EQ(e[0], InputEvent::touch(Kind::TOUCH_DOWN, 3, 0, Vec2(100, 200)));
    EXPECT_EQ(e[1], InputEvent::touch(Kind::TOUCH_DOWN, 3, 1, Vec2(300.5f, -4)));
    EXPECT_EQ(e[2].unit, InputEvent::TimeUnit::MILLISECOND);
    EXPECT_EQ(e[2].time, 100);
    EXPECT_EQ(e[2].dueFrame(), 6);  // 100 ms is exactly frame 6 at 60 frames per second
    // The first argument of keyEvent is true for a press and false for a release.
    EXPECT_EQ(e[5], InputEvent::keyEvent(true, 9, KeyCode::KEY_BACK));
    EXPECT_EQ(static_cast<int>(e[6].key), 6);
    EXPECT_EQ(e[6].kind, Kind::KEY_RELEASE);
}

TEST(InputScript, MillisecondsFallDueAtTheFirstFrameAtOrAfterThem) {
    // The due frame is ms * 60 / 1000 rounded up, so an event is not delivered before its time: 16
    // ms is 0.96 and gives frame 1, 17 ms is 1.02 and gives frame 2, 1001 ms is 60.06 and gives
    // frame 61.
    struct Case {
        int64_t ms;
        int64_t frame;
    } cases[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {1000, 60}, {1001, 61}};
    for (const Case& c : cases) {
        InputEvent event;
        event.unit = InputEvent::TimeUnit::MILLISECOND;
        event.time = c.ms;
        EXPECT_EQ(event.dueFrame(), c.frame) << c.ms << " ms";
    }
}

TEST(InputScript, KeepsEventsInDueOrderAndScriptOrderWithinAFrame) {
    std::vector<std::string> errors;
    InputScript script =
        InputScript::parse("f5 up 0 1 1\n50ms down 0 1 1\nf3 down 2 0 0\nf5 press A\n", errors);
    ASSERT_TRUE(errors.empty());
    std::vector<int64_t> frames;
    for (const auto& e : script.events()) frames.push_back(e.dueFrame());
    // 50 ms becomes frame 3 and ties with "f3". Ties must keep the order of the text, otherwise an
    // up and a down in the same frame could change places.
    EXPECT_EQ(frames, (std::vector<int64_t>{3, 3, 5, 5}));
    EXPECT_EQ(script.events()[0].finger, 0);  // 50 ms (frame 3) came before "f3" in the text
    EXPECT_EQ(script.events()[2].kind, Kind::TOUCH_UP);
}

TEST(InputScript, WrittenTextParsesBackToTheSameEvents) {
    InputScript script;
    // The coordinates need enough digits to parse back to the same float. Written with six fixed
    // decimals, 1e-7 would come back as 0.
    script.add(InputEvent::touch(Kind::TOUCH_DOWN, 1, 0, Vec2(0.1f, 1e-7f)));
    script.add(InputEvent::touch(Kind::TOUCH_MOVE, 2, 0, Vec2(539.999f, 959.5f)));
    script.add(InputEvent::touch(Kind::TOUCH_CANCEL, 2, 4, Vec2(-3, 123456.78f)));
    script.add(InputEvent::keyEvent(true, 4, KeyCode::KEY_Z));
    script.add(InputEvent::keyEvent(false, 4, static_cast<KeyCode>(99)));  // a code without a name
    InputEvent ms;
    ms.unit = InputEvent::TimeUnit::MILLISECOND;
    ms.time = 1234;
    ms.kind = Kind::TOUCH_UP;
    ms.finger = 4;
    ms.point = Vec2(7, 8);
    script.add(ms);
    InputEvent stamped = InputEvent::touch(Kind::TOUCH_DOWN, 5, 1, Vec2(2, 3));
    stamped.instantMs = 71;  // due at frame 5, happened at 71 ms
    // Added last but due at frame 5, ahead of the 1234 ms event, which is due at frame 75. As
    // parse sorts by due frame, the two scripts can be equal only if add sorts in the same way.
    script.add(stamped);

    std::vector<std::string> errors;
    InputScript again = InputScript::parse(script.toText(), errors);
    EXPECT_TRUE(errors.empty()) << script.toText();
    EXPECT_EQ(again, script) << script.toText();
    EXPECT_EQ(again.toText(), script.toText());

    std::string path = ::testing::TempDir() + "input_script_roundtrip.txt";
    ASSERT_TRUE(script.saveFile(path));
    InputScript loaded;
    EXPECT_TRUE(InputScript::loadFile(path, loaded, errors));
    EXPECT_EQ(loaded, script);
    std::remove(path.c_str());
}

TEST(InputScript, BadLinesAreReportedWithTheirNumberAndSkipped) {
    struct Case {
        std::string line;
        std::string error;
    } cases[] = {
        {"down 0 1 1", "line 2: bad time \"down\""},
        {"12 down 0 1 1", "line 2: bad time \"12\""},
        {"-5ms down 0 1 1", "line 2: time \"-5ms\" is out of range"},
        {"f1 tap 0 1 1", "line 2: unknown event kind \"tap\""},
        {"f1", "line 2: missing event kind"},
        {"f1 down 0 1", "line 2: down needs <finger> <x> <y>"},
        {"f1 move 0 1 2 3", "line 2: move needs <finger> <x> <y>"},
        {"f1 up -1 1 1", "line 2: bad finger id \"-1\""},
        {"f1 up x 1 1", "line 2: bad finger id \"x\""},
        {"f1 down 0 1,5 2", "line 2: bad point \"1,5 2\""},
        {"f1 down 0 nan 2", "line 2: bad point \"nan 2\""},
        {"f1 press", "line 2: press needs one key"},
        {"f1 release BAK", "line 2: unknown key \"BAK\""},
        {"f1 press code", "line 2: unknown key \"code\""},
        {"f1@ down 0 1 1", "line 2: bad time \"f1@\""},
        {"f1@12 down 0 1 1", "line 2: bad time \"f1@12\""},
        {"f1@-3ms down 0 1 1", "line 2: bad time \"f1@-3ms\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // The good lines on both sides show that parsing goes on after an error: two events must
        // remain beside the one message.
        InputScript script = InputScript::parse("f0 down 0 1 1\n" + c.line + "\nf2 up 0 1 1\n", errors);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        // Compares only the start of the message, which leaves room for further detail after it.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        EXPECT_EQ(script.size(), 2u) << c.line;
    }
}

TEST(InputScript, MissingFileIsAnError) {
    InputScript script;
    std::vector<std::string> errors;
    EXPECT_FALSE(InputScript::loadFile("/nonexistent/dir/script.txt", script, errors));
    ASSERT_EQ(errors.size(), 1u);
    // The message must name the path, so that a failed load can be traced to its file.
    EXPECT_NE(errors[0].find("/nonexistent/dir/script.txt"), std::string::npos);
}

// Names are matched without regard to case. Digits and letters have consecutive codes, so "9" is
// 20 + 9 = 29 and "z" is 40 + 25 = 65. A number after "code" reaches keys by their code.
TEST(KeyNames, NamesAndDesktopKeysMapToCodes) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"BACK", 6}, {"escape", 6}, {"A", 40},    {"z", 65},
                 {"0", 20},   {"9", 29},     {"code6", 6}, {"CODE200", 200}};
    for (const Case& c : cases) {
        KeyCode code;
        ASSERT_TRUE(EventKeyboard::keyCodeFromName(c.name, code)) << c.name;
        EXPECT_EQ(static_cast<int>(code), c.code) << c.name;
    }
    KeyCode code;
    // The number after "code" has a limit: 200 is accepted above, 999 is refused.
    EXPECT_FALSE(EventKeyboard::keyCodeFromName("code999", code));
    EXPECT_FALSE(EventKeyboard::keyCodeFromName("", code));
    // Escape and BackSpace both act as the back key on a desktop. An unmapped key gives KEY_NONE,
    // as this lookup has no separate failure result.
    EXPECT_EQ(EventKeyboard::keyCodeFromDesktopKey("Escape"), KeyCode::KEY_BACK);
    EXPECT_EQ(EventKeyboard::keyCodeFromDesktopKey("BackSpace"), KeyCode::KEY_BACK);
    EXPECT_EQ(EventKeyboard::keyCodeFromDesktopKey("a"), KeyCode::KEY_A);
    EXPECT_EQ(EventKeyboard::keyCodeFromDesktopKey("Left"), KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(EventKeyboard::keyCodeFromDesktopKey("F13"), KeyCode::KEY_NONE);
}
